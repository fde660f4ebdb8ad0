// bench_conversioni: what follows orders and money on a copy of the ten-year archive, median of
// five each:
//   "Conversione"  a 50-line order confirmation turned into an invoice           (< 30 ms)
//   "Rate"         the instalment list of every customer over the ten years, painted (< 300 ms)
//   "Acconti"      the down-payment archive of the busiest customer, painted      (< 100 ms)
// Yardsticks in the same run: the engine writing the same 50 lines alone; SQLite computing the
// same instalment rows and the same down-payment figures from an in-memory copy of the columns.
// The answers must agree: the converted invoice holds the order's lines and the order is marked,
// the list counts and totals SQLite's instalments, the archive's figures are SQLite's.

#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"
#include "sqlite.h"

#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/conversioni/Conversioni.h"
#include "salesarchives/rate/Arcpagam.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Ends in a separator, which chopped(1) takes off where the program is opened and closed.
QString g_root;
QWidget *g_pannello = nullptr;
// The in-memory copy, filled once by caricaSqlite and then only queried.
sqlite3 *g_sql = nullptr;
std::map<std::string, double> g_median;
// Any entry here fails all three targets as well as the exit code: a fast wrong answer doesn't
// count as met.
QStringList g_problems;

// Errors go into g_problems, so a failed table or index shows up in the verdict instead of passing
// unseen.
void esegui(const char *sql)
{
    bench::sqliteExec(g_sql, sql, g_problems);
}

