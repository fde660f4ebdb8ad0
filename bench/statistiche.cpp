// bench_statistiche: the sales statistics, the charts and the commissions over the ten-year archive,
// each against SQLite answering the same question in the same run, and checked to agree with it:
//   statistics by article, every customer, ten years (about 1.1 M lines)   < 1 s, >= 5x SQLite GROUP BY
//   statistics by article of the busiest customer                          < 100 ms
//   histogram of invoiced totals by month over a year                      < 100 ms
//   sales chart of the best-selling article over a year                    < 50 ms
//     (as each later chart of a session, and the first one, which makes the index of the codes)
//   commissions of the busiest agent over a year                           < 200 ms
// The cases run on a scratch copy of the archive (the statistics rewrite TABLE5). The archive has
// no agents, so the copy's invoices are first given one of eight agents (agent 1 takes four in
// ten) and a commission of 5 % of their taxable amount.
// SQLite holds the same line columns (date as "yyyymmdd", customer as a number) in a file built
// once beside the archive, indexed on customer and article code, and the invoice headers of the
// scratch copy in memory.
#include "platform/Schermi.h"
#include "report.h"

#include "generator.h"
#include "program.h"
#include "sqlite.h"

#include "db/Dbf.h"
#include "db/Table.h"
#include "reports/statistiche/Grafici.h"
#include "reports/statistiche/IndiceRighe.h"
#include "reports/statistiche/Provvigioni.h"
#include "reports/statistiche/Statistiche.h"

#include <QApplication>
#include <QFile>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

std::map<std::string, double> g_seconds;
QString g_scratch, g_dati;
db::Database *g_db = nullptr;
sqlite3 *g_sql = nullptr;

// The line tables the statistics read (quotes are left out, as with the configuration's default),
// with the letter the SQLite copy keeps them under.
const std::vector<std::pair<QString, QString>> kTables = {
    {"ARCART_D", "D"}, {"ARCART_V", "V"}, {"ARCART_B", "B"}, {"ARCART_F", "F"}};

constexpr const char *kAnno = "2023";
int g_cliente = 0, g_articolo = 0, g_agente = 1;

constexpr auto check = &bench::sqliteCheck;

void exec(const char *sql)
{
    bench::sqliteRun(g_sql, sql);
}

// "dd/mm/yyyy" as "yyyymmdd"; empty for anything else.
QByteArray chiaveData(const QString &d)
{
    if (d.size() != 10 || d[2] != u'/' || d[5] != u'/')
        return {};
    return (d.mid(6, 4) + d.mid(3, 2) + d.left(2)).toLatin1();
}

QString sqlitePath()
{
    return bench::archiveFolder() + QStringLiteral("/statistiche-righe.sqlite");
}

