#include "CampoData.h"

CampoData::CampoData(const char *name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setInputMask(QStringLiteral("99/99/9999"));
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    // A text the program puts in is the date in force; only what the owner types waits for Enter.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!isModified())
            m_data = text();
    });
    connect(this, &QLineEdit::editingFinished, this, &CampoData::conferma);
}

QDate CampoData::data() const
{
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void CampoData::conferma()
{
    if (!isModified() || !data().isValid() || text() == m_data)
        return;
    m_data = text();
    setModified(false);
    emit dataCambiata();
}
