// bench_primanota: the cash journal, the VAT schedule and the register of issued invoices over the
// ten-year archive, each against a yardstick run in the same process whose answer is checked:
//   cash journal of a year built into PRIMANOT                 < 300 ms, >= 50x python3-dbfread
//     yardstick: /usr/bin/python3 with python3-dbfread reading the same tables and writing the same
//     rows (timed inside Python, run three times, median); every row must agree
//   VAT schedule of a year (CalcoloAnnuale into SCADIVAA)       < 200 ms
//     yardstick: SQLite summing the same headers by month; every month must agree
//   register of a year's issued invoices printed to a PDF file < 3 s
//     yardstick: the same texts drawn straight onto a QPdfWriter, the same pages; the register's
//     documents and total must equal SQLite's over the same headers
// The cases run on a scratch copy of the archive (the journal and the schedule rewrite their
// tables).
#include "platform/Schermi.h"
#include "pdf.h"
#include "report.h"

#include "generator.h"
#include "program.h"
#include "sqlite.h"

#include "db/Dbf.h"
#include "db/Table.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/Canvas.h"
#include "platform/PainterCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "reports/iva/CalcoloIva.h"
#include "reports/iva/RegistriIva.h"
#include "reports/primanota/CostruisciPrimaNota.h"

#include <QApplication>
#include <QDir>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

