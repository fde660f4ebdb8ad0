// bench_stock: the stock recount over the ten-year archive, against three yardsticks measured in
// the same run on the same files, and the article picker narrowing its 20,000 articles as a
// description is typed.
//   CalcolaGiacenze(false) vs `cat` reading the seven line tables it reads   (<= 3x)
//   vs SQLite summing the same rows with GROUP BY, from a copy built once  (>= 5x faster)
//   vs python3-dbfread summing the same rows                               (>= 200x faster)
//   article picker: time per keystroke of a description                   (< 50 ms)
#include "platform/Schermi.h"
#include "generator.h"
#include "report.h"
#include "sqlite.h"

#include "foundation/shared/Giacenze.h"
#include "articles/articoli.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/DBGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Folder of the DBF tables, filled in by main from ensureArchive before anything builds a path
// from it. It carries no trailing slash, so each user joins the file name with one.
QString g_dati;
std::map<std::string, double> g_seconds;

// The tables CalcGiacenze(false) reads when quotes do not unload the stock, with the letter the
// SQLite copy keeps them under.
const std::vector<std::pair<QString, QString>> kTables = {
    {"ARCART_A", "A"}, {"ARCART_C", "C"}, {"ARCART_R", "R"}, {"ARCART_D", "D"},
    {"ARCART_F", "F"}, {"ARCART_V", "V"}, {"ARCART_B", "B"},
};

// Prints the usual console table and also keeps each case's seconds per iteration, which main
// needs for its ratios once the runs are over.
class Recorder : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The adjusted time is in the case's own unit, so dividing by the unit's multiplier gives
        // seconds: 250 ms / 1000 = 0.25. Failed runs and aggregates such as means are passed over.
        // With repetitions, a later run of the same name replaces the earlier one.
        for (const Run &r : runs) {
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                g_seconds[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

QStringList lineFiles()
{
    QStringList files;
    for (const auto &t : kTables)
        files << g_dati + QLatin1Char('/') + t.first + QStringLiteral(".DBF");
    return files;
}

// Times the recount alone: the database is opened once, before the loop. The totals stay in Accum1
// and Accum2, where main compares them with the SQLite sums. ClobberMemory makes the compiler
// treat those writes as observed.
void stockRecount(benchmark::State &state)
{
    db::Database base(g_dati);
    base.open();
    for (auto _ : state) {
        bench::ownersTurn(state);
        CalcolaGiacenze(base, false, false, 2024);
        benchmark::ClobberMemory();
    }
}

// `cat` reading the line tables into /dev/null, best of three (the files are cached by then).
double catSeconds()
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        // The clock starts before the process does, so launching cat is part of its time.
        t.start();
        p.start(QStringLiteral("cat"), lineFiles());
        p.waitForFinished(-1);
        best = std::min(best, t.nsecsElapsed() / 1e9);
    }
    return best;
}

// python3-dbfread summing loads and unloads per code over the same tables, timed inside Python.
double dbfreadSeconds()
{
    // The signs follow the SQL in sqliteGroupBy: A and C add to the load and R subtracts from it;
    // D, F, B and V add to the unload, except V rows of type N, which subtract. The first eight
    // letters of the file name tell the tables apart. The clock starts after the imports, and just
    // the elapsed seconds are printed.
    const QString script = QStringLiteral(R"(
import sys, time, dbfread
t = time.perf_counter()
load, unload = {}, {}
for path in sys.argv[1:]:
    name = path.rsplit('/', 1)[1][:8]
    for r in dbfread.DBF(path, encoding='cp1252'):
        code = r['CODICE']
        if code is None or code < 0 or code > 30000:
            continue
        q = r['QUANTITA'] or 0
        if name in ('ARCART_A', 'ARCART_C'):
            load[code] = load.get(code, 0) + q
        elif name == 'ARCART_R':
            load[code] = load.get(code, 0) - q
        elif name == 'ARCART_V' and r['TIPO'] == 'N':
            unload[code] = unload.get(code, 0) - q
        else:
            unload[code] = unload.get(code, 0) + q
print(time.perf_counter() - t)
)");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + lineFiles());
    p.waitForFinished(-1);
    bool ok = false;
    const double s = p.readAllStandardOutput().trimmed().toDouble(&ok);
    if (!ok)
        std::printf("python3-dbfread failed: %s\n", p.readAllStandardError().constData());
    // A failed script leaves no number to parse. NAN makes every later comparison false, so the
    // summary shows the target as missed instead of a made-up ratio.
    return ok ? s : NAN;
}