// The line columns of the four tables, copied once; the marker names the archive it was made from.
void buildLineCopy()
{
    const QString path = sqlitePath();
    QFile marker(path + QStringLiteral(".ok"));
    if (marker.open(QIODevice::ReadOnly) && marker.readAll() == bench::kArchiveVersion)
        return;
    marker.close();
    QFile::remove(path);
    std::printf("Building the SQLite copy of the sales lines...\n");
    sqlite3 *s = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &s), s, "open");
    check(
        sqlite3_exec(s,
                     "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                     "CREATE TABLE righe(tab TEXT, codice REAL, quantita REAL, importo REAL, prezzoacq REAL,"
                     " tipo TEXT, mydata TEXT, numcli INTEGER);"
                     "BEGIN;",
                     nullptr, nullptr, nullptr),
        s, "create");
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(s, "INSERT INTO righe VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &ins, nullptr), s,
          "prepare");
    for (const auto &[table, letter] : kTables) {
        auto f = db::DbfFile::open(g_dati + QLatin1Char('/') + table + QStringLiteral(".DBF"), true);
        const auto col = [&](const char *n) -> const db::FieldDef & {
            return f->fields()[size_t(f->fieldIndex(QLatin1String(n)))];
        };
        const db::FieldDef &codice = col("CODICE"), &quantita = col("QUANTITA"), &importo = col("IMPORTO"),
                           &acq = col("PREZZOACQ"), &tipo = col("TIPO"), &data = col("DATAREG"),
                           &numcli = col("NUMCLI");
        const QByteArray l = letter.toLatin1();
        for (uint32_t r = 0; r < f->recordCount(); ++r) {
            if (f->isDeleted(r))
                continue;
            const char *rec = f->record(r);
            sqlite3_bind_text(ins, 1, l.constData(), 1, SQLITE_TRANSIENT);
            if (db::cell::isBlank(rec, codice))
                sqlite3_bind_null(ins, 2);
            else
                sqlite3_bind_double(ins, 2, db::cell::number(rec, codice));
            sqlite3_bind_double(ins, 3, db::cell::number(rec, quantita));
            sqlite3_bind_double(ins, 4, db::cell::number(rec, importo));
            sqlite3_bind_double(ins, 5, db::cell::number(rec, acq));
            const QByteArray t = db::cell::text(rec, tipo).toLatin1();
            sqlite3_bind_text(ins, 6, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            const QByteArray k = chiaveData(db::cell::text(rec, data));
            sqlite3_bind_text(ins, 7, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            bool ok = false;
            const qint64 c = db::cell::text(rec, numcli).trimmed().toLongLong(&ok);
            sqlite3_bind_int64(ins, 8, ok ? c : 10000);
            check(sqlite3_step(ins), s, "insert");
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    check(sqlite3_exec(s,
                       "COMMIT; CREATE INDEX righe_numcli ON righe(numcli);"
                       "CREATE INDEX righe_codice ON righe(codice);",
                       nullptr, nullptr, nullptr),
          s, "commit");
    sqlite3_close(s);
    QFile m(path + QStringLiteral(".ok"));
    if (!m.open(QIODevice::WriteOnly) || m.write(bench::kArchiveVersion) < 0)
        throw std::runtime_error("cannot write the SQLite marker");
}

// Gives every invoice of the scratch copy an agent and a commission, and copies the headers'
// columns the histogram and the commissions read into SQLite.
void prepareHeaders()
{
    auto f = db::DbfFile::open(g_dati + QStringLiteral("/VENDITE.DBF"));
    const auto col = [&](const char *n) -> const db::FieldDef & {
        return f->fields()[size_t(f->fieldIndex(QLatin1String(n)))];
    };
    const db::FieldDef &numreg = col("NUMREG"), &numage = col("NUMAGE"), &provvigio = col("PROVVIGIO"),
                       &imponibile = col("IMPONIBILE"), &imposta = col("IMPOSTA"), &totale = col("TOTALE"),
                       &tipo = col("TIPO"), &mydata = col("MYDATA");
    exec("CREATE TEMP TABLE vendite(numage INTEGER, mydata TEXT, tipo TEXT, totale REAL, imposta REAL,"
         " provvigio REAL); BEGIN;");
    sqlite3_stmt *ins = nullptr;
    check(sqlite3_prepare_v2(g_sql, "INSERT INTO vendite VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr),
          g_sql, "prepare");
    std::vector<char> row(size_t(f->recordLength()));
    for (uint32_t r = 0; r < f->recordCount(); ++r) {
        if (f->isDeleted(r))
            continue;
        std::copy_n(f->record(r), row.size(), row.begin());
        const int n = int(db::cell::number(row.data(), numreg));
        const int agente = n % 10 < 4 ? 1 : n % 10 - 2;
        const double prv = std::round(db::cell::number(row.data(), imponibile) * 5) / 100;
        db::cell::setNumber(row.data(), numage, agente, QStringLiteral("VENDITE"));
        db::cell::setNumber(row.data(), provvigio, prv, QStringLiteral("VENDITE"));
        f->writeRecord(r, row.data());
        const char *rec = row.data();
        sqlite3_bind_int(ins, 1, agente);
        const QByteArray k = db::cell::text(rec, mydata).toLatin1(), t = db::cell::text(rec, tipo).toLatin1();
        sqlite3_bind_text(ins, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 3, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(ins, 4, db::cell::number(rec, totale));
        sqlite3_bind_double(ins, 5, db::cell::number(rec, imposta));
        sqlite3_bind_double(ins, 6, db::cell::number(rec, provvigio));
        check(sqlite3_step(ins), g_sql, "insert");
        sqlite3_reset(ins);
    }
    f->flush();
    sqlite3_finalize(ins);
    exec("COMMIT; CREATE INDEX vendite_numage ON vendite(numage);");
}

// One SELECT with bound values whose rows go to `row`.
template <class F> void query(const char *sql, const std::vector<QVariant> &args, F &&row)
{
    bench::sqliteQuery(g_sql, sql, args, row);
}

// The sums by article as SQLite computes them: every customer (counter sales included) when
// `cliente` is 0, else that customer's lines outside the counter sales.
const char *const kSommeArticoli =
    "SELECT CAST(codice AS INTEGER), SUM(s * quantita), SUM(s * importo), SUM(s * (importo - quantita * "
    "prezzoacq)) FROM (SELECT *, CASE WHEN tab = 'V' AND tipo = 'N' THEN -1.0 ELSE 1.0 END AS s FROM righe %2"
    " WHERE %1 mydata BETWEEN ? AND ? AND codice >= 0 AND codice < 30000 AND codice = CAST(codice AS "
    "INTEGER))"
    " GROUP BY codice";

SommeArticoli sqlSomme(int cliente)
{
    SommeArticoli s;
    const QByteArray sql =
        QString::fromLatin1(kSommeArticoli)
            .arg(cliente == 0 ? QString() : QStringLiteral("numcli = ? AND tab <> 'D' AND"),
                 // Over every line SQLite's own choice, the code index, takes
                 // about three times as long as reading the table through.
                 cliente == 0 ? QStringLiteral("NOT INDEXED") : QString())
            .toLatin1();
    std::vector<QVariant> args;
    if (cliente != 0)
        args.push_back(cliente);
    args.push_back(QStringLiteral("10000000"));
    args.push_back(QStringLiteral("30000000"));
    query(sql.constData(), args, [&](sqlite3_stmt *q) {
        const size_t n = size_t(sqlite3_column_int(q, 0));
        s.quantita[n] = sqlite3_column_double(q, 1);
        s.importo[n] = sqlite3_column_double(q, 2);
        s.utile[n] = sqlite3_column_double(q, 3);
    });
    return s;
}

bool close(double a, double b)
{
    return std::fabs(a - b) <= 1e-6 * std::max(1.0, std::fabs(b));
}

// The largest difference between two sets of sums, and how many codes hold a quantity.
std::pair<double, int> confronta(const SommeArticoli &a, const SommeArticoli &b)
{
    double d = 0;
    int codici = 0;
    for (size_t n = 0; n < size_t(CodiciArticolo); ++n) {
        for (auto [x, y] : {std::pair{a.quantita[n], b.quantita[n]},
                            {a.importo[n], b.importo[n]},
                            {a.utile[n], b.utile[n]}})
            if (!close(x, y))
                d = std::max(d, std::fabs(x - y));
        codici += a.quantita[n] != 0;
    }
    return {d, codici};
}

SommeArticoli g_somme, g_sommeCliente, g_sqlSomme, g_sqlSommeCliente;

void statisticheTutti(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_somme = CalcVendite(*g_db, 0, QStringLiteral("10000000"), QStringLiteral("30000000"), false);
        CaricaTable5(*g_db, g_somme);
    }
}

void sommeTutti(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_somme = CalcVendite(*g_db, 0, QStringLiteral("10000000"), QStringLiteral("30000000"), false);
    }
}

void sqlTutti(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_sqlSomme = sqlSomme(0);
    }
}

void statisticheCliente(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_sommeCliente =
            CalcVendite(*g_db, g_cliente, QStringLiteral("10000000"), QStringLiteral("30000000"), false);
        CaricaTable5(*g_db, g_sommeCliente);
    }
}

void sqlCliente(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_sqlSommeCliente = sqlSomme(g_cliente);
    }
}

SceltaIstogramma sceltaIstogramma()
{
    SceltaIstogramma s;
    s.modo = 0;
    s.rif = 0;
    s.anno = QString::fromLatin1(kAnno).toInt();
    return s;
}

Valori g_istogramma;
std::vector<double> g_sqlIstogramma;

void istogramma(benchmark::State &state)
{
    const SceltaIstogramma s = sceltaIstogramma();
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_istogramma = SommaIstogramma(*g_db, s);
    }
}