namespace {

// Seconds by case name, filled by the MedianRecorder in main and read back through sec(); a case
// that was not run has no entry here.
std::map<std::string, double> g_seconds;
QString g_scratch, g_dati;
db::Database *g_db = nullptr;
sqlite3 *g_sql = nullptr;

// These three move together: kDa and kAl are the first and last day of kAnno, and
// pythonPrimaNota() builds its key bounds from kAnno alone (20230101 and 20231231). Changing the
// dates without the year would make the journal and its yardstick cover different periods.
const QString kAnno = QStringLiteral("2023");
const QString kDa = QStringLiteral("01/01/2023"), kAl = QStringLiteral("31/12/2023");
// The SQLite count in main repeats this date as the literal key 20240101, so a change here has to
// be made there too.
const QString kRegistroDal = QStringLiteral("01/01/2024"); // the archive's last year, to its newest invoice

constexpr auto check = &bench::sqliteCheck;

void exec(const char *sql)
{
    bench::sqliteRun(g_sql, sql);
}

// Every parameter here is text.
template <class F> void query(const char *sql, const std::vector<QVariant> &args, F &&row)
{
    bench::sqliteQuery(g_sql, sql, args, row);
}

// The header columns the schedule and the register read, of the four header tables, in memory.
void copyHeaders()
{
    // Two statements in one text: the table, then the BEGIN that the COMMIT at the end of
    // copyHeaders() closes. All the inserts share that one transaction instead of paying for one
    // each.
    exec("CREATE TABLE testate(tab TEXT, mydata TEXT, tipo TEXT, imponibile REAL, imposta REAL, totale REAL);"
         "BEGIN;");
    sqlite3_stmt *ins = nullptr;
    // Prepared once and reused for each record of the four tables, so the SQL is parsed a single
    // time.
    check(sqlite3_prepare_v2(g_sql, "INSERT INTO testate VALUES (?, ?, ?, ?, ?, ?)", -1, &ins, nullptr),
          g_sql, "prepare");
    for (const char *tab : {"VENDITE", "BANCO", "RICEVUTE", "ACQUISTI"}) {
        auto f =
            db::DbfFile::open(g_dati + QLatin1Char('/') + QLatin1String(tab) + QStringLiteral(".DBF"), true);
        // A missing column comes back as nullptr, but only TIPO is tested for it below. MYDATA and
        // the three amounts are dereferenced directly, so each of the four tables must have them.
        const auto col = [&](const char *n) -> const db::FieldDef * {
            const int i = f->fieldIndex(QLatin1String(n));
            return i < 0 ? nullptr : &f->fields()[size_t(i)];
        };
        const db::FieldDef *mydata = col("MYDATA"), *tipo = col("TIPO"), *imponibile = col("IMPONIBILE"),
                           *imposta = col("IMPOSTA"), *totale = col("TOTALE");
        for (uint32_t r = 0; r < f->recordCount(); ++r) {
            // A deleted DBF record stays in the file with a mark on it; counting it would make
            // SQLite's sums differ from a reading of the live rows.
            if (f->isDeleted(r))
                continue;
            const char *rec = f->record(r);
            // The table name is a literal that outlives the statement, so SQLite may keep the
            // pointer (SQLITE_STATIC). The key and type below live in byte arrays that die at the
            // end of each pass, so SQLite has to copy them (SQLITE_TRANSIENT).
            sqlite3_bind_text(ins, 1, tab, -1, SQLITE_STATIC);
            const QByteArray k = db::cell::text(rec, *mydata).toLatin1();
            sqlite3_bind_text(ins, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            // A table without TIPO is stored with an empty type. The sign rule in sqlScadenzario()
            // tests the type for VENDITE and ACQUISTI, so for the other two tables it changes no
            // sum.
            const QByteArray t = tipo ? db::cell::text(rec, *tipo).toLatin1() : QByteArray();
            sqlite3_bind_text(ins, 3, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, db::cell::number(rec, *imponibile));
            sqlite3_bind_double(ins, 5, db::cell::number(rec, *imposta));
            sqlite3_bind_double(ins, 6, db::cell::number(rec, *totale));
            check(sqlite3_step(ins), g_sql, "insert");
            // A stepped statement must be reset before its parameters can be bound again; without
            // this the binds for the next record would fail.
            sqlite3_reset(ins);
        }
    }
    sqlite3_finalize(ins);
    exec("COMMIT;");
}

// ---- the cash journal and its python3-dbfread yardstick

EsitoPrimaNota g_esito;

// Each iteration builds the whole journal again, so what main compares with Python is the outcome
// of the last one: g_esito for success, and the rows righePrimaNota() reads from PRIMANOT.
void primaNota(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_esito = BuildPrimaNota(*g_db, kDa, kAl, false);
    }
}

// The journal's rows in the order of its MYDATA tag, one line each: key, date, description, the
// eight amounts (empty when blank).
QStringList righePrimaNota()
{
    // The line format is a contract with the Python script and confrontaRighe(): eleven fields
    // parted by tabs, three texts and then eight amounts. Adding or moving a column means changing
    // all three places.
    QStringList out;
    db::Table t(g_db, QStringLiteral("PRIMANOT"), QStringLiteral("MYDATA"));
    t.setReadOnly(true);
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        QStringList c = {t["MYDATA"].asString(), t["DATA"].asString(), t["DESCRIZION"].asString()};
        // The order matches the script's index conto * 2 + verso, with verso 0 for money in and 1
        // for money out: BANK1U is 1 * 2 + 1 = 3, the fourth name. A blank amount stays an empty
        // field, distinct from 0.00000, because the script also tells None from zero.
        for (const char *n : {"BANK0E", "BANK0U", "BANK1E", "BANK1U", "BANK2E", "BANK2U", "BANK3E", "BANK3U"})
            c << (t[n].isNull() ? QString() : QString::number(t[n].asFloat(), 'f', 5));
        out << c.join(QLatin1Char('\t'));
    }
    return out;
}

// The journal as the cash-journal build describes it, written independently in Python.
const char *const kPython = R"PY(
import sys, time, datetime, dbfread
t0 = time.perf_counter()
dati, da_testo, al_testo, da, al = sys.argv[1:6]
def tab(n):
    return dbfread.DBF(dati + '/' + n + '.DBF', encoding='cp1252', ignore_missing_memofile=True)
def s(v):
    if isinstance(v, datetime.date):
        return '%02d/%02d/%04d' % (v.day, v.month, v.year)
    return v if v else ''
def f(v):
    return float(v) if v else 0.0
def chiave(testo):
    p = testo.split('/')
    if len(p) != 3 or not all(x.strip().isdigit() for x in p):
        return '10000000'
    try:
        d = datetime.date(int(p[2]), int(p[1]), int(p[0]))
    except ValueError:
        return '10000000'
    return '%04d%02d%02d' % (d.year, d.month, d.day)
def numero(v):
    v = f(v)
    return str(int(v)) if v == int(v) else repr(v)
rip = [[0.0, 0.0] for _ in range(4)]
per = [[0.0, 0.0] for _ in range(4)]
rows = []
def mov(data, k, imp, conto, verso, descr):
    if k < da:
        rip[conto][verso] += imp
        return
    if k > al:
        return
    am = [None] * 8
    am[conto * 2 + verso] = imp
    rows.append((k, data, descr, am))
    per[conto][verso] += imp
