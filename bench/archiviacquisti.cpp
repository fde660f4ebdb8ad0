// bench_archiviacquisti: the four purchase archives and the order load on a copy of the ten-year
// archive, the clock in the archive's last year, median of five each:
//   "Apertura"  each archive shown: tables, supplier list, filter "Anno Corrente", totals (< 150 ms)
//   "Filtro"    another supplier chosen in the purchase-invoice archive, with totals       (< 50 ms)
//   "Carico"    a 50-line supplier order loaded into stock as a delivery note             (< 30 ms)
// SQLite holds the same header columns in memory with an index on the supplier; it sums the rows
// each archive shows in the same run, and its counts and totals must equal the archives'. The
// load is set against the engine copying the same 50 lines alone, and the loaded note must hold
// the order's lines with their amounts and leave the order marked.

#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"
#include "sqlite.h"

#include "foundation/shared/Documenti.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/ScriptedDialogs.h"
#include "purchases/archives/ArchiviAcquisti.h"
#include "purchases/archives/CaricoOrdine.h"
#include "salesarchives/browser/Browser.h"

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

QString g_root;
QWidget *g_pannello = nullptr;
sqlite3 *g_sql = nullptr;
std::map<std::string, double> g_median;
QStringList g_problems;

void esegui(const char *sql)
{
    bench::sqliteExec(g_sql, sql, g_problems);
}

// The header columns the archives filter and total, of the three header tables, in SQLite.
void caricaSqlite()
{
    sqlite3_open(":memory:", &g_sql);
    esegui("CREATE TABLE h(tabella TEXT, numfor INTEGER, mydata INTEGER, tipo TEXT, imponibile REAL, "
           "imposta REAL, totale REAL); BEGIN");
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(g_sql, "INSERT INTO h VALUES(?,?,?,?,?,?,?)", -1, &s, nullptr);
    for (const char *tabella : {"ACQUISTI", "BOLLEACQ", "ORDINI"}) {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            qint64 numfor = -1;
            LeggiIntero(t["NUMFOR"].asString(), numfor);
            sqlite3_bind_text(s, 1, tabella, -1, SQLITE_STATIC);
            sqlite3_bind_int64(s, 2, numfor);
            sqlite3_bind_int64(s, 3, t["MYDATA"].asString().toLongLong());
            const QByteArray tipo = t["TIPO"].asString().toUtf8();
            sqlite3_bind_text(s, 4, tipo.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(s, 5, t["IMPONIBILE"].asFloat());
            sqlite3_bind_double(s, 6, t["IMPOSTA"].asFloat());
            sqlite3_bind_double(s, 7, t["TOTALE"].asFloat());
            sqlite3_step(s);
            sqlite3_reset(s);
        }
    }
    sqlite3_finalize(s);
    esegui("COMMIT; CREATE INDEX hf ON h(tabella, numfor, mydata); CREATE INDEX hd ON h(tabella, mydata)");
}

struct Somma {
    double imponibile = 0, imposta = 0, totale = 0;
    int righe = 0;
};

// What an archive of `tabella` shows for the year 2024: `tipo` "" all kinds, "R" returns only,
// "-R" all but returns; `numfor` -1 any supplier.
Somma sommaSql(const char *tabella, const char *tipo, qint64 numfor)
{
    sqlite3_stmt *s = nullptr;
    const QByteArray sql =
        QByteArray("SELECT COALESCE(SUM(imponibile),0), COALESCE(SUM(imposta),0), COALESCE(SUM(totale),0), "
                   "COUNT(*) FROM h WHERE tabella=?1 AND mydata BETWEEN 20240101 AND 20241231") +
        (numfor >= 0 ? " AND numfor=?2" : "") +
        (QByteArray(tipo) == "R"    ? " AND tipo='R'"
         : QByteArray(tipo) == "-R" ? " AND tipo<>'R'"
                                    : "");
    sqlite3_prepare_v2(g_sql, sql.constData(), -1, &s, nullptr);
    sqlite3_bind_text(s, 1, tabella, -1, SQLITE_STATIC);
    if (numfor >= 0)
        sqlite3_bind_int64(s, 2, numfor);
    Somma r;
    if (sqlite3_step(s) == SQLITE_ROW) {
        r.imponibile = sqlite3_column_double(s, 0);
        r.imposta = sqlite3_column_double(s, 1);
        r.totale = sqlite3_column_double(s, 2);
        r.righe = sqlite3_column_int(s, 3);
    }
    sqlite3_finalize(s);
    return r;
}