void sqlIstogramma(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_sqlIstogramma.assign(12, 0.0);
        query("SELECT CAST(substr(mydata, 5, 2) AS INTEGER), SUM(CASE WHEN tipo IN ('N', 'R') THEN -totale"
              " ELSE totale END) FROM vendite WHERE substr(mydata, 1, 4) = ? GROUP BY 1",
              {QString::fromLatin1(kAnno)}, [](sqlite3_stmt *q) {
                  const int m = sqlite3_column_int(q, 0);
                  if (m >= 1 && m <= 12)
                      g_sqlIstogramma[size_t(m - 1)] = sqlite3_column_double(q, 1);
              });
    }
}

ValoriArticolo g_grafico;
std::vector<long long> g_sqlGrafico;

void grafico(benchmark::State &state)
{
    // The code as the article card writes it, and as the archive holds it: the plain number.
    const QString codice = QString::number(g_articolo);
    // The chart as the screen redraws it for each article chosen: the index of the codes made by
    // the first chart of the session is kept while the line files stay unchanged.
    SommaGrafico(*g_db, codice, QString::fromLatin1(kAnno).toInt(), 0, false);
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_grafico = SommaGrafico(*g_db, codice, QString::fromLatin1(kAnno).toInt(), 0, false);
    }
}

ValoriArticolo g_graficoPrimo;