anno0 = int(da[:4])
def giorni(nome, testo):
    acc = {}
    for r in tab(nome):
        k = s(r['MYDATA']); c = 1 if r['ISBANCA'] else 0; tot = f(r['TOTALE'])
        if k < da:
            rip[c][0] += tot
            continue
        if k > al or len(k) != 8 or not k.isdigit():
            continue
        y, m, g = int(k[:4]) - anno0, int(k[4:6]), int(k[6:8])
        if not (0 <= y <= 3 and 1 <= m <= 12 and 1 <= g <= 31):
            continue
        acc[(c, y, m, g)] = acc.get((c, y, m, g), 0.0) + tot
    for y in range(4):
        for m in range(1, 13):
            for g in range(1, 32):
                ca, ba = acc.get((0, y, m, g), 0.0), acc.get((1, y, m, g), 0.0)
                if ca == 0 and ba == 0:
                    continue
                am = [None] * 8
                if ca != 0:
                    am[0] = ca
                if ba != 0:
                    am[2] = ba
                rows.append(('%04d%02d%02d' % (anno0 + y, m, g), '%02d/%02d/%d' % (g, m, anno0 + y), testo, am))
                per[0][0] += ca
                per[1][0] += ba
def rate(vendite):
    inverso = 'N' if vendite else 'R'
    for r in tab('VENDITE' if vendite else 'ACQUISTI'):
        storno = s(r['TIPO']) == inverso
        verso = 0 if vendite != storno else 1
        conto = 1 if r['ISBANCA'] else 0
        n = 1 + sum(1 for k in (2, 3, 4) if r['LRATA%d' % k])
        fatt = numero(r['NUMFAT'])
        cp = ' (' + s(r['CLIENTE' if vendite else 'FORNITORE']) + ')'
        for k in range(1, 5):
            if k > 1 and not r['LRATA%d' % k]:
                continue
            if not r['SRATA%d' % k]:
                continue
            data = s(r['DRATA%d' % k])
            if storno and k == 1:
                d = ("Nota d'Accredito N° " + fatt + s(r['SUFFISSO']) + cp) if vendite else ('Reso Merce N° ' + fatt + cp)
                mov(data, chiave(data), f(r['PRATA1']), conto, verso, d)
                continue
            if not data:
                continue
            rif = ('] rel. Fatt. N° ' + fatt + s(r['SUFFISSO'])) if vendite else ('] rel. Fattura N° ' + s(r['NUMERO']))
            mov(data, chiave(data), f(r['PRATA%d' % k]), conto, verso,
                s(r['PAGAMENTO']) + ' [' + str(k) + '/' + str(n) + rif + cp)
def acconti(clienti):
    for r in tab('ACCONTI'):
        if bool(r['ISCLIENTE']) != clienti or f(r['ACCONTO']) == 0:
            continue
        mov(s(r['DATA']), s(r['MYDATA']), f(r['ACCONTO']), 1 if r['ISBANCA'] else 0, 0 if clienti else 1,
            s(r['COMMENTO']) + ' (' + s(r['CLIENTE']) + ')')
giorni('BANCO', 'Incasso con Vendite al Banco')
giorni('RICEVUTE', 'Incasso con Ricevute Fiscali')
rate(True)
acconti(True)
rate(False)
acconti(False)
for c in range(4):
    for r in tab('BANK%d' % c):
        k = s(r['MYDATA']); e = f(r['IMPORTOI']); u = f(r['IMPORTOU'])
        if k < da:
            rip[c][0] += e
            rip[c][1] += u
            continue
        if k > al:
            continue
        am = [None] * 8
        if e != 0:
            am[2 * c] = e
        if u != 0:
            am[2 * c + 1] = u
        rows.append((k, s(r['DATA']), s(r['DESCRIZION']), am))
        per[c][0] += e
        per[c][1] += u
rows.sort(key=lambda r: r[0])
rows.insert(0, ('10000000', '', 'PARZIALI PRIMA DEL ' + da_testo, [x for c in rip for x in c]))
rows.append(('30000000', '', 'PARZIALI DAL ' + da_testo + ' AL ' + al_testo, [x for c in per for x in c]))
elapsed = time.perf_counter() - t0
out = [repr(elapsed)]
for k, data, descr, am in rows:
    out.append('\t'.join([k, data, descr[:70].rstrip(' ')] + ['' if a is None else '%.5f' % a for a in am]))
