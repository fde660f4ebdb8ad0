/*
 * Turns a payment-term text and a total into dated instalments. CalcPianoRate looks for one day
 * count at a time with FindNumero, cuts the text behind it with dopo and searches the rest for a
 * larger one. Each count found gets its date from CalcScadenza and causes the total to be split
 * again over all the instalments so far. The results stay in two global arrays that the next call
 * overwrites.
 */
#include "foundation/shared/Rate.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/shared/Routines.h"

#include <QDate>

std::array<QString, 5> DataRata;
std::array<double, 5> ImportoRata{};

namespace {

bool bisestile(int anno)
{
    return (anno % 4 == 0 && anno % 100 != 0) || anno % 400 == 0;
}

bool cifra(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The text after the first occurrence of the digits of n.
QString dopo(const QString &testo, int n)
{
    const QString s = QString::number(n);
    const int p = testo.indexOf(s);
    return p < 0 ? QString() : testo.mid(p + s.size());
}

} // namespace

int FindNumero(const QString &testo, int inizio)
{
    for (int n = inizio < 0 ? 0 : inizio; n <= 180; ++n) {
        const QString s = QString::number(n);
        const int p = testo.indexOf(s);
        if (p < 0)
            continue;
        const int fine = p + int(s.size());
        // In "130 GG" the digits of 30 are found at position 1 with a digit before them, so 30 is
        // passed over and the search goes on to 130.
        if ((p == 0 || !cifra(testo[p - 1])) && (fine >= testo.size() || !cifra(testo[fine])))
            return n;
    }
    return 0;
}

QString CalcScadenza(int giorni, bool fineMese, const QDate &inizio)
{
    static const int lunghezze[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int anno = inizio.year(), mese = inizio.month(), giorno = inizio.day();
    if (anno < 100)
        anno += 2000;
    else if (anno < 2000)
        anno += 100;
    // Captures anno by reference, so once the loop passes December, February gets the length of
    // the new year. From 31/01/2024, 30 days lead to 01/03/2024, or to 31/03/2024 with fineMese.
    auto lunghezza = [&](int m) { return m == 2 ? (bisestile(anno) ? 29 : 28) : lunghezze[m - 1]; };
    for (int i = 0; i < giorni; ++i) {
        ++giorno;
        if (giorno > lunghezza(mese)) {
            giorno = 1;
            if (++mese > 12) {
                mese = 1;
                ++anno;
            }
        }
    }
    if (fineMese)
        giorno = lunghezza(mese);
    return QStringLiteral("%1/%2/%3")
        .arg(giorno, 2, 10, QLatin1Char('0'))
        .arg(mese, 2, 10, QLatin1Char('0'))
        .arg(anno, 4, 10, QLatin1Char('0'));
}

int CalcPianoRate(const QString &pagamento, const QString &data, double totale)
{
    for (int k = 1; k <= 4; ++k) {
        // Cleared before any check, so a return of 0 leaves nothing of the previous plan behind.
        DataRata[k].clear();
        ImportoRata[k] = 0;
    }
    const QDate giorno = LeggiData(data);
    if (!giorno.isValid())
        return 0;
    QString t = pagamento.toUpper();
    if (!t.contains(QLatin1String("GG")) && !t.contains(QLatin1String("GIORN")))
        return 0;
    // Read while t is still whole: the month-end mark usually follows the counts and applies to
    // every instalment.
    const bool fm = t.contains(QLatin1String("FM")) || t.contains(QLatin1String("F.M."));

    const int d1 = FindNumero(t, 7);
    if (d1 == 0)
        return 0;
    DataRata[1] = CalcScadenza(d1, fm, giorno);
    ImportoRata[1] = totale;

    // FindNumero accepted the first occurrence of d1, and dopo cuts at that same occurrence.
    t = dopo(t, d1);
    const int d2 = FindNumero(t, d1 + 1);
    if (d2 == 0)
        return 1;
    DataRata[2] = CalcScadenza(d2, fm, giorno);
    double q = Arrotonda(totale * 0.5, DecTot);
    ImportoRata[1] = q;
    ImportoRata[2] = totale - q;

    t = dopo(t, d2);
    const int d3 = FindNumero(t, d2 + 1);
    if (d3 == 0)
        return 2;
    DataRata[3] = CalcScadenza(d3, fm, giorno);
    // The last instalment takes what rounding leaves over: 100 at two decimals becomes 33.33,
    // 33.33 and 33.34.
    q = Arrotonda(totale * (1.0 / 3.0), DecTot);
    ImportoRata[1] = ImportoRata[2] = q;
    ImportoRata[3] = totale - 2 * q;

    t = dopo(t, d3);
    const int d4 = FindNumero(t, d3 + 1);
    if (d4 == 0)
        return 3;
    DataRata[4] = CalcScadenza(d4, fm, giorno);
    q = Arrotonda(totale * 0.25, DecTot);
    ImportoRata[1] = ImportoRata[2] = ImportoRata[3] = q;
    ImportoRata[4] = totale - 3 * q;
    return 4;
}
