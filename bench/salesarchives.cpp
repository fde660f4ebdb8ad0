// bench_salesarchives: the sales archives on the ten-year archive, median of five each:
//   "Apertura"   the invoice archive shown: tables, customer list, filter and totals, to the
//                painted screen (< 50 ms; its repaint alone beside it)
//   "Filtro"     another customer chosen: filter and totals (< 50 ms, <= 2x SQLite, timed after an
//                empty turn and after the same paint the filter's turn makes); the same to
//                the painted list and totals (< 50 ms, <= 2x the same screen repainted alone)
//   "Riepilogo"  the counter-sale VAT summary over the ten years (<= SQLite GROUP BY)
//   "Esporta"    the "FT" sheet of the 36,000 invoices written to a file (< 1 s)
// Each action is timed after a turn of the owner's (a posted event delivered), as a click makes one.
// SQLite sums the same rows from an in-memory copy of the columns, through an index on the
// filtered column, in the same run; its answers are checked against ours.
#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"
#include "sqlite.h"

#include "foundation/shared/Esporta.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/ScriptedDialogs.h"
#include "salesarchives/browser/Browser.h"
#include "salesarchives/export/EsportaFatture.h"
#include "salesarchives/members/Membri.h"
#include "salesarchives/members/RiepilogoIva.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include <time.h>