sys.stdout.buffer.write(('\n'.join(out) + '\n').encode('utf-8'))
)PY";

// The outcome of one yardstick run. NAN seconds mean that the script gave no usable time, and
// righe is then empty.
struct Python {
    double seconds = NAN;
    QStringList righe;
};

// Runs the script once and splits its output into the time on the first line and the journal rows
// after it. The clock starts after the imports and stops before the rows are formatted, so
// interpreter start, module loading and output are not charged to Python.
Python pythonPrimaNota()
{
    Python py;
    QProcess p;
    // The arguments follow the script's sys.argv[1:6]: folder, the two dates as text for the
    // descriptions of the partial rows, then the same dates as yyyymmdd keys for the comparisons.
    // With -c, argv[0] is "-c" itself, so the folder lands at index 1.
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(kPython), g_dati, kDa, kAl,
             kAnno + QStringLiteral("0101"), kAnno + QStringLiteral("1231")});
    // -1 waits without a time limit, since reading the archive in Python can outlast the default
    // of 30 seconds.
    p.waitForFinished(-1);
    // Skipping empty parts drops the piece after the final newline. No row is lost by it, because
    // even a row of blank fields still holds its tabs.
    const QStringList out =
        QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool ok = false;
    if (!out.isEmpty())
        py.seconds = out.first().toDouble(&ok);
    // Covers a Python that did not start, a missing dbfread and an exception in the script alike:
    // in each case the first line is absent or is not a number. What Python wrote to its error
    // output is shown as the reason.
    if (!ok) {
        std::printf("python3-dbfread failed: %s\n", p.readAllStandardError().constData());
        py.seconds = NAN;
        return py;
    }
    py.righe = out.mid(1);
    return py;
}

// Rows agree when keys, dates and descriptions are equal and the amounts equal to the column's
// five decimals (blank where the other is blank). Returns the first difference, empty when none.
QString confrontaRighe(const QStringList &nostre, const QStringList &loro)
{
    // Checked first so that the loop can index both lists with one counter.
    if (nostre.size() != loro.size())
        return QStringLiteral("%1 rows against %2").arg(nostre.size()).arg(loro.size());
    for (qsizetype i = 0; i < nostre.size(); ++i) {
        const QStringList a = nostre[i].split(QLatin1Char('\t')), b = loro[i].split(QLatin1Char('\t'));
        // 11 is the three texts plus the eight amounts. When either row splits differently, same
        // starts false, the inner loop does not run, and no field is read past the end.
        bool same = a.size() == 11 && b.size() == 11;
        // The first three fields compare as text, the rest as numbers. An empty amount matches
        // only another empty one. The tolerance of 1e-4 lets through two sides that round the last
        // printed decimal differently: 12.34000 and 12.34001 agree, 12.34000 and 12.35000 do not.
        for (int c = 0; same && c < 11; ++c)
            same = c < 3 ? a[c] == b[c]
                         : (a[c].isEmpty() == b[c].isEmpty() &&
                            (a[c].isEmpty() || std::fabs(a[c].toDouble() - b[c].toDouble()) < 1e-4));
        if (!same)
            return QStringLiteral("row %1: ours [%2] python [%3]").arg(i).arg(nostre[i], loro[i]);
    }
    return {};
}

// ---- the VAT schedule and its SQLite yardstick

void scadenzario(benchmark::State &state)
{
    // The schedule is written to SCADIVAA on every pass, and confrontaScadenzario() later reads
    // what the last pass left there.
    for (auto _ : state) {
        bench::ownersTurn(state);
        CalcoloAnnuale(*g_db, kAnno);
    }
}

// Taxable amounts and VAT by month, V for sales and A for purchases. The month is the index, 1 to
// 12, and element 0 stays unused. They are empty until sqlScadenzario() has run.
std::vector<double> g_sqlV, g_sqlA, g_sqlIvaV, g_sqlIvaA;

