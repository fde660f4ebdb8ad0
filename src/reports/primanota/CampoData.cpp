/*
 * Date edit that reports a date only when typing has ended, by comparing the finished text with
 * the date in force.
 */
#include "CampoData.h"

CampoData::CampoData(const char *name, QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QLatin1String(name));
    setInputMask(QStringLiteral("99/99/9999"));
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
    connect(this, &QLineEdit::textEdited, this, [this] { m_digitata = true; });
    connect(this, &QLineEdit::editingFinished, this, &CampoData::conferma);
}

QDate CampoData::data() const
{
    return QDate::fromString(text(), QStringLiteral("dd/MM/yyyy"));
}

void CampoData::setData(const QString &testo)
{
    setText(testo);
    m_data = text();
    m_digitata = false;
}

void CampoData::conferma()
{
    if (!m_digitata || !data().isValid() || text() == m_data)
        return;
    // Settled before the signal, so an editingFinished that arrives while the slots run stops at
    // the check above.
    m_data = text();
    m_digitata = false;
    emit dataCambiata();
}