namespace {

QString g_root;
QWidget *g_pannello = nullptr;
TFArchivioBrowser *g_archivio = nullptr;
sqlite3 *g_sql = nullptr;
std::map<std::string, double> g_median;
QStringList g_problems;
qint64 g_clienti[2] = {0, 0};
int g_turno = 0;

void esegui(const char *sql)
{
    bench::sqliteExec(g_sql, sql, g_problems);
}

// VENDITE's filtered columns and ARCART_D's lines in SQLite, indexed on the filtered columns.
void caricaSqlite()
{
    sqlite3_open(":memory:", &g_sql);
    esegui("CREATE TABLE v(numcli INTEGER, mydata INTEGER, tipo TEXT, totale REAL, imposta REAL, utile REAL);"
           "CREATE TABLE d(mydata TEXT, importo REAL, iva REAL); BEGIN");
    sqlite3_stmt *v = nullptr, *d = nullptr;
    sqlite3_prepare_v2(g_sql, "INSERT INTO v VALUES(?,?,?,?,?,?)", -1, &v, nullptr);
    sqlite3_prepare_v2(g_sql, "INSERT INTO d VALUES(?,?,?)", -1, &d, nullptr);
    db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        qint64 cliente = -1;
        LeggiIntero(t["NUMCLI"].asString(), cliente);
        sqlite3_bind_int64(v, 1, cliente);
        sqlite3_bind_int64(v, 2, t["MYDATA"].asString().toLongLong());
        const QByteArray tipo = t["TIPO"].asString().toUtf8();
        sqlite3_bind_text(v, 3, tipo.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(v, 4, t["TOTALE"].asFloat());
        sqlite3_bind_double(v, 5, t["IMPOSTA"].asFloat());
        sqlite3_bind_double(v, 6, t["UTILE"].asFloat());
        sqlite3_step(v);
        sqlite3_reset(v);
    }
    db::Table r(&FDB->Database, QStringLiteral("ARCART_D"));
    r.open();
    for (r.first(); !r.eof(); r.next()) {
        const QByteArray chiave = DataToMyData(r["DATAREG"].asString()).toLatin1();
        sqlite3_bind_text(d, 1, chiave.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(d, 2, r["IMPORTO"].asFloat());
        sqlite3_bind_double(d, 3, r["IVA"].asFloat());
        sqlite3_step(d);
        sqlite3_reset(d);
    }
    sqlite3_finalize(v);
    sqlite3_finalize(d);
    esegui("COMMIT; CREATE INDEX vc ON v(numcli); CREATE INDEX dd ON d(mydata)");
}

struct SommaSql {
    double totale = 0, imposta = 0;
    int righe = 0;
};

SommaSql sommaSql(qint64 cliente, qint64 da, qint64 a)
{
    static sqlite3_stmt *s = nullptr;
    if (!s)
        sqlite3_prepare_v2(
            g_sql,
            "SELECT COALESCE(SUM(totale),0), COALESCE(SUM(imposta),0), COALESCE(SUM(utile),0), "
            "COUNT(*) FROM v WHERE numcli=? AND tipo<>'N' AND mydata BETWEEN ? AND ?",
            -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, cliente);
    sqlite3_bind_int64(s, 2, da);
    sqlite3_bind_int64(s, 3, a);
    SommaSql r;
    if (sqlite3_step(s) == SQLITE_ROW) {
        r.totale = sqlite3_column_double(s, 0);
        r.imposta = sqlite3_column_double(s, 1);
        r.righe = sqlite3_column_int(s, 3);
    }
    sqlite3_reset(s);
    return r;
}

// Every case is timed as the owner drives it: a turn before each action (bench::asTheOwner), so
// the program looks at its tables' files as it does for a click.
// To the painted archive: a screen is opened for what it shows.
void apertura(benchmark::State &state)
{
    bench::asTheOwner(state, [] {
        g_archivio->BUscitaClick();
        g_archivio->show();
        if (!bench::untilPainted(g_archivio))
            g_problems << QStringLiteral("Apertura: the archive was not painted");
    });
}

void scegliCliente(qint64 codice)
{
    g_archivio->CCliente->setCurrentIndex(g_archivio->CCliente->findData(codice));
}

// The row of the customer list the owner picks next: the customer not shown now, so every action
// changes what the screen shows (a case run before may have left either one chosen).
int altroCliente(const int righe[2])
{
    return g_archivio->CCliente->currentIndex() == righe[0] ? righe[1] : righe[0];
}

// The main thread's processor time, beside the wall time: the machine is shared.
double processore()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// asTheOwner, with the action's processor time as the counter "cpu_ms" (per action).
template <class Action> void asTheOwnerCpu(benchmark::State &state, Action &&action)
{
    double cpu = 0;
    for (auto _ : state) {
        bench::turn();
        const double c0 = processore();
        const auto start = std::chrono::steady_clock::now();
        action();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += processore() - c0;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}

void filtro(benchmark::State &state)
{
    // The user picks a row of the list: the rows of the two customers are found before the timing.
    const int righe[2] = {g_archivio->CCliente->findData(g_clienti[0]),
                          g_archivio->CCliente->findData(g_clienti[1])};
    asTheOwnerCpu(state, [&] { g_archivio->CCliente->setCurrentIndex(altroCliente(righe)); });
}

// The same choice to the painted list and totals.
void filtroDipinto(benchmark::State &state)
{
    const int righe[2] = {g_archivio->CCliente->findData(g_clienti[0]),
                          g_archivio->CCliente->findData(g_clienti[1])};
    bench::asTheOwner(state, [&] {
        g_archivio->CCliente->setCurrentIndex(altroCliente(righe));
        if (!bench::untilPainted(g_archivio))
            g_problems << QStringLiteral("Filtro: the list was not painted");
    });
}

// The yardstick of the painted filter: the same archive, as it stands, painted again whole.
void ridipinto(benchmark::State &state)
{
    bench::asTheOwner(state, [] { g_archivio->repaint(); });
}

void filtroSqlite(benchmark::State &state)
{
    asTheOwnerCpu(state, [] { benchmark::DoNotOptimize(sommaSql(g_clienti[++g_turno % 2], 20240101, 20241231)); });
}

// The same query after the turn the filter gets: the owner's last choice painted first. The
// filter's turn paints the list it changed, which leaves the caches cold for the next action;
// a query timed after an empty turn finds them warm.
void filtroSqliteDopoDipinto(benchmark::State &state)
{
    double cpu = 0;
    for (auto _ : state) {
        g_archivio->update();
        if (!bench::untilPainted(g_archivio))
            g_problems << QStringLiteral("SQLite after the paint: the list was not painted");
        bench::turn();
        const double c0 = processore();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sommaSql(g_clienti[++g_turno % 2], 20240101, 20241231));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += processore() - c0;
    }
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1e3, benchmark::Counter::kAvgIterations);
}

void riepilogo(benchmark::State &state)
{
    bench::asTheOwner(state, [] {
        benchmark::DoNotOptimize(
            RiepilogoIvaBanco(FDB->Database, QStringLiteral("10000101"), QStringLiteral("30001231")));
    });
}

void riepilogoSqlite(benchmark::State &state)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(g_sql,
                       "SELECT iva, SUM(importo) FROM d WHERE mydata BETWEEN '10000101' AND '30001231' "
                       "AND importo<>0 GROUP BY iva",
                       -1, &s, nullptr);
    bench::asTheOwner(state, [s] {
        double somma = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            somma += sqlite3_column_double(s, 1);
        sqlite3_reset(s);
        benchmark::DoNotOptimize(somma);
    });
    sqlite3_finalize(s);
}

