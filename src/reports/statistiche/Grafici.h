#pragma once

// The two charts: the histogram of sales and purchases (invoiced, collected, profit, purchased,
// paid, counter sales) by month or day, and the sold quantities of one article. Sums and drawing
// are plain routines; the drawing goes through the canvas, so screen picture and print share it.

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace db {
class Database;
}
namespace plat {
class Canvas;
}

// The twelve bar colours; the bar of month or day k takes colour k mod 12.
extern const QColor ColoriGrafico[12];
extern const char *const MesiBrevi[12];       // "GEN" ... "DIC"
extern const char *const NomiMesiGrafico[12]; // "Gennaio" ... "Dicembre"

// Histogram. modo 0: VENDITE by NUMCLI; 1: ACQUISTI by NUMFOR; 2: BANCO (always every row).
// rif 0 the documents' totals, 1 the paid instalments and the down payments, 2 the profit.
struct SceltaIstogramma {
    int modo = 0;
    int codice = 0; // 0 = every counterpart
    bool isCliente = true;
    int rif = 0;
    int anno = 0;
    int mese = 0; // 1..12 for the days of a month; 0 for the months of the year
};
struct Valori {
    std::vector<double> valori; // index 0 = month or day 1
    double massimo = 0;         // the largest value, never below 0
    double totale = 0;
};
// Paid instalments whose date is empty or unreadable are left out. DbError goes to the caller.
Valori SommaIstogramma(db::Database &db, const SceltaIstogramma &s);

struct TestiIstogramma {
    QString legenda; // "Fatturato (€)" ...
    QString titolo;
    QString periodo; // "ANNO 2026" or "Marzo 2026"
};
QString legendaIstogramma(int modo, int rif);
// Picture size of a view of n columns (12 or 31).
QSize misuraIstogramma(int n);
void DisegnaIstogramma(plat::Canvas &c, const Valori &v, const TestiIstogramma &t);
QImage ImmagineIstogramma(const Valori &v, const TestiIstogramma &t);

// Article chart: the whole quantities sold of the article `codice` ("CODICE" as text) in a year
// (mese 0) or in a month, from every sales line table (quotes only with `preventivi`). Credit
// notes subtract; each line's quantity is rounded to a whole number (halves to the even one).
struct ValoriArticolo {
    std::vector<long long> valori;
    long long massimo = 10; // the top of the scale
    long long totale = 0;
};
ValoriArticolo SommaGrafico(db::Database &db, const QString &codice, int anno, int mese, bool preventivi);
// The top of the scale from the largest value: the next round step above it, at least 10.
long long ScalaGrafico(long long picco);
QSize misuraGrafico(int n);
void DisegnaGrafico(plat::Canvas &c, const ValoriArticolo &v, bool barre);
QImage ImmagineGrafico(const ValoriArticolo &v, bool barre);

// The print of a chart: the picture stretched across the page, then the total lines at 12 pt.
void StampaGrafico(plat::Canvas &c, const QImage &picture, const QStringList &righe);