// Sums the year's headers by month and side. The month comes from the key, so 20230315 gives "03"
// and then 3. A VENDITE row of type N or an ACQUISTI row of type R counts as negative: an invoice
// of 100 and a type N row of 30 in the same month give 70. BANCO and RICEVUTE fall on the sales
// side because only ACQUISTI sets the second column.
void sqlScadenzario(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        // Cleared on each pass because GROUP BY returns no row for a month without headers; such a
        // month has to read as 0.
        g_sqlV.assign(13, 0);
        g_sqlA.assign(13, 0);
        g_sqlIvaV.assign(13, 0);
        g_sqlIvaA.assign(13, 0);
        query(
            "SELECT CAST(substr(mydata, 5, 2) AS INTEGER), tab = 'ACQUISTI', SUM(s * imponibile), SUM(s * "
            "imposta)"
            " FROM (SELECT *, CASE WHEN (tab = 'VENDITE' AND tipo = 'N') OR (tab = 'ACQUISTI' AND tipo = 'R')"
            " THEN -1.0 ELSE 1.0 END AS s FROM testate WHERE substr(mydata, 1, 4) = ?) GROUP BY 1, 2",
            {kAnno}, [](sqlite3_stmt *q) {
                const int m = sqlite3_column_int(q, 0);
                // Text that is not a number casts to 0, so a malformed key ends up here instead of
                // being used as an index.
                if (m < 1 || m > 12)
                    return;
                const bool acq = sqlite3_column_int(q, 1) != 0;
                (acq ? g_sqlA : g_sqlV)[size_t(m)] = sqlite3_column_double(q, 2);
                (acq ? g_sqlIvaA : g_sqlIvaV)[size_t(m)] = sqlite3_column_double(q, 3);
            });
    }
}

// The schedule's months against SQLite's: taxable amounts of sales and purchases and the month's
// VAT difference. Returns the first difference, empty when none.
QString confrontaScadenzario(int &mesi)
{
    // Needs sqlScadenzario() to have run, since the vectors are indexed without a size check; main
    // calls this only when both cases have a time. The rows carry no month that is read here: the
    // NUM tag's order is taken as January to December.
    db::Table t(g_db, QStringLiteral("SCADIVAA"), QStringLiteral("NUM"));
    t.setReadOnly(true);
    t.open();
    mesi = 0;
    int m = 1;
    for (t.first(); !t.eof() && m <= 12; t.next(), ++m) {
        const double v = t["IMPONIB_V"].asFloat(), a = t["IMPONIB_A"].asFloat(), p = t["IMPOSTA_P"].asFloat();
        // The month's VAT is sales less purchases: 220 on sales and 150 on purchases give 70, and
        // a month with more purchases is negative.
        const double pv = g_sqlIvaV[size_t(m)] - g_sqlIvaA[size_t(m)];
        if (std::fabs(v - g_sqlV[size_t(m)]) > 1e-4 || std::fabs(a - g_sqlA[size_t(m)]) > 1e-4 ||
            std::fabs(p - pv) > 1e-4)
            return QStringLiteral("month %1: ours %2 / %3 / %4, SQLite %5 / %6 / %7")
                .arg(m)
                .arg(v, 0, 'f', 2)
                .arg(a, 0, 'f', 2)
                .arg(p, 0, 'f', 2)
                .arg(g_sqlV[size_t(m)], 0, 'f', 2)
                .arg(g_sqlA[size_t(m)], 0, 'f', 2)
                .arg(pv, 0, 'f', 2);
        // Counts months with sales. main asks for at least one, so an empty schedule that agrees
        // with empty sums does not pass as a match.
        mesi += v != 0;
    }
    // m ends at 13 only after twelve rows were compared; a table of eleven rows leaves it at 12
    // and is reported as 11 months.
    return m == 13 ? QString() : QStringLiteral("SCADIVAA holds %1 months").arg(m - 1);
}

// ---- the register of issued invoices to PDF

OpzioniRegistro opzioniRegistro()
{
    // Used both for the untimed recording in main and for the timed print, so that the yardstick
    // draws the texts of the same register.
    OpzioniRegistro o;
    o.registro = RegistroIva::Fatture;
    o.dal = kRegistroDal;
    return o;
}

// Results that outlive the timed functions: main fills g_testi and g_pagine before the cases run,
// the two register cases fill the others, and the summary compares them.
QString g_pdf, g_yardstickPdf;
int g_pagine = 0, g_pagineYardstick = 0;
size_t g_documenti = 0;
double g_totaleRegistro = 0;
std::vector<plat::RecordedPage> g_testi;