void graficoPrimo(benchmark::State &state)
{
    // The first chart of a session: every line file read through, the index made.
    const QString codice = QString::number(g_articolo);
    for (auto _ : state) {
        state.PauseTiming();
        righe::DimenticaIndici();
        bench::turn();
        state.ResumeTiming();
        g_graficoPrimo = SommaGrafico(*g_db, codice, QString::fromLatin1(kAnno).toInt(), 0, false);
    }
}

void sqlGrafico(benchmark::State &state)
{
    // Whole quantities, halves to the even neighbour.
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_sqlGrafico.assign(12, 0);
        query(
            "SELECT CAST(substr(mydata, 5, 2) AS INTEGER), SUM(CASE WHEN tab = 'V' AND tipo = 'N' THEN -1"
            " ELSE 1 END * CAST(CASE WHEN abs(quantita - round(quantita)) = 0.5 THEN 2 * round(quantita / 2)"
            " ELSE round(quantita) END AS INTEGER)) FROM righe WHERE codice = ? AND substr(mydata, 1, 4) = ?"
            " GROUP BY 1",
            {g_articolo, QString::fromLatin1(kAnno)}, [](sqlite3_stmt *q) {
                const int m = sqlite3_column_int(q, 0);
                if (m >= 1 && m <= 12)
                    g_sqlGrafico[size_t(m - 1)] = sqlite3_column_int64(q, 1);
            });
    }
}

TotaliProvvigioni g_provvigioni;
size_t g_documentiAgente = 0;
struct {
    int documenti = 0;
    double totale = 0, imposta = 0, provvigioni = 0;
} g_sqlProvvigioni;

void provvigioni(benchmark::State &state)
{
    const QString anno = QString::fromLatin1(kAnno);
    for (auto _ : state) {
        bench::ownersTurn(state);
        const std::vector<DocumentoAgente> d =
            DocumentiAgente(*g_db, g_agente, anno + QStringLiteral("0101"), anno + QStringLiteral("1231"));
        g_provvigioni = TotaleProvvigioni(d);
        g_documentiAgente = d.size();
    }
}

void sqlProvvigioni(benchmark::State &state)
{
    const QString anno = QString::fromLatin1(kAnno);
    for (auto _ : state) {
        bench::ownersTurn(state);
        query(
            "SELECT COUNT(*), SUM(s * totale), SUM(s * imposta), SUM(s * provvigio) FROM (SELECT *, CASE WHEN"
            " tipo = 'N' THEN -1.0 ELSE 1.0 END AS s FROM vendite WHERE numage = ? AND mydata BETWEEN ? AND "
            "?)",
            {g_agente, anno + QStringLiteral("0101"), anno + QStringLiteral("1231")}, [](sqlite3_stmt *q) {
                g_sqlProvvigioni = {sqlite3_column_int(q, 0), sqlite3_column_double(q, 1),
                                    sqlite3_column_double(q, 2), sqlite3_column_double(q, 3)};
            });
    }
}