// One row per instalment column of VENDITE (set or not), the down payments and the receipts.
void caricaSqlite()
{
    sqlite3_open(":memory:", &g_sql);
    // BEGIN opens a single transaction for the whole load, closed by the COMMIT at the end, so the
    // rows aren't committed one at a time.
    esegui("CREATE TABLE r(numreg INTEGER, numcli INTEGER, tipo TEXT, isacconti INTEGER, k INTEGER, "
           "lrata INTEGER, prata REAL, drata TEXT);"
           "CREATE TABLE v(numcli INTEGER, tipo TEXT, isacconti INTEGER, totale REAL);"
           "CREATE TABLE a(numcli INTEGER, iscliente INTEGER, acconto REAL);"
           "CREATE TABLE ric(numcli INTEGER, totale REAL); BEGIN");
    sqlite3_stmt *r = nullptr, *v = nullptr;
    // The statements are prepared once and reused for each row, which saves parsing the SQL again
    // thousands of times.
    sqlite3_prepare_v2(g_sql, "INSERT INTO r VALUES(?,?,?,?,?,?,?,?)", -1, &r, nullptr);
    sqlite3_prepare_v2(g_sql, "INSERT INTO v VALUES(?,?,?,?)", -1, &v, nullptr);
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        qint64 cliente = -1;
        LeggiIntero(t["NUMCLI"].asString(), cliente);
        const QByteArray tipo = t["TIPO"].asString().toUtf8();
        const int acconti = t["ISACCONTI"].asBoolean() ? 1 : 0;
        // A document always gives four rows, whether its instalments are set or not. One with a
        // single instalment has lrata 1 in one row and 0 in the other three, and rateSql does the
        // filtering.
        for (int k = 1; k <= 4; ++k) {
            sqlite3_bind_int64(r, 1, t["NUMREG"].asInteger());
            sqlite3_bind_int64(r, 2, cliente);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text. The byte array lives
            // only for this turn of the loop.
            sqlite3_bind_text(r, 3, tipo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(r, 4, acconti);
            sqlite3_bind_int(r, 5, k);
            sqlite3_bind_int(r, 6, t.fieldByName(QStringLiteral("LRATA%1").arg(k)).asBoolean() ? 1 : 0);
            sqlite3_bind_double(r, 7, t.fieldByName(QStringLiteral("PRATA%1").arg(k)).asFloat());
            const QDate d = t.fieldByName(QStringLiteral("DRATA%1").arg(k)).asDate();
            // A missing date is stored as empty text, which rateSql leaves out with drata<>''.
            const QByteArray data =
                d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")).toLatin1() : QByteArray();
            sqlite3_bind_text(r, 8, data.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(r);
            // A statement that has been stepped must be reset before it can be bound again. Its
            // old values survive the reset, but all eight are overwritten on the next turn.
            sqlite3_reset(r);
        }
        // One row per document with its whole total. contoSql needs this; summing over the
        // instalment rows would count each document four times.
        sqlite3_bind_int64(v, 1, cliente);
        sqlite3_bind_text(v, 2, tipo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(v, 3, acconti);
        sqlite3_bind_double(v, 4, t["TOTALE"].asFloat());
        sqlite3_step(v);
        sqlite3_reset(v);
    }
    sqlite3_finalize(r);
    sqlite3_finalize(v);
    sqlite3_stmt *a = nullptr, *c = nullptr;
    sqlite3_prepare_v2(g_sql, "INSERT INTO a VALUES(?,?,?)", -1, &a, nullptr);
    db::Table acc(&FDB->Database, QStringLiteral("ACCONTI"));
    acc.open();
    for (acc.first(); !acc.eof(); acc.next()) {
        qint64 cliente = -1;
        LeggiIntero(acc["NUMCLI"].asString(), cliente);
        sqlite3_bind_int64(a, 1, cliente);
        // Flags are stored as 1 or 0 because the queries compare them with 1.
        sqlite3_bind_int(a, 2, acc["ISCLIENTE"].asBoolean() ? 1 : 0);
        sqlite3_bind_double(a, 3, acc["ACCONTO"].asFloat());
        sqlite3_step(a);
        sqlite3_reset(a);
    }
    sqlite3_prepare_v2(g_sql, "INSERT INTO ric VALUES(?,?)", -1, &c, nullptr);
    db::Table ric(&FDB->Database, QStringLiteral("RICEVUTE"));
    ric.open();
    for (ric.first(); !ric.eof(); ric.next()) {
        sqlite3_bind_int64(c, 1, qint64(ric["NUMCLI"].asFloat()));
        sqlite3_bind_double(c, 2, ric["TOTALE"].asFloat());
        sqlite3_step(c);
        sqlite3_reset(c);
    }
    sqlite3_finalize(a);
    sqlite3_finalize(c);
    // The indexes are built after the load, which is cheaper than updating them at every insert.
    // All three are on numcli, the column contoSql searches by.
    esegui(
        "COMMIT; CREATE INDEX vc ON v(numcli); CREATE INDEX ac ON a(numcli); CREATE INDEX rc ON ric(numcli)");
}

// The instalments the list shows for every customer and period: count and signed total.
struct Rate {
    int righe = 0;
    double totale = 0;
};

// Example: instalments of 100 and 50 and one of 30 with tipo "N" give righe 3 and totale 120: a
// negative one is still a row. COALESCE turns the NULL that SUM gives over no rows into 0.
Rate rateSql()
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(
        g_sql,
        "SELECT COUNT(*), COALESCE(SUM(CASE WHEN tipo IN ('N','R') THEN -prata ELSE prata END),0) "
        "FROM r WHERE lrata=1 AND isacconti=0 AND drata<>''",
        -1, &s, nullptr);
    Rate out;
    if (sqlite3_step(s) == SQLITE_ROW) {
        out.righe = sqlite3_column_int(s, 0);
        out.totale = sqlite3_column_double(s, 1);
    }
    sqlite3_finalize(s);
    return out;
}

// Only "N" is subtracted here, while rateSql also subtracts "R". The two queries follow different
// screens, so their signs must not be made uniform.
ContoAcconti contoSql(qint64 cliente)
{
    ContoAcconti c;
    // Runs a query that returns one number and has the customer as its ?1. The statement is
    // finalized each time, so the SQLite time includes preparing it.
    const auto uno = [&](const char *sql) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(g_sql, sql, -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, cliente);
        double x = 0;
        if (sqlite3_step(s) == SQLITE_ROW)
            x = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        return x;
    };
    c.documenti = uno("SELECT COALESCE(SUM(CASE WHEN tipo='N' THEN -totale ELSE totale END),0) FROM v "
                      "WHERE numcli=?1 AND isacconti=1");
    c.ricevute = uno("SELECT COALESCE(SUM(totale),0) FROM ric WHERE numcli=?1");
    // Zero amounts add nothing to the sum, but main uses the same condition to count the rows the
    // screen must show.
    c.acconti = uno("SELECT COALESCE(SUM(acconto),0) FROM a WHERE numcli=?1 AND iscliente=1 AND acconto<>0");
    return c;
}