// The SQLite copy of the rows the recount reads, built once beside the archive.
QString sqlitePath()
{
    return bench::archiveFolder() + QStringLiteral("/stock-righe.sqlite");
}

// Also receives the result of sqlite3_step, so it has to accept SQLITE_DONE as well as SQLITE_OK.
constexpr auto check = &bench::sqliteCheck;

// Copies the live rows of the seven tables into one SQLite table, unless the marker file already
// holds the current archive version. The marker alone decides, so forcing a rebuild means removing
// it.
void buildSqliteCopy()
{
    const QString path = sqlitePath();
    // The marker names the archive it was made from: a regenerated archive gets a new copy.
    const QString marker = path + QStringLiteral(".ok");
    if (QFile m(marker); m.open(QIODevice::ReadOnly) && m.readAll() == bench::kArchiveVersion)
        return;
    // A copy left by an older archive or a broken-off build must go first, or CREATE TABLE would
    // find the table already there.
    QFile::remove(path);
    std::printf("Building the SQLite copy of the line tables...\n");
    sqlite3 *s = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &s), s, "open");
    check(sqlite3_exec(s,
                       "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                       "CREATE TABLE righe(tab TEXT, codice INTEGER, quantita REAL, tipo TEXT);"
                       "BEGIN;",
                       nullptr, nullptr, nullptr),
          s, "create");
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(s, "INSERT INTO righe VALUES (?, ?, ?, ?)", -1, &ins, nullptr), s, "prepare");
    for (const auto &[table, letter] : kTables) {
        auto f = db::DbfFile::open(g_dati + QLatin1Char('/') + table + QStringLiteral(".DBF"), true);
        // Column positions are looked up once per table, as each file describes its own layout.
        const db::FieldDef &codice = f->fields()[size_t(f->fieldIndex(QStringLiteral("CODICE")))];
        const db::FieldDef &quantita = f->fields()[size_t(f->fieldIndex(QStringLiteral("QUANTITA")))];
        const db::FieldDef &tipo = f->fields()[size_t(f->fieldIndex(QStringLiteral("TIPO")))];
        const QByteArray l = letter.toLatin1();
        for (uint32_t r = 0; r < f->recordCount(); ++r) {
            if (f->isDeleted(r))
                continue;
            const char *rec = f->record(r);
            sqlite3_bind_text(ins, 1, l.constData(), 1, SQLITE_TRANSIENT);
            // A blank code is stored as NULL, which BETWEEN in the query rejects, just as the
            // Python script skips None.
            if (db::cell::isBlank(rec, codice))
                sqlite3_bind_null(ins, 2);
            else
                sqlite3_bind_int64(ins, 2, sqlite3_int64(db::cell::number(rec, codice)));
            sqlite3_bind_double(ins, 3, db::cell::number(rec, quantita));
            const QByteArray t = db::cell::text(rec, tipo).toLatin1();
            sqlite3_bind_text(ins, 4, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            check(sqlite3_step(ins), s, "insert");
            // A statement must be reset after a step before new values can be bound to it.
            sqlite3_reset(ins);
        }
    }
    // The statement is finalized before the close, since sqlite3_close refuses a connection that
    // still has one.
    sqlite3_finalize(ins);
    check(sqlite3_exec(s, "COMMIT;", nullptr, nullptr, nullptr), s, "commit");
    sqlite3_close(s);
    // Written last, once the rows are committed and the file closed, so a marker vouches for a
    // complete copy. If it cannot be written, this run still uses the copy and the next one builds
    // it again.
    QFile m(marker);
    if (!m.open(QIODevice::WriteOnly) || m.write(bench::kArchiveVersion) < 0)
        std::fprintf(stderr, "cannot write %s\n", qPrintable(marker));
}