// The customer with the most lines outside the counter sales and the article sold on most lines
// in the year.
void chooseSubjects()
{
    query("SELECT numcli FROM righe WHERE tab <> 'D' GROUP BY numcli ORDER BY COUNT(*) DESC LIMIT 1", {},
          [](sqlite3_stmt *q) { g_cliente = sqlite3_column_int(q, 0); });
    query("SELECT CAST(codice AS INTEGER) FROM righe WHERE substr(mydata, 1, 4) = ? AND codice IS NOT NULL"
          " GROUP BY codice ORDER BY COUNT(*) DESC LIMIT 1",
          {QString::fromLatin1(kAnno)}, [](sqlite3_stmt *q) { g_articolo = sqlite3_column_int(q, 0); });
}

double sec(const char *name)
{
    return bench::recorded(g_seconds, name, NAN);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    db::Database::lookOncePerTurn(); // as the program does from its start
    try {
        g_dati = bench::ensureArchive();
        buildLineCopy();
        g_scratch = bench::scratchCopy(g_dati, QStringLiteral("statistiche"));
        g_dati = g_scratch + QStringLiteral("/DATI");
        check(sqlite3_open_v2(sqlitePath().toUtf8().constData(), &g_sql, SQLITE_OPEN_READWRITE, nullptr),
              g_sql, "open");
        // The headers go into a temporary table of this connection; the file is left as built.
        exec("PRAGMA temp_store = MEMORY;");
        prepareHeaders();
        chooseSubjects();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    db::Database base(g_dati);
    base.open();
    g_db = &base;
    std::printf("Busiest customer %d, best-selling article of %s %d, agent %d\n", g_cliente, kAnno,
                g_articolo, g_agente);

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("statistics_by_article_ten_years", statisticheTutti);
    add("statistics_sums_ten_years", sommeTutti);
    add("sqlite_group_by_ten_years", sqlTutti);
    add("statistics_one_customer", statisticheCliente);
    add("sqlite_one_customer", sqlCliente);
    add("histogram_year", istogramma);
    add("sqlite_histogram_year", sqlIstogramma);
    add("article_chart_year", grafico);
    add("article_chart_year_first", graficoPrimo);
    add("sqlite_article_chart_year", sqlGrafico);
    add("commissions_agent_year", provvigioni);
    add("sqlite_commissions_agent_year", sqlProvvigioni);
    bench::MedianRecorder recorder(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    bool agree = true;
    std::printf("\nSummary (same run, medians)\n");
    if (!std::isnan(sec("statistics_by_article_ten_years")) &&
        !std::isnan(sec("sqlite_group_by_ten_years"))) {
        const double all = sec("statistics_by_article_ten_years"), sums = sec("statistics_sums_ten_years"),
                     sql = sec("sqlite_group_by_ten_years");
        const auto [diff, codici] = confronta(g_somme, g_sqlSomme);
        const bool same = diff == 0 && codici > 0;
        agree = agree && same;
        bench::targetLine("statistics by article, ten years",
                          QStringLiteral("%1 (sums %2, TABLE5 the rest)")
                              .arg(bench::milliseconds(all, 1), bench::milliseconds(sums, 1)),
                          "< 1 s", all < 1.0);
        bench::targetLine("  sums vs SQLite GROUP BY",
                          QStringLiteral("SQLite %1: %2x faster (%3 articles, diff %4)")
                              .arg(bench::milliseconds(sql, 1))
                              .arg(sql / sums, 0, 'f', 1)
                              .arg(codici)
                              .arg(diff, 0, 'g', 3),
                          ">= 5x", same && sql / sums >= 5);
        std::printf("  %-40s %.1fx SQLite\n", "  (whole statistics incl. TABLE5)", sql / all);
    }
    if (!std::isnan(sec("statistics_one_customer")) && !std::isnan(sec("sqlite_one_customer"))) {
        const double ours = sec("statistics_one_customer"), sql = sec("sqlite_one_customer");
        const auto [diff, codici] = confronta(g_sommeCliente, g_sqlSommeCliente);
        const bool same = diff == 0 && codici > 0;
        agree = agree && same;
        bench::targetLine("statistics of one customer",
                          QStringLiteral("%1 (SQLite by index %2; %3 articles, diff %4)")
                              .arg(bench::milliseconds(ours, 1), bench::milliseconds(sql, 2))
                              .arg(codici)
                              .arg(diff, 0, 'g', 3),
                          "< 100 ms", same && ours < 0.100);
    }
    if (!std::isnan(sec("histogram_year")) && !std::isnan(sec("sqlite_histogram_year"))) {
        const double ours = sec("histogram_year"), sql = sec("sqlite_histogram_year");
        bool same = g_istogramma.valori.size() == 12 && g_istogramma.totale != 0;
        for (size_t m = 0; same && m < 12; ++m)
            same = close(g_istogramma.valori[m], g_sqlIstogramma[m]);
        agree = agree && same;
        bench::targetLine("histogram of a year (invoiced)",
                          QStringLiteral("%1 (SQLite %2; total %3 %4)")
                              .arg(bench::milliseconds(ours, 2), bench::milliseconds(sql, 2))
                              .arg(g_istogramma.totale, 0, 'f', 2)
                              .arg(same ? "same" : "DIFFERS"),
                          "< 100 ms", same && ours < 0.100);
    }
    if (!std::isnan(sec("article_chart_year")) && !std::isnan(sec("sqlite_article_chart_year"))) {
        const double ours = sec("article_chart_year"), sql = sec("sqlite_article_chart_year");
        const bool same = g_grafico.valori == g_sqlGrafico && g_grafico.totale != 0;
        agree = agree && same;
        bench::targetLine("article chart of a year",
                          QStringLiteral("%1 (SQLite by index %2; total %3 %4)")
                              .arg(bench::milliseconds(ours, 2), bench::milliseconds(sql, 2))
                              .arg(g_grafico.totale)
                              .arg(same ? "same" : "DIFFERS"),
                          "< 50 ms", same && ours < 0.050);
    }
    if (!std::isnan(sec("article_chart_year_first")) && !std::isnan(sec("sqlite_article_chart_year"))) {
        const double ours = sec("article_chart_year_first");
        const bool same = g_graficoPrimo.valori == g_sqlGrafico && g_graficoPrimo.totale != 0;
        agree = agree && same;
        bench::targetLine("  the first of a session (files read through)",
                          QStringLiteral("%1 (total %2 %3)")
                              .arg(bench::milliseconds(ours, 2))
                              .arg(g_graficoPrimo.totale)
                              .arg(same ? "same" : "DIFFERS"),
                          "< 50 ms", same && ours < 0.050);
    }
    if (!std::isnan(sec("commissions_agent_year")) && !std::isnan(sec("sqlite_commissions_agent_year"))) {
        const double ours = sec("commissions_agent_year"), sql = sec("sqlite_commissions_agent_year");
        const bool same = int(g_documentiAgente) == g_sqlProvvigioni.documenti && g_documentiAgente > 0 &&
                          close(g_provvigioni.totale, g_sqlProvvigioni.totale) &&
                          close(g_provvigioni.imposta, g_sqlProvvigioni.imposta) &&
                          close(g_provvigioni.provvigioni, g_sqlProvvigioni.provvigioni);
        agree = agree && same;
        bench::targetLine("commissions of the busiest agent, a year",
                          QStringLiteral("%1 (SQLite by index %2; %3 documents %4)")
                              .arg(bench::milliseconds(ours, 2), bench::milliseconds(sql, 2))
                              .arg(g_documentiAgente)
                              .arg(same ? "same" : "DIFFERS"),
                          "< 200 ms", same && ours < 0.200);
    }
    if (!agree)
        std::printf("A yardstick computed something else: see the lines above.\n");
    g_db = nullptr;
    base.close();
    sqlite3_close(g_sql);
    QDir(g_scratch).removeRecursively();
    return agree ? 0 : 1;
}