// ----- conversions

QList<int> g_ordini; // the generated 50-line order confirmations
// Carries on across repetitions, so successive runs take different orders: with three orders,
// turns 0, 1, 2, 3 use the orders at 0, 1, 2 and 0.
int g_turno = 0;
Conversione g_ultima;

void conversione(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        const Conversione c =
            Converti(FDB->Database, g_ordini[g_turno++ % g_ordini.size()], Destinazione::Fattura);
        // Undoing the conversion is outside the clock. It has to happen, because the same order
        // may come round again.
        state.PauseTiming();
        AnnullaConversione(FDB->Database, c); // the order waits for the next run
        state.ResumeTiming();
    }
}

// The first order's lines without their NUMREG, prepared by main before the benchmarks.
QList<QVariantMap> g_righe;
// Raised before each use, so the first run writes under 900000001 and no run rewrites the lines of
// an earlier one.
int g_prova = 900000000;

// Writes lines of the same kind and number as a conversion, without the rest of its work. The gap
// between the two times is what the conversion adds.
void conversioneSoloRighe(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        RiscriviRighe(FDB->Database, QStringLiteral("ARCART_V"), ++g_prova, g_righe);
    }
}

// One conversion kept: the invoice holds the order's lines and the order is marked.
void controllaConversione()
{
    const int ordine = g_ordini.first();
    const Conversione c = Converti(FDB->Database, ordine, Destinazione::Fattura);
    const QList<QVariantMap> o = LeggiRighe(FDB->Database, QStringLiteral("ARCART_L"), ordine);
    const QList<QVariantMap> f = LeggiRighe(FDB->Database, QStringLiteral("ARCART_V"), c.numReg);
    // The sizes are compared first, so the loop can index both lists by the same i without running
    // past the end of either.
    bool uguali = o.size() == f.size() && o.size() == bench::kRigheLunghe;
    for (int i = 0; uguali && i < o.size(); ++i)
        for (const char *k : {"CODICE", "QUANTITA", "PREZZO", "IMPORTO"})
            uguali =
                uguali && o[i].value(QLatin1String(k)).toDouble() == f[i].value(QLatin1String(k)).toDouble();
    db::Table t(&FDB->Database, QStringLiteral("ORDINICL"), QStringLiteral("NUMREG"));
    t.open();
    // PAGATO is read only if the order was found; otherwise the field would be that of some other
    // record.
    const bool marcato = t.findKey(ordine) && t["PAGATO"].asBoolean();
    if (!uguali || !marcato)
        g_problems << QStringLiteral("order %1 converted into invoice %2: %3 lines / %4, order %5")
                          .arg(ordine)
                          .arg(c.numReg)
                          .arg(f.size())
                          .arg(o.size())
                          .arg(marcato ? QStringLiteral("marked") : QStringLiteral("not marked"));
    // The order tested is the first of g_ordini, which the timed runs use too, so it is put back
    // before they start.
    AnnullaConversione(FDB->Database, c);
}

// ----- instalments

TFArcPagam *g_rate = nullptr;

// Closes the list first, so that each call opens it anew. The period chosen sets no date limit,
// matching rateSql, which has none either.
void mostraRate()
{
    g_rate->BUscitaClick();
    g_rate->show();
    g_rate->cdata->setCurrentIndex(int(Periodo::Qualsiasi)); // the ten years
}

// To the painted list: a screen is opened for what it shows.
void rate(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        mostraRate();
        // A list that never got painted is reported as an error, so that its time can't pass for a
        // good result.
        if (!bench::untilPainted(g_rate))
            state.SkipWithError("the instalment list was not painted");
    }
}

void rateSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        // DoNotOptimize keeps the unused result alive, so the compiler can't drop the work being
        // timed.
        benchmark::DoNotOptimize(rateSql());
    }
}

// ----- down payments

TFArcRidi *g_acconti = nullptr;
qint64 g_cliente = 0; // the customer with the most down payments