// Times the whole path of a print: reading the register from the tables, laying it out and writing
// the PDF. Each pass writes to the same path, and the file left at the end is the one whose pages
// pdfinfo counts.
void registroPdf(benchmark::State &state)
{
    const OpzioniRegistro o = opzioniRegistro();
    for (auto _ : state) {
        bench::ownersTurn(state);
        const Registro r = LeggiRegistroIva(*g_db, o);
        plat::PrintJob job(plat::PrintDestination::pdf(g_pdf), QStringLiteral("Registro IVA"));
        if (!job.run(1, [&](plat::Canvas &c) {
                DisegnaRegistroIva(c, r, o, QStringLiteral("Ferramenta Rossi"),
                                   QStringLiteral("di Mario Rossi"));
            }))
            state.SkipWithError(qPrintable(job.errorText()));
        // Kept to be checked against SQLite's count and sum over the same headers.
        g_documenti = r.righe.size();
        g_totaleRegistro = r.totale;
    }
}

// Draws texts that were recorded beforehand, so it measures the PDF writer alone, with no table
// reading and no layout.
void registroYardstick(benchmark::State &state)
{
    for (auto _ : state) {
        bench::ownersTurn(state);
        g_pagineYardstick = bench::textsToPdf(g_testi, g_yardstickPdf);
    }
}

using bench::pdfPages;

