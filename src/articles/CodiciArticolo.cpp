/*
 * Builds the codes of a new article from its number and finds the numbers still free.
 * NumeriArticolo collects the numbers in use when it is constructed, and prossimo() then walks
 * upwards past them without reading the table again.
 */
#include "CodiciArticolo.h"

#include "db/DbError.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"

#include <cmath>

QString CalcEan13(const QString &dodici)
{
    int somma = 0;
    for (int i = 0; i < 12 && i < dodici.size(); ++i) {
        const int cifra = dodici.at(i).digitValue();
        somma += (cifra < 0 ? 0 : cifra) * (i % 2 == 0 ? 1 : 3);
    }
    // The outer remainder turns 10 into 0 when the sum is a multiple of ten.
    return dodici + QString::number((10 - somma % 10) % 10);
}

QStringList Unita(const QString &setting)
{
    QString resto = setting.left(30);
    QStringList unita;
    while (!resto.isEmpty()) {
        unita << resto.left(2);
        resto.remove(0, 3);
    }
    return unita;
}

QString CodiceUtente(int numero)
{
    return QString::number(numero).rightJustified(4, QLatin1Char('0'));
}

QString BarcodeAutomatico(int numero)
{
    // Adding 10000 keeps five digits for numbers 0 to 29999, twelve with the prefix: 27 gives
    // 800000010027, weighted sum 34, check digit 6.
    return CalcEan13(QStringLiteral("8000000") + QString::number(numero + 10000));
}

QString MsgNumeriArticoloEsauriti()
{
    return QStringLiteral("Raggiunto il massimo numero di articoli!\rContattare il fornitore");
}

NumeriArticolo::NumeriArticolo(db::Database &db) : m_da(NextCounter(db, QStringLiteral("ARTICOLI"), 0))
{
    db::Table articoli(&db, QStringLiteral("ARTICOLI"));
    articoli.setReadOnly(true);
    articoli.open();
    const db::Field codice = articoli.fieldByName(QStringLiteral("CODICE"));
    for (articoli.first(); !articoli.eof(); articoli.next()) {
        double n = 0;
        try {
            n = codice.asFloat();
        } catch (const db::DbError &) {
            continue; // a code that is no number holds no number
        }
        // Negative, fractional and out-of-range codes block no number.
        if (n >= 0 && n < kFineNumeriArticolo && n == std::trunc(n))
            m_presi.insert(int(n));
    }
}

int NumeriArticolo::prossimo()
{
    // A negative counter starts from 0.
    m_da = std::max(m_da, 0);
    while (m_da < kFineNumeriArticolo && m_presi.contains(m_da))
        ++m_da;
    if (m_da >= kFineNumeriArticolo)
        return kFineNumeriArticolo;
    m_presi.insert(m_da);
    return m_da++;
}