void acconti(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        // main has already shown this screen for the check, so even the first timed run starts by
        // closing it.
        g_acconti->reject(); // "Uscita": the tables close
        g_acconti->show();
        if (!bench::untilPainted(g_acconti))
            state.SkipWithError("the down-payment archive was not painted");
    }
}

void accontiSqlite(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        benchmark::DoNotOptimize(contoSql(g_cliente));
    }
}

// The callers test the result with >= 0 before comparing it with the target, so a negative value
// never counts as met.
double secondi(const std::string &nome)
{
    return bench::recorded(g_median, nome);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("conversioni"));
    if (g_root.isEmpty()) {
        std::fprintf(stderr, "no archive\n");
        return 1;
    }
    // Set before the program opens, so that nothing reads the real date first.
    plat::Clock::setFixed(QDateTime(QDate(2024, 12, 20), QTime(9, 0)));
    // Installed ahead of openProgram, so it is already in place while the program starts.
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    // Opens the program on the copy and gives the panel that the two screens below take as parent.
    g_pannello = bench::openProgram(g_root.chopped(1));
    // Needs the database opened just above. It runs before any conversion, so SQLite holds the
    // archive as it was copied.
    caricaSqlite();

    {
        db::Table o(&FDB->Database, QStringLiteral("ORDINICL"), QStringLiteral("NUMREG"));
        o.open();
        // Only orders not yet marked qualify, with exactly kRigheLunghe lines. The mark is tested
        // first, which spares reading the lines of orders already converted.
        for (o.first(); !o.eof(); o.next())
            if (!o["PAGATO"].asBoolean() &&
                LeggiRighe(FDB->Database, QStringLiteral("ARCART_L"), o["NUMREG"].asInteger()).size() ==
                    bench::kRigheLunghe)
                g_ordini << o["NUMREG"].asInteger();
    }
    // An empty list must stop here: the code below takes its first element, and conversione
    // divides by its size.
    if (g_ordini.isEmpty()) {
        std::fprintf(stderr, "no 50-line order confirmation in the archive\n");
        return 1;
    }
    g_righe = LeggiRighe(FDB->Database, QStringLiteral("ARCART_L"), g_ordini.first());
    // The old number is taken out because RiscriviRighe is given the new one as a separate
    // argument.
    for (QVariantMap &r : g_righe)
        r.remove(QStringLiteral("NUMREG"));
    controllaConversione();

    g_rate = new TFArcPagam(g_pannello);
    g_rate->IsCliente = true;
    // With Codice 0 the list is compared with a query over every customer, so this value must
    // stand for no customer filter.
    g_rate->Codice = 0;
    mostraRate();
    const Rate attese = rateSql();
    // The labels are compared as text, and the expected total goes through FormatImporto, so the
    // check covers the rounding and format the user sees.
    if (g_rate->pnumero->text() != QString::number(attese.righe) ||
        g_rate->ptotale->text() != FormatImporto(false, attese.totale))
        g_problems << QStringLiteral("instalment list: %1 rows, %2 / SQLite %3 rows, %4")
                          .arg(g_rate->pnumero->text(), g_rate->ptotale->text())
                          .arg(attese.righe)
                          .arg(FormatImporto(false, attese.totale));

    {
        sqlite3_stmt *s = nullptr;
        // On a tie the lower customer number wins: if 5 and 9 both have twelve down payments, 5 is
        // taken. This keeps the choice the same from run to run.
        sqlite3_prepare_v2(
            g_sql,
            "SELECT numcli FROM a WHERE iscliente=1 GROUP BY numcli ORDER BY COUNT(*) DESC, numcli "
            "LIMIT 1",
            -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW)
            g_cliente = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    g_acconti = new TFArcRidi(true, g_pannello);
    // The customer is set before show(), so that the screen opens on it.
    g_acconti->Codice = int(g_cliente);
    g_acconti->show();
    const ContoAcconti atteso = contoSql(g_cliente);
    // Half a cent of tolerance: 10.004 equals 10.000, but 10.01 does not. The two sides may add in
    // a different order and differ in the last binary digits.
    const auto pari = [](double a, double b) { return std::fabs(a - b) < 0.005; };
    // The three sums are compared as numbers, the balance as the label shows it. saldo() works it
    // out from SQLite's sums, so a wrong sign in the screen's balance would show here.
    if (!pari(g_acconti->Conto.documenti, atteso.documenti) ||
        !pari(g_acconti->Conto.ricevute, atteso.ricevute) ||
        !pari(g_acconti->Conto.acconti, atteso.acconti) ||
        g_acconti->LCredito->text() != FormatImporto(false, atteso.saldo()))
        g_problems << QStringLiteral("down payments of %1: %2 %3 %4 / SQLite %5 %6 %7")
                          .arg(g_cliente)
                          .arg(g_acconti->Conto.documenti, 0, 'f', 2)
                          .arg(g_acconti->Conto.ricevute, 0, 'f', 2)
                          .arg(g_acconti->Conto.acconti, 0, 'f', 2)
                          .arg(atteso.documenti, 0, 'f', 2)
                          .arg(atteso.ricevute, 0, 'f', 2)
                          .arg(atteso.acconti, 0, 'f', 2);
    // Counted apart from the sums, because a lost row and a doubled one could still leave the
    // total right.
    int versamenti = 0;
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(g_sql, "SELECT COUNT(*) FROM a WHERE numcli=?1 AND iscliente=1 AND acconto<>0", -1,
                           &s, nullptr);
        sqlite3_bind_int64(s, 1, g_cliente);
        if (sqlite3_step(s) == SQLITE_ROW)
            versamenti = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    if (g_acconti->TAcconti.recordCount() != versamenti)
        g_problems << QStringLiteral("down payments of %1: %2 rows shown, SQLite %3")
                          .arg(g_cliente)
                          .arg(g_acconti->TAcconti.recordCount())
                          .arg(versamenti);

    // All the answers have been checked by now, so the timed runs start from screens and data
    // known to agree.
    benchmark::Initialize(&argc, argv);
    // These names are repeated in the secondi() calls below; the two must stay the same, or a
    // result won't be found.
    bench::addMedianCase("conversione_50_righe", conversione);
    bench::addMedianCase("conversione_solo_righe", conversioneSoloRighe);
    bench::addMedianCase("rate_clienti_dieci_anni", rate);
    bench::addMedianCase("rate_sqlite", rateSqlite);
    bench::addMedianCase("acconti_cliente", acconti);
    bench::addMedianCase("acconti_sqlite", accontiSqlite);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nConversions, instalments and down payments on the ten-year archive, medians:\n");
    const double co = secondi("conversione_50_righe"), cr = secondi("conversione_solo_righe");
    // The lines-alone time is shown for comparison only. The verdict rests on the conversion's own
    // time and on g_problems being empty.
    bench::targetLine(
        "Conversione of a 50-line order",
        QStringLiteral("%1 (lines alone %2)").arg(bench::milliseconds(co, 2), bench::milliseconds(cr, 2)),
        "< 30 ms", co >= 0 && co < 0.030 && g_problems.isEmpty());
    const double ra = secondi("rate_clienti_dieci_anni"), rs = secondi("rate_sqlite");
    bench::targetLine("Rate, every customer, ten years",
                      QStringLiteral("%1 (%2 instalments; SQLite %3)")
                          .arg(bench::milliseconds(ra, 1))
                          .arg(attese.righe)
                          .arg(bench::milliseconds(rs, 1)),
                      "< 300 ms", ra >= 0 && ra < 0.300 && g_problems.isEmpty());
    const double ac = secondi("acconti_cliente"), as = secondi("acconti_sqlite");
    bench::targetLine("Acconti of the busiest customer",
                      QStringLiteral("%1 (%2 down payments; SQLite %3)")
                          .arg(bench::milliseconds(ac, 2))
                          .arg(versamenti)
                          .arg(bench::milliseconds(as, 3)),
                      "< 100 ms", ac >= 0 && ac < 0.100 && g_problems.isEmpty());
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    // The two screens go before closeProgram, which receives the panel they are children of.
    delete g_acconti;
    delete g_rate;
    // sqlite3_close refuses to close while a prepared statement is left open, so each one above is
    // finalized by the code that prepared it.
    sqlite3_close(g_sql);
    bench::closeProgram(g_pannello, g_root.chopped(1));
    // Only wrong answers or errors give 1. A missed target is printed but doesn't fail the run.
    return g_problems.isEmpty() ? 0 : 1;
}