int g_esportate = 0;

void esporta(benchmark::State &state)
{
    // Every invoice: the cases before it leave a customer chosen.
    g_archivio->cdata->setCurrentIndex(0);
    g_archivio->bclearClick();
    g_esportate = g_archivio->TTable.recordCount();
    const QString file = g_root + QStringLiteral("FT.XLS");
    bench::asTheOwner(state, [&] {
        plat::ScriptedDialogs dialogs;
        dialogs.install();
        dialogs.expectInformation();
        ScriviExport(file, RigheExportFatture(g_archivio->TTable));
    });
}

double secondi(const char *nome)
{
    return bench::recorded(g_median, nome);
}

} // namespace

int main(int argc, char **argv)
{
    bench::headless();
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("salesarchives"));
    if (g_root.isEmpty()) {
        std::fprintf(stderr, "no archive\n");
        return 1;
    }
    plat::Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(9, 0))); // the archive's last year
    g_pannello = bench::openProgram(g_root.chopped(1));
    caricaSqlite();
    g_archivio = new TFArchivioBrowser(MembroFatture(), g_pannello);
    g_archivio->setGeometry(0, 0, 1000, 640);
    g_archivio->show();
    // On the display before any case, as the owner has it: a window never painted is not exposed,
    // and its changes would cost no paint between two actions whatever cases the filter picks.
    if (!bench::untilPainted(g_archivio))
        g_problems << QStringLiteral("the archive was not painted at its opening");
    {
        // The two customers with the most invoices.
        std::map<qint64, int> conta;
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        for (v.first(); !v.eof(); v.next()) {
            qint64 c = -1;
            if (LeggiIntero(v["NUMCLI"].asString(), c))
                ++conta[c];
        }
        for (int k = 0; k < 2; ++k) {
            int best = -1;
            for (const auto &[c, n] : conta)
                if (n > best && c != g_clienti[0]) {
                    best = n;
                    g_clienti[k] = c;
                }
        }
    }
    // The same answer: our totals and SQLite's for each customer.
    for (qint64 c : g_clienti) {
        scegliCliente(c);
        const SommaSql s = sommaSql(c, 20240101, 20241231);
        if (g_archivio->TTable.recordCount() != s.righe || g_archivio->g1->model()->rowCount() != s.righe ||
            g_archivio->pt->text() != FormatImporto(false, s.totale) ||
            g_archivio->pv->text() != FormatImporto(false, s.imposta))
            g_problems << QStringLiteral("customer %1: %2 rows, %3 / SQLite %4 rows, %5")
                              .arg(c)
                              .arg(g_archivio->TTable.recordCount())
                              .arg(g_archivio->pt->text())
                              .arg(s.righe)
                              .arg(FormatImporto(false, s.totale));
    }
    {
        const RiepilogoIva r =
            RiepilogoIvaBanco(FDB->Database, QStringLiteral("10000101"), QStringLiteral("30001231"));
        double noi = 0;
        for (const SlotIva &s : r)
            noi += s.aliquota >= 0 ? s.imponibile : 0;
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(g_sql,
                           "SELECT COALESCE(SUM(importo),0) FROM d WHERE mydata BETWEEN '10000101' AND "
                           "'30001231' AND importo<>0",
                           -1, &s, nullptr);
        sqlite3_step(s);
        const double loro = sqlite3_column_double(s, 0);
        sqlite3_finalize(s);
        if (std::fabs(noi - loro) > 0.01)
            g_problems << QStringLiteral("VAT summary taxable %1, SQLite %2")
                              .arg(noi, 0, 'f', 2)
                              .arg(loro, 0, 'f', 2);
    }

    benchmark::Initialize(&argc, argv);
    bench::addMedianOwnerCase("apertura", apertura);
    bench::addMedianOwnerCase("filtro", filtro);
    bench::addMedianOwnerCase("filtroSqlite", filtroSqlite);
    bench::addMedianOwnerCase("filtroSqliteDopoDipinto", filtroSqliteDopoDipinto);
    bench::addMedianOwnerCase("filtroDipinto", filtroDipinto);
    bench::addMedianOwnerCase("ridipinto", ridipinto);
    bench::addMedianOwnerCase("riepilogo", riepilogo);
    bench::addMedianOwnerCase("riepilogoSqlite", riepilogoSqlite);
    bench::addMedianOwnerCase("esporta", esporta);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\nSales archives on the ten-year archive (%d invoices exported), median of five:\n",
                g_esportate);
    const double fd = secondi("filtroDipinto"), rd = secondi("ridipinto");
    const double ap = secondi("apertura"), fi = secondi("filtro"), fs = secondi("filtroSqlite"),
                 ri = secondi("riepilogo"), rs = secondi("riepilogoSqlite"), es = secondi("esporta");
    bench::targetLine("Apertura (invoice archive, painted)",
                      QStringLiteral("%1 = %2x its repaint alone").arg(bench::milliseconds(ap, 1)).arg(ap / rd, 0, 'f', 1),
                      "< 50 ms", ap >= 0 && ap < 0.050 && g_problems.isEmpty());
    bench::targetLine("Filtro (customer, totals)", bench::milliseconds(fi, 4), "< 50 ms",
                      fi >= 0 && fi < 0.050);
    const double fp = secondi("filtroSqliteDopoDipinto");
    bench::targetLine(
        "Filtro against SQLite through an index",
        QStringLiteral("%1x (SQLite %2)").arg(fi / fs, 0, 'f', 2).arg(bench::milliseconds(fs, 4)), "<= 2x",
        fs > 0 && fi / fs <= 2 && g_problems.isEmpty());
    bench::targetLine(
        "Filtro against SQLite after the same paint",
        QStringLiteral("%1x (SQLite %2)").arg(fi / fp, 0, 'f', 2).arg(bench::milliseconds(fp, 4)), "<= 2x",
        fp > 0 && fi / fp <= 2 && g_problems.isEmpty());
    bench::targetLine("Filtro to the painted list and totals",
                      QStringLiteral("%1 = %2x the repaint alone (%3)")
                          .arg(bench::milliseconds(fd, 2))
                          .arg(fd / rd, 0, 'f', 1)
                          .arg(bench::milliseconds(rd, 2)),
                      "< 50 ms, <= 2x", fd >= 0 && rd > 0 && fd < 0.050 && fd / rd <= 2 && g_problems.isEmpty());
    bench::targetLine("Riepilogo IVA, ten years, against GROUP BY",
                      QStringLiteral("%1 = %2x (SQLite %3)")
                          .arg(bench::milliseconds(ri, 1))
                          .arg(ri / rs, 0, 'f', 2)
                          .arg(bench::milliseconds(rs, 1)),
                      "<= 1x", rs > 0 && ri / rs <= 1 && g_problems.isEmpty());
    bench::targetLine("Esporta FT", bench::milliseconds(es, 1), "< 1 s", es >= 0 && es < 1.0);
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    delete g_archivio;
    sqlite3_close(g_sql);
    bench::closeProgram(g_pannello, g_root.chopped(1));
    return g_problems.isEmpty() ? 0 : 1;
}