// Load and unload per article code, indexed by the code itself. They hold the last iteration's
// sums for main to compare, and stay empty if the SQLite case did not run.
std::vector<double> g_sqlLoad, g_sqlUnload;

void sqliteGroupBy(benchmark::State &state)
{
    sqlite3 *s = nullptr;
    check(sqlite3_open_v2(sqlitePath().toUtf8().constData(), &s, SQLITE_OPEN_READONLY, nullptr), s, "open");
    // The codes index the result vectors directly, so the upper bound here must stay below
    // AccumSize. For one code, A 10, C 4 and R 3 give a load of 11; D 5 and a V row of type N with
    // 2 give an unload of 3.
    const char *sql =
        "SELECT codice,"
        " SUM(CASE WHEN tab IN ('A','C') THEN quantita WHEN tab = 'R' THEN -quantita ELSE 0 END),"
        " SUM(CASE WHEN tab = 'V' AND tipo = 'N' THEN -quantita WHEN tab IN ('D','F','V','B') THEN quantita"
        " ELSE 0 END)"
        " FROM righe WHERE codice BETWEEN 0 AND 30000 GROUP BY codice";
    sqlite3_stmt *q = nullptr;
    check(sqlite3_prepare_v2(s, sql, -1, &q, nullptr), s, "prepare");
    for (auto _ : state) {
        bench::ownersTurn(state);
        // Zeroed on each iteration because the query returns no row for a code without movements,
        // and such a code must compare as 0.
        g_sqlLoad.assign(AccumSize, 0);
        g_sqlUnload.assign(AccumSize, 0);
        while (sqlite3_step(q) == SQLITE_ROW) {
            const int n = sqlite3_column_int(q, 0);
            g_sqlLoad[size_t(n)] = sqlite3_column_double(q, 1);
            g_sqlUnload[size_t(n)] = sqlite3_column_double(q, 2);
        }
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_close(s);
}

// The article picker on the archive's 20,000 articles: each iteration types a description one
// character at a time and lets the grid show the narrowed list.
const QString kTyped = QStringLiteral("CACCIAVITE INOX");

// One iteration is the whole description, 15 keystrokes, and main divides by that length. Filling
// and showing the form happens with the clock paused.
void pickerTyping(benchmark::State &state)
{
    TFArticoli *picker = FArticoli;
    QLineEdit *cerca = picker->ECerca;
    for (auto _ : state) {
        state.PauseTiming();
        picker->Listino = QStringLiteral("1");
        picker->FormActivate();
        picker->show();
        // Delivers the events raised by showing the form now, so that they are not charged to the
        // first keystroke.
        QApplication::processEvents();
        bench::turn();
        state.ResumeTiming();
        for (int i = 1; i <= kTyped.size(); ++i) {
            // Sets "C", then "CA", and so on up to the full text. The forced repaint below counts
            // the drawing of the narrowed list in each keystroke instead of leaving it to a later
            // update.
            cerca->setText(kTyped.left(i));
            QApplication::processEvents();
            picker->gArticoli->viewport()->repaint();
        }
        state.PauseTiming();
        picker->hide();
        state.ResumeTiming();
    }
}

// The target is plain text and the verdict comes from the caller, so a changed limit has to be
// changed in both.
void line(const char *what, const QString &result, const char *target, bool met)
{
    std::printf("  %-46s %-44s %-12s %s\n", what, qPrintable(result), target, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, which picks its platform plugin when constructed;
    // offscreen lets the form be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    try {
        g_dati = bench::ensureArchive();
        buildSqliteCopy();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // The program's start-up as far as the picker needs it, on the archive's folder.
    PathProgramma = bench::archiveFolder() + QLatin1Char('/');
    // FArticoli works on FDB's Database, so FDB is created first and deleted last.
    FDB = new TFDB;
    FDB->FDBCreate();
    FArticoli = new TFArticoli(&FDB->Database);
    FArticoli->resize(673, 500);

    benchmark::Initialize(&argc, argv);
    // These names are the keys under which Recorder stores the times, and the summary looks them
    // up by the same text.
    benchmark::RegisterBenchmark("CalcGiacenze_false_ten_years", stockRecount)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sqlite_group_by_same_rows", sqliteGroupBy)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("picker_typing_15_keys_20000_articles", pickerTyping)
        ->Unit(benchmark::kMillisecond);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    // A filter on the command line can leave cases out. Counting does not add an entry, whereas
    // indexing the map would insert a time of zero.
    const auto has = [](const char *name) { return g_seconds.count(name) != 0; };
    std::printf("\nSummary (same run)\n");
    if (has("CalcGiacenze_false_ten_years")) {
        const double ours = g_seconds["CalcGiacenze_false_ten_years"];
        qint64 bytes = 0;
        for (const QString &f : lineFiles())
            bytes += QFileInfo(f).size();
        std::printf("  line tables read: %lld MB\n", bytes >> 20);
        const double cat = catSeconds();
        line("CalcGiacenze(false) vs cat of the line tables",
             QStringLiteral("%1 s vs %2 s: %3x")
                 .arg(ours, 0, 'f', 3)
                 .arg(cat, 0, 'f', 3)
                 .arg(ours / cat, 0, 'f', 2),
             "<= 3x", ours / cat <= 3);
        if (has("sqlite_group_by_same_rows")) {
            const double sql = g_seconds["sqlite_group_by_same_rows"];
            double diff = 0;
            for (int n = 0; n < AccumSize; ++n) {
                // Takes the worse of the two gaps for a code: 12 / 5 against 12 / 4 gives 1, which
                // is listed. The small tolerance allows for rounding when the same numbers are
                // added in another order.
                const double d = std::max(std::fabs(g_sqlLoad[size_t(n)] - Accum1[n]),
                                          std::fabs(g_sqlUnload[size_t(n)] - Accum2[n]));
                if (d > 1e-6)
                    std::printf("  code %d: SQLite %g / %g, ours %g / %g\n", n, g_sqlLoad[size_t(n)],
                                g_sqlUnload[size_t(n)], Accum1[n], Accum2[n]);
                diff = std::max(diff, d);
            }
            // The verdict rests on time alone, for example 0.6 s / 0.1 s = 6 meets the target; the
            // largest gap is printed beside it.
            line("vs SQLite GROUP BY on a copy",
                 QStringLiteral("%1 s: %2x faster (sums differ by %3)")
                     .arg(sql, 0, 'f', 3)
                     .arg(sql / ours, 0, 'f', 1)
                     .arg(diff, 0, 'g', 3),
                 ">= 5x", sql / ours >= 5);
        }
        const double py = dbfreadSeconds();
        line("vs python3-dbfread summing the same rows",
             QStringLiteral("%1 s: %2x faster").arg(py, 0, 'f', 1).arg(py / ours, 0, 'f', 0), ">= 200x",
             py / ours >= 200);
    }
    if (has("picker_typing_15_keys_20000_articles")) {
        // Seconds per key: 0.3 s for the 15 keys gives 0.02, printed as 20.00 ms and within the
        // limit of 0.05.
        const double perKey = g_seconds["picker_typing_15_keys_20000_articles"] / kTyped.size();
        line("article picker, per keystroke", QStringLiteral("%1 ms").arg(perKey * 1e3, 0, 'f', 2), "< 50 ms",
             perKey < 0.05);
    }
    delete FArticoli;
    delete FDB;
    return 0;
}