struct Archivio {
    const char *nome, *tabella, *tipo;
    TFArchivioBrowser *browser = nullptr;
};
Archivio g_archivi[] = {{"fatture_acquisto", "ACQUISTI", "-R"},
                        {"ddt_acquisto", "BOLLEACQ", ""},
                        {"ordini_fornitore", "ORDINI", ""},
                        {"resi", "ACQUISTI", "R"}};

// Our rows and totals against SQLite's.
void confronta(const Archivio &a, qint64 numfor)
{
    const Somma s = sommaSql(a.tabella, a.tipo, numfor);
    TFArchivioBrowser *b = a.browser;
    const QString noi = b->pt->text(), loro = FormatImporto(false, s.totale);
    if (b->TTable.recordCount() != s.righe || noi != loro)
        g_problems << QStringLiteral("%1, supplier %2: %3 rows, total %4 / SQLite %5 rows, %6")
                          .arg(QLatin1String(a.nome))
                          .arg(numfor)
                          .arg(b->TTable.recordCount())
                          .arg(noi)
                          .arg(s.righe)
                          .arg(loro);
}

template <int N> void apertura(benchmark::State &state)
{
    TFArchivioBrowser *b = g_archivi[N].browser;
    for (auto _ : state) {
        bench::ownersTurn(state);
        b->BUscitaClick();
        b->show();
    }
}

qint64 g_fornitori[2] = {0, 0};
int g_turno = 0;

void scegli(TFArchivioBrowser *b, qint64 codice)
{
    b->CCliente->setCurrentIndex(b->CCliente->findData(codice));
}

void filtro(benchmark::State &state)
{
    bench::asTheOwner(state, [] { scegli(g_archivi[0].browser, g_fornitori[++g_turno % 2]); });
}

void filtroSqlite(benchmark::State &state)
{
    bench::asTheOwner(state, [] { benchmark::DoNotOptimize(sommaSql("ACQUISTI", "-R", g_fornitori[++g_turno % 2])); });
}

// The generated 50-line orders not yet loaded; each load takes the next.
QList<int> g_ordini;
int g_caricati = 0;
QList<int> g_note; // what each load stored

void carico(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        const int ordine = g_ordini.value(g_caricati++ % std::max<qsizetype>(1, g_ordini.size()));
        const int nota = CaricaOrdine(FDB->Database, ordine, TipoCarico::Ddt,
                                      QStringLiteral("C%1").arg(ordine), 0, plat::Clock::today(), false);
        state.PauseTiming();
        g_note << nota;
        state.ResumeTiming();
    }
}

// The engine alone: the same 50 lines written under a new number.
QList<QVariantMap> g_righeOrdine;
int g_prova = 900000000;

void caricoSoloRighe(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        RiscriviRighe(FDB->Database, QStringLiteral("ARCART_C"), ++g_prova, g_righeOrdine);
    }
}

// The order's lines against the note's: same count, codes, quantities and amounts.
void confrontaCarico(int ordine, int nota)
{
    const QList<QVariantMap> o = LeggiRighe(FDB->Database, QStringLiteral("ARCART_O"), ordine);
    const QList<QVariantMap> n = LeggiRighe(FDB->Database, QStringLiteral("ARCART_C"), nota);
    bool uguali = o.size() == n.size() && o.size() == bench::kRigheLunghe;
    for (int i = 0; uguali && i < o.size(); ++i)
        for (const char *c : {"CODICE", "QUANTITA", "IMPORTO"})
            uguali =
                uguali && o[i].value(QLatin1String(c)).toDouble() == n[i].value(QLatin1String(c)).toDouble();
    db::Table t(&FDB->Database, QStringLiteral("ORDINI"), QStringLiteral("NUMREG"));
    t.open();
    const bool marcato = t.findKey(ordine) && t["PAGATO"].asBoolean();
    if (!uguali || !marcato)
        g_problems << QStringLiteral("order %1 loaded as note %2: %3 lines / %4, order %5")
                          .arg(ordine)
                          .arg(nota)
                          .arg(n.size())
                          .arg(o.size())
                          .arg(marcato ? QStringLiteral("marked") : QStringLiteral("not marked"));
}