// NAN stands for a case without a recorded time, for example one left out by a benchmark filter;
// the summary tests for it and skips that section.
double sec(const char *name)
{
    return bench::recorded(g_seconds, name, NAN);
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the application object, because Qt chooses its platform plugin while that
    // object is constructed. With offscreen the bench runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    db::Database::lookOncePerTurn(); // as the program does from its start
    g_scratch = bench::scratchArchive(QStringLiteral("primanota"));
    if (g_scratch.isEmpty())
        return 1;
    g_dati = g_scratch + QStringLiteral("/DATI");
    Carattere = QStringLiteral("Arial");
    db::Database base(g_dati);
    base.open();
    g_db = &base;
    try {
        check(sqlite3_open(":memory:", &g_sql), g_sql, "open");
        // Done once and before any case, so the SQLite times cover the query alone and not the
        // loading of the headers.
        copyHeaders();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    const QString out = g_scratch + QStringLiteral("/archivio/");
    QDir().mkpath(out);
    g_pdf = out + QStringLiteral("registro.pdf");
    g_yardstickPdf = out + QStringLiteral("registro-yardstick.pdf");
    {
        // An untimed drawing of the register onto a recorder. It has to come before the
        // benchmarks, since registroYardstick() draws these texts and the summary checks both PDFs
        // against this page count.
        plat::RecordingCanvas r;
        DisegnaRegistroIva(r, LeggiRegistroIva(base, opzioniRegistro()), opzioniRegistro(),
                           QStringLiteral("Ferramenta Rossi"), QStringLiteral("di Mario Rossi"));
        g_testi = r.pages();
        g_pagine = int(g_testi.size());
    }

    benchmark::Initialize(&argc, argv);
    const auto add = bench::addMedianCase;
    add("cash_journal_year", primaNota);
    add("vat_schedule_year", scadenzario);
    add("sqlite_vat_schedule_year", sqlScadenzario);
    add("register_issued_invoices_year_pdf", registroPdf);
    add("yardstick_register_texts_pdf", registroYardstick);
    bench::MedianRecorder recorder(g_seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    // Tracks whether the answers match, not whether the targets are met: a slow but correct run
    // still exits with 0. A section skipped for lack of a time leaves it true.
    bool agree = true;
    std::printf("\nSummary (same run, medians)\n");
    if (!std::isnan(sec("cash_journal_year"))) {
        const double ours = sec("cash_journal_year");
        const QStringList nostre = righePrimaNota();
        // Three runs, of which the middle one after sorting counts: 16.2, 15.8 and 17.0 seconds
        // give 16.2. Only the first run's rows are compared, as the runs read the same tables with
        // the same arguments.
        std::vector<double> runs;
        QString diff;
        for (int i = 0; i < 3; ++i) {
            const Python py = pythonPrimaNota();
            runs.push_back(py.seconds);
            if (i == 0)
                diff = std::isnan(py.seconds) ? QStringLiteral("python failed")
                                              : confrontaRighe(nostre, py.righe);
        }
        std::sort(runs.begin(), runs.end());
        const double py = runs[1];
        // The script writes its two PARZIALI rows even for a period without movements, so more
        // than two rows are needed to show that something was really compared.
        const bool same = diff.isEmpty() && nostre.size() > 2;
        agree = agree && same;
        bench::targetLine("cash journal of a year",
                          bench::milliseconds(ours, 1) + QStringLiteral(" (%1 rows)").arg(nostre.size()),
                          "< 300 ms", g_esito.costruita && ours < 0.300);
        // The ratio counts only when the rows agree. With the journal at 0.2 s and Python at 12 s
        // it is 60x, which meets the target.
        bench::targetLine("  vs python3-dbfread, same rows",
                          QStringLiteral("%1 s: %2x faster%3")
                              .arg(py, 0, 'f', 2)
                              .arg(py / ours, 0, 'f', 0)
                              .arg(same ? QString() : QStringLiteral(" (DIFFERS)")),
                          ">= 50x", same && py / ours >= 50);
        if (!diff.isEmpty())
            std::printf("  %s\n", qPrintable(diff));
    }
    if (!std::isnan(sec("vat_schedule_year")) && !std::isnan(sec("sqlite_vat_schedule_year"))) {
        const double ours = sec("vat_schedule_year"), sql = sec("sqlite_vat_schedule_year");
        int mesi = 0;
        const QString diff = confrontaScadenzario(mesi);
        const bool same = diff.isEmpty() && mesi > 0;
        agree = agree && same;
        bench::targetLine("VAT schedule of a year",
                          QStringLiteral("%1 (SQLite %2; %3 months %4)")
                              .arg(bench::milliseconds(ours, 1), bench::milliseconds(sql, 1))
                              .arg(mesi)
                              .arg(same ? "same" : "DIFFER"),
                          "< 200 ms", same && ours < 0.200);
        if (!diff.isEmpty())
            std::printf("  %s\n", qPrintable(diff));
    }
    if (!std::isnan(sec("register_issued_invoices_year_pdf")) &&
        !std::isnan(sec("yardstick_register_texts_pdf"))) {
        const double ours = sec("register_issued_invoices_year_pdf"), y = sec("yardstick_register_texts_pdf");
        int documenti = 0;
        double totale = 0;
        // Keys are yyyymmdd, so comparing them as text also orders them by date. Rows of type N
        // are left out of both the count and the sum.
        query(
            "SELECT COUNT(*), SUM(totale) FROM testate WHERE tab = 'VENDITE' AND mydata >= ? AND tipo <> 'N'",
            {QStringLiteral("20240101")}, [&](sqlite3_stmt *q) {
                documenti = sqlite3_column_int(q, 0);
                totale = sqlite3_column_double(q, 1);
            });
        const int inFile = pdfPages(g_pdf);
        // The total's tolerance is relative above 1 and absolute below it: 20 on a total of
        // 200,000, but 0.0001 on 0.5. Three page counts must coincide: the recorded drawing, the
        // yardstick and the file itself. pdfPages() gives -1 when pdfinfo cannot tell, which fails
        // the check.
        const bool same = int(g_documenti) == documenti && documenti > 0 &&
                          std::fabs(g_totaleRegistro - totale) < 1e-4 * std::max(1.0, std::fabs(totale)) &&
                          g_pagine > 0 && g_pagine == g_pagineYardstick && inFile == g_pagine;
        agree = agree && same;
        bench::targetLine(
            "register of a year's invoices to PDF",
            QStringLiteral("%1 s (texts alone %2 s; %3 documents, SQLite %4; pages %5 / %6, file %7)")
                .arg(ours, 0, 'f', 2)
                .arg(y, 0, 'f', 2)
                .arg(g_documenti)
                .arg(documenti)
                .arg(g_pagine)
                .arg(g_pagineYardstick)
                .arg(inFile),
            "< 3 s", same && ours < 3.0);
    }
    if (!agree)
        std::printf("A yardstick computed something else: see the lines above.\n");
    // The global points at the local base, so it is cleared before that closes. The scratch folder
    // goes last, once the database on it has been closed.
    g_db = nullptr;
    base.close();
    sqlite3_close(g_sql);
    QDir(g_scratch).removeRecursively();
    return agree ? 0 : 1;
}
