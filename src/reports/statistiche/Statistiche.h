#pragma once

// The sales statistics by article (for all customers or one) and the sales by category: plain
// computations the screens call. The sums by article are written to the work table TABLE5, which
// the sales by category read back; each computation keeps its sums in containers of its own.

#include <QString>

#include <cstdint>
#include <vector>

namespace db {
class Database;
}

// The period choices of the statistics and of the commissions, in the combo's order.
enum class PeriodoStat { Qualsiasi, AnnoCorrente, MeseCorrente, DalAl };

// Keys "yyyymmdd" bounding a period. Anno "yyyy" and Mese "mm" come from the clock when the screen
// is shown; dal and al are the typed dates of "Dal... Al..." (an unreadable one stands for today,
// after the date message).
struct ChiaviPeriodo {
    QString da, a;
};
ChiaviPeriodo chiaviPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                            const QString &al);
// The description of a period for the prints and the sales by category ("" for any period).
QString testoPeriodo(PeriodoStat p, const QString &anno, const QString &mese, const QString &dal,
                     const QString &al);

inline constexpr int CodiciArticolo = 30001; // 0..30000; 30000 is the free-text line

// Quantity, revenue without VAT and profit of every article code.
struct SommeArticoli {
    std::vector<double> quantita = std::vector<double>(CodiciArticolo, 0.0);
    std::vector<double> importo = std::vector<double>(CodiciArticolo, 0.0);
    std::vector<double> utile = std::vector<double>(CodiciArticolo, 0.0);
    // Not 0: these are the sums of the line files as they stand, the same each time they are
    // asked for again while the files stay so.
    uint64_t firma = 0;
};

// Sums the sales lines whose date key lies in da..a (texts, both ends included): counter sales
// (only for all customers, codice 0), invoices and credit notes (credit notes subtract), delivery
// notes, quotes (only with `preventivi`) and receipts. A line customer that is no whole number
// counts as 10000; codes of 30000 and above are left out. DbError goes to the caller.
SommeArticoli CalcVendite(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi);

// Empties TABLE5 and writes one row per article (ARTICOLI in description order) whose summed
// quantity is not 0; the revenue gets the article's VAT rate added.
void CaricaTable5(db::Database &db, const SommeArticoli &somme);
// CalcVendite, then CaricaTable5 with what it summed: the same rows, the articles read while the
// line files are.
void CaricaStatistiche(db::Database &db, int codice, const QString &da, const QString &a, bool preventivi);

// Taxable amount, VAT and total of every category NUMREG (0..29999) from what TABLE5 holds.
struct SommeCategorie {
    std::vector<double> imponibile = std::vector<double>(30000, 0.0);
    std::vector<double> imposta = std::vector<double>(30000, 0.0);
    std::vector<double> totale = std::vector<double>(30000, 0.0);
};
SommeCategorie VenditePerCategoria(db::Database &db);