double secondi(const std::string &nome)
{
    return bench::recorded(g_median, nome);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("archiviacquisti"));
    if (g_root.isEmpty()) {
        std::fprintf(stderr, "no archive\n");
        return 1;
    }
    plat::Clock::setFixed(QDateTime(QDate(2024, 12, 20), QTime(9, 0))); // the archive's last year
    plat::ScriptedDialogs dialogs([](const QString &) {});
    dialogs.install();
    g_pannello = bench::openProgram(g_root.chopped(1));
    caricaSqlite();
    const MembroArchivio membri[] = {MembroFattureAcquisto(), MembroDdtAcquisto(),
                                     MembroOrdiniFornitore(false), MembroResi()};
    for (int i = 0; i < 4; ++i) {
        g_archivi[i].browser = new TFArchivioBrowser(membri[i], g_pannello);
        g_archivi[i].browser->setGeometry(0, 0, 1000, 640);
        g_archivi[i].browser->show();
        confronta(g_archivi[i], -1);
    }
    // The two suppliers with the most purchase invoices in 2024.
    {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(
            g_sql,
            "SELECT numfor FROM h WHERE tabella='ACQUISTI' AND tipo<>'R' AND mydata >= 20240101 "
            "GROUP BY numfor ORDER BY COUNT(*) DESC, numfor LIMIT 2",
            -1, &s, nullptr);
        for (int k = 0; k < 2 && sqlite3_step(s) == SQLITE_ROW; ++k)
            g_fornitori[k] = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    for (qint64 f : g_fornitori) {
        scegli(g_archivi[0].browser, f);
        confronta(g_archivi[0], f);
    }
    {
        db::Table o(&FDB->Database, QStringLiteral("ORDINI"), QStringLiteral("NUMREG"));
        o.open();
        for (o.first(); !o.eof(); o.next())
            if (!o["PAGATO"].asBoolean() &&
                LeggiRighe(FDB->Database, QStringLiteral("ARCART_O"), o["NUMREG"].asInteger()).size() ==
                    bench::kRigheLunghe)
                g_ordini << o["NUMREG"].asInteger();
        if (g_ordini.isEmpty())
            g_problems << QStringLiteral("no 50-line order waiting to be loaded");
        else
            g_righeOrdine = LeggiRighe(FDB->Database, QStringLiteral("ARCART_O"), g_ordini.first());
        for (QVariantMap &r : g_righeOrdine)
            r.remove(QStringLiteral("NUMREG"));
    }

    benchmark::Initialize(&argc, argv);
    bench::addMedianCase("apertura_fatture_acquisto", apertura<0>);
    bench::addMedianCase("apertura_ddt_acquisto", apertura<1>);
    bench::addMedianCase("apertura_ordini_fornitore", apertura<2>);
    bench::addMedianCase("apertura_resi", apertura<3>);
    bench::addMedianOwnerCase("filtro", filtro);
    bench::addMedianOwnerCase("filtroSqlite", filtroSqlite);
    // One load per order: as many as there are orders waiting, each timed once.
    benchmark::RegisterBenchmark("carico_ordine_50_righe", carico)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(int(std::min<qsizetype>(15, std::max<qsizetype>(1, g_ordini.size()))))
        ->ReportAggregatesOnly(true);
    bench::addMedianCase("carico_solo_righe", caricoSoloRighe);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int i = 0; i < g_note.size(); ++i)
        confrontaCarico(g_ordini.value(i), g_note[i]);

    std::printf("\nPurchase archives on the ten-year archive (2024 shown), median of the repetitions:\n");
    for (const Archivio &a : g_archivi) {
        const double s = secondi(std::string("apertura_") + a.nome);
        const Somma q = sommaSql(a.tabella, a.tipo, -1);
        bench::targetLine(qPrintable(QStringLiteral("Apertura %1").arg(QLatin1String(a.nome))),
                          QStringLiteral("%1 (%2 rows, total %3 as SQLite)")
                              .arg(bench::milliseconds(s, 1))
                              .arg(q.righe)
                              .arg(FormatImporto(false, q.totale)),
                          "< 150 ms", s >= 0 && s < 0.150 && g_problems.isEmpty());
    }
    const double fi = secondi("filtro"), fs = secondi("filtroSqlite");
    bench::targetLine(
        "Filtro (supplier, totals)",
        QStringLiteral("%1 (SQLite %2)").arg(bench::milliseconds(fi, 2), bench::milliseconds(fs, 3)),
        "< 50 ms", fi >= 0 && fi < 0.050 && g_problems.isEmpty());
    const double ca = secondi("carico_ordine_50_righe"), cs = secondi("carico_solo_righe");
    bench::targetLine("Carico of a 50-line order as a note",
                      QStringLiteral("%1 (lines alone %2; %3 loads checked)")
                          .arg(bench::milliseconds(ca, 2), bench::milliseconds(cs, 2))
                          .arg(g_note.size()),
                      "< 30 ms", ca >= 0 && ca < 0.030 && !g_note.isEmpty() && g_problems.isEmpty());
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    for (Archivio &a : g_archivi)
        delete a.browser;
    sqlite3_close(g_sql);
    bench::closeProgram(g_pannello, g_root.chopped(1));
    return g_problems.isEmpty() ? 0 : 1;
}
