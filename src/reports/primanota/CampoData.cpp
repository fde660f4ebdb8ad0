#include "CampoData.h"

CampoData::CampoData(const char *name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setInputMask(QStringLiteral("99/99/9999"));
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (data().isValid())
            emit dataCambiata();
    });
}

QDate CampoData::data() const
{
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}
