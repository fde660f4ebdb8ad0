// The sales statistics by article and by customer, and the sales by category, against an
// independent reading of the same files with python3-dbfread.

#include "reports/statistiche/Statistiche.h"
#include "StatisticheFixture.h"
#include "platform/Clock.h"
#include "reports/statistiche/vendxcat.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <iterator>

#include <sys/stat.h>

namespace {

// What the statistics must hold, computed from the line tables by their own rules.
const QString ScriptStatistiche = QString::fromLatin1(PythonApri) + QStringLiteral(R"(
import sys, json, re, datetime
cartella, codice, da, a, prev = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5] == '1'
def chiave(t):
    m = re.fullmatch(r'\s*(\d{1,2})/(\d{1,2})/(\d{4})\s*', t or '')
    if not m:
        return '10000000'
    try:
        return datetime.date(int(m[3]), int(m[2]), int(m[1])).strftime('%Y%m%d')
    except ValueError:
        return '10000000'
def cliente(t):
    try:
        return int((t or '').strip())
    except ValueError:
        return 10000
somme = {}
tabelle = (['ARCART_D'] if codice == 0 else []) + ['ARCART_V', 'ARCART_B'] + (['ARCART_P'] if prev else []) + ['ARCART_F']
for t in tabelle:
    for r in apri(cartella, t):
        k = chiave(r['DATAREG'])
        if not (da <= k <= a):
            continue
        if t != 'ARCART_D' and codice != 0 and cliente(r['NUMCLI']) != codice:
            continue
        n = r['CODICE']
        if n is None or n < 0 or n >= 30000:
            continue
        q = r['QUANTITA'] or 0
        v = r['IMPORTO'] or 0
        u = v - q * (r['PREZZOACQ'] or 0)
        s = -1 if t == 'ARCART_V' and r['TIPO'] == 'N' else 1
        e = somme.setdefault(int(n), [0.0, 0.0, 0.0])
        e[0] += s * q
        e[1] += s * v
        e[2] += s * u
atteso = []
for r in sorted(apri(cartella, 'ARTICOLI'), key=lambda r: r['DESCRIZION'].encode('cp1252')):
    n = int(r['CODICE'])
    q, v, u = somme.get(n, [0.0, 0.0, 0.0])
    if q != 0:
        atteso.append([r['BARCODE'], q, v + v * r['IVA'] * 0.01, u, r['NUMCAT'], r['DESCRIZION'], r['NUMFOR']])
scritto = [[r['BARCODE'], r['QUANTITA'], r['INCASSO'], r['UTILE'], r['NUMCAT']] for r in apri(cartella, 'TABLE5')]
print(json.dumps({'atteso': atteso, 'scritto': scritto}))
)");

// Splits each TABLE5 takings figure, which includes tax, back into net and tax: 122 at an IVA of
// 22 gives 122 / 1.22 = 100 net and 22 tax. A blank category is summed under 0, while a fractional
// one or one outside 0..29999 is skipped. The totals are keyed by text, so the test looks them up
// with QString::number.
const QString ScriptCategorie = QString::fromLatin1(PythonApri) + QStringLiteral(R"(
import sys, json
somme = {}
for r in apri(sys.argv[1], 'TABLE5'):
    c = r['NUMCAT'] or 0
    if c != int(c) or not 0 <= c <= 29999:
        continue
    t = r['INCASSO']
    imponibile = t / (1 + r['IVA'] * 0.01)
    e = somme.setdefault(str(int(c)), [0.0, 0.0, 0.0])
    e[0] += imponibile
    e[1] += t - imponibile
    e[2] += t
print(json.dumps(somme))
)");

// The bounds are yyyymmdd keys, both included, and the script compares them as text. A `codice` of
// 0 means all customers and is the only value that brings in the ARCART_D lines. A range starting
// at "10000000" also takes in lines whose date cannot be read, since that is the key they get.
struct CasoPeriodo {
    const char *nome;
    int codice;
    const char *da, *a;
    bool preventivi;
};

// Customer 4 must stay reserved for the case without sales, because the test expects an empty
// result exactly when `codice` is 4. Customer 10000 selects the lines whose NUMCLI is not a
// number, as the script gives them that code.
const CasoPeriodo Casi[] = {
    {"ogni data, tutti", 0, "10000000", "30000000", false},
    {"anno, tutti, con i preventivi", 0, "20260101", "20261231", true},
    {"mese fino al 31, cliente 3", 3, "20250301", "20250331", false},
    {"ogni data, cliente 2, preventivi", 2, "10000000", "30000000", true},
    {"cliente illeggibile", 10000, "10000000", "30000000", false},
    {"un giorno", 0, "20250615", "20250615", false},
    {"nessuna riga", 4, "20300101", "20301231", false},
};

} // namespace

class Statistiche : public StatisticheFixture {
  protected:
    // Runs before each test, so every TEST_F below calls archivio() anew and may empty, patch or
    // even recreate tables. The base SetUp has to be called by hand, since this override replaces
    // it.
    void SetUp() override
    {
        StatisticheFixture::SetUp();
        archivio();
    }
};

// Compares the program's TABLE5 with the script's result row by row, by position. The script sorts
// its articles by the cp1252 bytes of the description, so the order of the rows in TABLE5 is
// checked along with their figures.
TEST_F(Statistiche, Table5AgreesWithAnIndependentSumForEveryPeriodAndCustomer)
{
    // Each period as the screen fills it (the articles read while the lines are summed), then
    // through the sums and the table apart.
    for (const CasoPeriodo &c : Casi)
        for (const bool schermo : {true, false}) {
            SCOPED_TRACE(c.nome);
            SCOPED_TRACE(schermo);
            // Both routes must leave the same table, so either one is held against the same
            // independent result.
            if (schermo) {
                CaricaStatistiche(FDB->Database, c.codice, QString::fromLatin1(c.da), QString::fromLatin1(c.a),
                                  c.preventivi);
            } else {
                CaricaTable5(FDB->Database, CalcVendite(FDB->Database, c.codice, QString::fromLatin1(c.da),
                                                        QString::fromLatin1(c.a), c.preventivi));
            }
            // The script reads TABLE5 from disk as well as the line tables, so it can only run
            // after the fill above.
            const QJsonObject r = python(ScriptStatistiche, {QString::number(c.codice), QString::fromLatin1(c.da),
                                                             QString::fromLatin1(c.a), c.preventivi ? "1" : "0"});
            const QJsonArray atteso = r[QStringLiteral("atteso")].toArray();
            const QJsonArray scritto = r[QStringLiteral("scritto")].toArray();
            // This works in both directions: the customer 4 case must be empty, and every other
            // case must have at least one sale, or the loop below would compare nothing and still
            // pass.
            EXPECT_EQ(atteso.isEmpty(), c.codice == 4) << "the case has no sale";
            // Stops the test on a different row count, because the loop indexes both arrays with
            // the same `i`.
            ASSERT_EQ(scritto.size(), atteso.size());
            for (qsizetype i = 0; i < atteso.size(); ++i) {
                const QJsonArray e = atteso[i].toArray(), s = scritto[i].toArray();
                EXPECT_EQ(s[0].toString(), e[0].toString()) << i;
                // Columns 1 to 3 are quantity, takings with tax and profit. They are sums of
                // floating-point products, possibly added in another order or rounded to the
                // column's decimals, hence a tolerance instead of equality.
                for (int k = 1; k <= 3; ++k)
                    EXPECT_NEAR(s[k].toDouble(), e[k].toDouble(), 1e-4) << i << " column " << k;
                EXPECT_EQ(s[4].isNull(), e[4].isNull()) << i;
                EXPECT_EQ(s[4].toDouble(), e[4].toDouble()) << i;
            }
        }
}

// Each hand-made line uses its own article code where possible, so a wrong quantity points to the
// rule that failed. The lines are summed twice, for customer 1 in March 2026 and then for
// everyone, any date and quotes included.
TEST_F(Statistiche, CountsWhatThePeriodAndTheDocumentKindSay)
{
    // A fresh archive of hand-made lines, one rule each.
    for (const char *t : {"ARCART_D", "ARCART_V", "ARCART_B", "ARCART_P", "ARCART_F"}) {
        db::Table x(&FDB->Database, QString::fromLatin1(t));
        x.open();
        x.emptyTable();
    }
    // The purchase price is fixed at 1, so the profit of a line is simply its amount less its
    // quantity.
    auto riga = [&](const char *tabella, int codice, double q, double v, const char *tipo, const char *data,
                    const char *cli) {
        db::Table t(&FDB->Database, QString::fromLatin1(tabella));
        t.open();
        t.append();
        t.fieldByName("CODICE").setFloat(codice);
        t.fieldByName("QUANTITA").setFloat(q);
        t.fieldByName("IMPORTO").setFloat(v);
        t.fieldByName("PREZZOACQ").setFloat(1);
        t.fieldByName("TIPO").setString(QString::fromLatin1(tipo));
        t.fieldByName("DATAREG").setString(QString::fromLatin1(data));
        t.fieldByName("NUMCLI").setString(QString::fromLatin1(cli));
        t.post();
    };
    riga("ARCART_V", 1, 3, 30, "F", "10/03/2026", "1");
    riga("ARCART_V", 1, 3, 30, "N", "11/03/2026", "1"); // fully credited: no row
    riga("ARCART_V", 2, 5, 50, "F", "31/03/2026", "1");
    riga("ARCART_V", 2, 1, 10, "N", "01/04/2026", "1"); // the month after
    riga("ARCART_D", 3, 2, 20, "", "15/03/2026", "");   // counter sale: all customers only
    riga("ARCART_P", 4, 7, 70, "", "15/03/2026", "1");  // quote: with the option only
    riga("ARCART_B", 5, 1, 12, "", "15/03/2026", "1");
    riga("ARCART_F", 5, 1, 12, "", "15/03/2026", "1");
    riga("ARCART_V", 30000, 9, 90, "F", "15/03/2026", "1"); // free text
    riga("ARCART_V", 6, 4, 40, "F", "", "1");               // no date: only for any period

    auto quantita = [](const SommeArticoli &s, int n) { return s.quantita[size_t(n)]; };
    // March for customer 1 without quotes: article 1 nets 3 - 3 = 0, article 2 keeps its 5 because
    // the credit falls on 1 April, and article 5 adds 1 + 1 from two different tables. Articles 3,
    // 4 and 6 are ruled out by customer, by document kind and by date.
    const SommeArticoli marzo =
        CalcVendite(FDB->Database, 1, QStringLiteral("20260301"), QStringLiteral("20260331"), false);
    // Exact comparison is fine here, as small whole numbers are added and subtracted in a double
    // without rounding.
    EXPECT_EQ(quantita(marzo, 1), 0);
    EXPECT_EQ(quantita(marzo, 2), 5);
    EXPECT_EQ(quantita(marzo, 3), 0);
    EXPECT_EQ(quantita(marzo, 4), 0);
    EXPECT_EQ(quantita(marzo, 5), 2);
    EXPECT_EQ(quantita(marzo, 6), 0);
    // Code 30000 lies just past the article range 0..29999, so its line must add nothing, although
    // the array does have an element at that index.
    EXPECT_EQ(marzo.quantita[30000], 0);
    // Amount 50 less 5 pieces at a purchase price of 1 gives 45.
    EXPECT_DOUBLE_EQ(marzo.utile[2], 50 - 5);

    // The widest selection turns each exclusion round: the April credit now counts, so article 2
    // gives 5 - 1 = 4, and the counter sale, the quote and the undated line come in with 2, 7 and
    // 4.
    const SommeArticoli tutti =
        CalcVendite(FDB->Database, 0, QStringLiteral("10000000"), QStringLiteral("30000000"), true);
    EXPECT_EQ(quantita(tutti, 2), 4);
    EXPECT_EQ(quantita(tutti, 3), 2);
    EXPECT_EQ(quantita(tutti, 4), 7);
    EXPECT_EQ(quantita(tutti, 6), 4);

    CaricaTable5(FDB->Database, marzo);
    db::Table t5(&FDB->Database, QStringLiteral("TABLE5"));
    t5.open();
    EXPECT_EQ(t5.recordCount(), 2); // articles 2 and 5; article 1 netted to zero
}

namespace {

// The identity and times of a file, which any write to it moves.
QString statoFile(const QString &path)
{
    struct stat st {};
    // A file that cannot be read by stat gets a fixed text, so a table that disappears between two
    // calls still shows as a change.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("manca");
    // The inode shows a file replaced by a new one, and the nanoseconds tell apart two writes
    // within the same second. The change time is included because it moves even when a program
    // sets the modification time back.
    return QStringLiteral("%1 %2 %3.%4 %5.%6")
        .arg(st.st_ino)
        .arg(st.st_size)
        .arg(st.st_mtim.tv_sec)
        .arg(st.st_mtim.tv_nsec)
        .arg(st.st_ctim.tv_sec)
        .arg(st.st_ctim.tv_nsec);
}

// QUANTITA of the last line of `tabella` written over in place, as another program would.
const QString ScriptCambiaQuantita = QString::fromLatin1(PythonApri) + QStringLiteral(R"(
import sys, glob, os, struct
cartella, nome, valore = sys.argv[1], sys.argv[2], sys.argv[3]
percorso = [f for f in glob.glob(os.path.join(cartella, '*')) if os.path.basename(f).upper() == nome + '.DBF'][0]
with open(percorso, 'r+b') as f:
    testa = f.read(32)
    righe = struct.unpack('<I', testa[4:8])[0]
    intestazione, lunghezza = struct.unpack('<HH', testa[8:12])
    posto = 1
    f.seek(32)
    while True:
        d = f.read(32)
        if d[0] == 0x0D:
            break
        nomecol = d[:11].split(b'\0')[0].decode()
        larghezza = d[16]
        if nomecol == 'QUANTITA':
            break
        posto += larghezza
    f.seek(intestazione + (righe - 1) * lunghezza + posto)
    f.write(valore.rjust(larghezza).encode())
print('{}')
)");

// TABLE5 as python3-dbfread reads it against the sums it worked out from the line files.
void concordano(const QJsonObject &r)
{
    // Only the first five columns are compared, so the longer rows of the other-layout test can be
    // passed too. A failed ASSERT here leaves this function alone: the calling test goes on and
    // must not assume that the two arrays have equal length.
    const QJsonArray atteso = r[QStringLiteral("atteso")].toArray();
    const QJsonArray scritto = r[QStringLiteral("scritto")].toArray();
    // Two empty lists would agree without proving anything.
    ASSERT_FALSE(atteso.isEmpty());
    ASSERT_EQ(scritto.size(), atteso.size());
    for (qsizetype i = 0; i < atteso.size(); ++i) {
        const QJsonArray e = atteso[i].toArray(), s = scritto[i].toArray();
        EXPECT_EQ(s[0].toString(), e[0].toString()) << i;
        for (int k = 1; k <= 3; ++k)
            EXPECT_NEAR(s[k].toDouble(), e[k].toDouble(), 1e-4) << i << " column " << k;
        EXPECT_EQ(s[4].toDouble(), e[4].toDouble()) << i;
    }
}

// A line of article 4 sold to customer 2 in May 2025, appended to `tabella`.
void rigaNota(const char *tabella)
{
    // ScriptCambiaQuantita overwrites the last record of a table, so the tests append this line
    // first to be sure that the record it hits counts in their period. PREZZOACQ is not set; the
    // script takes a blank price as 0.
    db::Table t(&FDB->Database, QString::fromLatin1(tabella));
    t.open();
    t.append();
    t.fieldByName("CODICE").setFloat(4);
    t.fieldByName("QUANTITA").setFloat(2);
    t.fieldByName("IMPORTO").setFloat(20);
    t.fieldByName("TIPO").setString(QStringLiteral("F"));
    t.fieldByName("DATAREG").setString(QStringLiteral("10/05/2025"));
    t.fieldByName("NUMCLI").setString(QStringLiteral("2"));
    t.post();
}

} // namespace

// Fills TABLE5 twice from unchanged line files and compares the file's state on disk, then changes
// one quantity from outside to show that the skipped write does not hide new figures.
TEST_F(Statistiche, TheSamePeriodShownAgainWritesNothing)
{
    const QString da = QStringLiteral("10000000"), a = QStringLiteral("30000000");
    const QString tabella = FDB->Database.resolve(QStringLiteral("TABLE5"));
    rigaNota("ARCART_B");
    CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, false));
    // Taken after the first fill, which may well write; only the second fill has to leave the file
    // alone.
    const QString scritta = statoFile(tabella);
    CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, false));
    EXPECT_EQ(statoFile(tabella), scritta) << "the table was written again with the rows it held";

    // A line changed since: written again, and as the lines say.
    python(ScriptCambiaQuantita, {QStringLiteral("ARCART_B"), QStringLiteral("987.5")});
    // Both steps must notice the change: the sums have to be read again from ARCART_B, and the
    // table has to be seen as different from the rows it holds.
    CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, false));
    EXPECT_NE(statoFile(tabella), scritta);
    concordano(python(ScriptStatistiche, {QStringLiteral("0"), da, a, QStringLiteral("0")}));
}

// The sums of a period are worked out again whenever a line file is no longer as it was read:
// written in place by another program (same size), or through the program.
TEST_F(Statistiche, SumsFollowEveryChangeOfTheLineFiles)
{
    rigaNota("ARCART_V");
    // Line files left alone for a while, as an archive is: what was read from them may be kept.
    QThread::msleep(1700);
    const QString da = QStringLiteral("20250101"), a = QStringLiteral("20261231");
    // Two identical calls on files at rest: the first may read the line files, and the second is
    // expected to come back with the same `firma`.
    const SommeArticoli prima = CalcVendite(FDB->Database, 0, da, a, false);
    const SommeArticoli ancora = CalcVendite(FDB->Database, 0, da, a, false);
    // Two signatures of 0 would also be equal, so this check is what gives the next one its
    // meaning.
    EXPECT_NE(prima.firma, 0u);
    EXPECT_EQ(ancora.firma, prima.firma) << "the sums of files left as they were are kept";
    // Runs the script anew at each call, so the expected figures follow the change just made to
    // the files.
    const auto leggi = [&] { return python(ScriptStatistiche, {QStringLiteral("0"), da, a, QStringLiteral("0")}); };

    // Another program writes a quantity over, the file's size unchanged.
    python(ScriptCambiaQuantita, {QStringLiteral("ARCART_V"), QStringLiteral("4321.25")});
    // Called straight after the outside write, with no pause: the new quantity must show even
    // though the file's size and its number of lines are the same as before.
    CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, false));
    concordano(leggi());

    // The program appends a line.
    QThread::msleep(1700);
    // Sums the files once more after the pause, so that there is a result for the state just
    // before the append. Without it the next check would not show that an older result is given
    // up.
    const SommeArticoli riposato = CalcVendite(FDB->Database, 0, da, a, false);
    EXPECT_NE(riposato.firma, 0u);
    {
        // The inner block closes the table and ends the transaction before the sums are asked for
        // again. The quantity of 1000 is large enough for a stale result to be far outside the
        // tolerance.
        db::Table t(&FDB->Database, QStringLiteral("ARCART_F"));
        t.open();
        db::Transaction tx(FDB->Database);
        t.append();
        t.fieldByName("CODICE").setFloat(3);
        t.fieldByName("QUANTITA").setFloat(1000);
        t.fieldByName("IMPORTO").setFloat(10);
        t.fieldByName("DATAREG").setString(QStringLiteral("02/03/2026"));
        t.fieldByName("NUMCLI").setString(QStringLiteral("2"));
        t.post();
        tx.commit();
    }
    CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, false));
    concordano(leggi());
}

// Line dates as the program reads them: "dd/mm/yyyy" as typed, with days of one digit, impossible days
// and other texts counting as "10000000".
TEST_F(Statistiche, LineDatesAreReadAsTheirKeys)
{
    // Empties every line table, so each article code used below has exactly one line and its
    // quantity can only be 1 or 0.
    for (const char *t : {"ARCART_D", "ARCART_V", "ARCART_B", "ARCART_P", "ARCART_F"}) {
        db::Table x(&FDB->Database, QString::fromLatin1(t));
        x.open();
        x.emptyTable();
    }
    // The expected answers are written by hand and not taken from the script. One-digit days and
    // months are accepted, and text after a complete date is ignored, as in "10/02/2024x".
    // 29/02/2000 is a real leap day but belongs to another year.
    struct Caso {
        const char *data;
        bool febbraio; // inside 20240201..20240229
    } const casi[] = {
        {"01/02/2024", true},  {"29/02/2024", true},  {"31/01/2024", false}, {"01/03/2024", false},
        {"30/02/2024", false}, {"1/2/2024", true},    {"01/2/2024", true},   {"01/02/0000", false},
        {"00/02/2024", false}, {"15/13/2024", false}, {"15-02-2024", false}, {"", false},
        {"29/02/2023", false}, {"10/02/2024x", true}, {"29/02/2000", false},
    };
    db::Table t(&FDB->Database, QStringLiteral("ARCART_V"));
    t.open();
    // Ties each case to an article: case `i` is sold as article `i + 1`, so the sixth text,
    // "1/2/2024", is looked up at index 6.
    int codice = 1;
    for (const Caso &c : casi) {
        t.append();
        t.fieldByName("CODICE").setFloat(codice++);
        t.fieldByName("QUANTITA").setFloat(1);
        t.fieldByName("TIPO").setString(QStringLiteral("F"));
        t.fieldByName("DATAREG").setString(QString::fromLatin1(c.data));
        t.fieldByName("NUMCLI").setString(QStringLiteral("1"));
        t.post();
    }
    const SommeArticoli febbraio =
        CalcVendite(FDB->Database, 0, QStringLiteral("20240201"), QStringLiteral("20240229"), false);
    // A range of the single key "10000000" picks out just the lines whose text did not give a
    // valid date.
    const SommeArticoli nessuna =
        CalcVendite(FDB->Database, 0, QStringLiteral("10000000"), QStringLiteral("10000000"), false);
    // A date wrongly accepted or refused shows up as 1 instead of 0, or the reverse, for that
    // article alone.
    for (size_t i = 0; i < std::size(casi); ++i) {
        SCOPED_TRACE(casi[i].data);
        EXPECT_EQ(febbraio.quantita[i + 1], casi[i].febbraio ? 1 : 0);
    }
    // The texts that are no date: only the key "10000000".
    EXPECT_EQ(nessuna.quantita[5], 1);  // 30/02/2024
    EXPECT_EQ(nessuna.quantita[8], 1);  // year 0
    EXPECT_EQ(nessuna.quantita[11], 1); // "15-02-2024"
    EXPECT_EQ(nessuna.quantita[12], 1); // blank
    // The counterpart of the four checks above: a valid date must not fall under the fallback key.
    EXPECT_EQ(nessuna.quantita[1], 0);
}

// TABLE5 of another layout: a number column for the barcode, the description a memo, figures and
// category as text, the supplier a flag. Each cell holds what the cursor's setters would put in
// a column of that kind; filled afresh and again over itself.
TEST_F(Statistiche, ATable5OfAnotherLayoutHoldsTheSameFigures)
{
    const QString percorso = FDB->Database.resolve(QStringLiteral("TABLE5"));
    // The definitions are copied into a vector because the file they come from is deleted further
    // down.
    std::vector<db::FieldDef> colonne = db::DbfFile::open(percorso, true)->fields();
    struct Tipo {
        const char *nome;
        db::FieldType tipo;
        int larghezza, decimali;
    } const tipi[] = {{"BARCODE", db::FieldType::Numeric, 20, 0},   {"ARTICOLO", db::FieldType::Memo, 10, 0},
                      {"QUANTITA", db::FieldType::Character, 20, 0}, {"INCASSO", db::FieldType::Character, 25, 0},
                      {"NUMCAT", db::FieldType::Character, 10, 0},   {"NUMFOR", db::FieldType::Logical, 1, 0}};
    // Columns not named in `tipi` keep their definition, and all of them keep their order, so only
    // the kind of the listed columns differs from the usual layout.
    for (db::FieldDef &f : colonne)
        for (const Tipo &t : tipi)
            if (f.name == QLatin1String(t.nome)) {
                f.type = t.tipo;
                f.width = t.larghezza;
                f.decimals = t.decimali;
            }
    // Removes every file with the table's base name, not just the .dbf, since a memo or index file
    // left from the old layout would not belong to the new table.
    const QFileInfo file(percorso);
    for (const QString &f : file.dir().entryList({file.completeBaseName() + QStringLiteral(".*")}, QDir::Files))
        ASSERT_TRUE(QFile::remove(file.dir().filePath(f)));
    db::DbfFile::create(percorso, colonne);
    // Reuses the statistics script with another last step: text columns are turned back into
    // numbers, the barcode into plain digits, and ARTICOLO and NUMFOR are added as columns 5 and
    // 6, where the expected rows already have them. QString::replace changes nothing if the text
    // is not found, so the searched string must be kept identical to the line in
    // ScriptStatistiche.
    const QString script = QString(ScriptStatistiche)
                               .replace(QStringLiteral("scritto = [[r['BARCODE'], r['QUANTITA'], r['INCASSO'], "
                                                       "r['UTILE'], r['NUMCAT']]"),
                                        QStringLiteral("numero = lambda t: float(t) if t.strip() else None\n"
                                                       "scritto = [[str(int(r['BARCODE'])), float(r['QUANTITA']), "
                                                       "float(r['INCASSO']), r['UTILE'], numero(r['NUMCAT']), "
                                                       "r['ARTICOLO'], r['NUMFOR']]"));
    // An article never sold whose code no number column could hold: no row of its own, no error.
    {
        db::Table art(&FDB->Database, QStringLiteral("ARTICOLI"));
        art.open();
        art.append();
        art.fieldByName("CODICE").setString(QStringLiteral("25"));
        art.fieldByName("BARCODE").setString(QStringLiteral("SENZA CODICE"));
        art.fieldByName("DESCRIZION").setString(QStringLiteral("Mai venduto"));
        art.post();
    }
    // Twice the same sums, then another period as the screen fills it.
    const struct {
        // The first two rounds are the same on purpose: the second one finds the table already
        // filled with the rows it is about to hold.
        const char *da, *a;
        bool schermo;
    } volte[] = {{"10000000", "30000000", false}, {"10000000", "30000000", false}, {"20260101", "20261231", true}};
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(volta);
        const QString da = QLatin1String(volte[volta - 1].da), a = QLatin1String(volte[volta - 1].a);
        if (volte[volta - 1].schermo)
            CaricaStatistiche(FDB->Database, 0, da, a, true);
        else
            CaricaTable5(FDB->Database, CalcVendite(FDB->Database, 0, da, a, true));
        const QJsonObject r = python(script, {QStringLiteral("0"), da, a, QStringLiteral("1")});
        concordano(r);
        const QJsonArray atteso = r[QStringLiteral("atteso")].toArray();
        const QJsonArray scritto = r[QStringLiteral("scritto")].toArray();
        // The shorter length is used because concordano() returns here even after finding
        // different sizes, and the loop must stay inside both arrays.
        for (qsizetype i = 0; i < std::min(atteso.size(), scritto.size()); ++i) {
            const QJsonArray e = atteso[i].toArray(), s = scritto[i].toArray();
            // A blank text category is read back as null by `numero`, so it must match a null in
            // ARTICOLI and not a 0.
            EXPECT_EQ(s[4].isNull(), e[4].isNull()) << i;
            EXPECT_EQ(s[5].toString(), e[5].toString()) << i;
            // Any supplier code is a number other than 0: true; none: a blank flag.
            EXPECT_EQ(s[6].isNull(), e[6].toString().isEmpty()) << i;
            EXPECT_EQ(s[6].toBool(), !e[6].toString().isEmpty()) << i;
        }
    }
}

// Checks the category sums against the script, then the list built from them. VenditePerCategoria
// is compared with what TABLE5 holds, so the table has to be filled first.
TEST_F(Statistiche, SalesByCategoryAgreeWithTable5)
{
    CaricaTable5(FDB->Database,
                 CalcVendite(FDB->Database, 0, QStringLiteral("10000000"), QStringLiteral("30000000"), true));
    const SommeCategorie s = VenditePerCategoria(FDB->Database);
    const QJsonObject atteso = python(ScriptCategorie, {});
    ASSERT_FALSE(atteso.isEmpty());
    // Goes through every index and not just the categories the script returned, so an amount
    // booked under a category without sales is caught: for those the expected value is 0.
    for (int c = 0; c < 30000; ++c) {
        const QJsonArray e = atteso[QString::number(c)].toArray();
        const double imponibile = e.isEmpty() ? 0 : e[0].toDouble();
        EXPECT_NEAR(s.imponibile[size_t(c)], imponibile, 1e-6) << c;
        EXPECT_NEAR(s.imposta[size_t(c)], e.isEmpty() ? 0 : e[1].toDouble(), 1e-6) << c;
        EXPECT_NEAR(s.totale[size_t(c)], e.isEmpty() ? 0 : e[2].toDouble(), 1e-6) << c;
    }
    // Every category is listed in name order, the ones without sales too; index 0 (articles
    // without a category) belongs to none.
    const std::vector<RigaCategoria> righe = RigheCategorie(FDB->Database, s);
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0].nome, QStringLiteral("BEVANDE"));
    // Shows how a listed row is tied to the sums: BEVANDE has category code 1, so its total is the
    // one at index 1, although it stands first in the list.
    EXPECT_NEAR(righe[0].totale, s.totale[1], 1e-9);
    EXPECT_EQ(righe[2].nome, QStringLiteral("ZAINI"));
    // Makes sure that the archive does contain sales without a category; otherwise leaving index 0
    // out of the list would not be put to the test.
    EXPECT_GT(s.totale[0], 0);
}

// Uses plain TEST, without the fixture, because the keys and texts are worked out from the
// arguments alone and need no archive.
TEST(StatistichePeriodo, KeysAndTextsOfEveryChoice)
{
    // The clock is shared by the whole program, so it is fixed here and must be released at the
    // end of the test.
    plat::Clock::setFixed(QDateTime(QDate(2026, 2, 10), QTime(10, 0)));
    // The month ends at "20260231", which is no real day: a bound is only compared with other
    // keys, so 31 serves for every month. With DalAl the typed "5/1/2025" is padded to the key
    // "20250105", while the text shows it as typed.
    struct Caso {
        PeriodoStat p;
        const char *dal, *al, *da, *a, *testo;
    } casi[] = {
        {PeriodoStat::Qualsiasi, "", "", "10000000", "30000000", ""},
        {PeriodoStat::AnnoCorrente, "", "", "20260101", "20261231", "Anno 2026"},
        {PeriodoStat::MeseCorrente, "", "", "20260201", "20260231", "Mese 02/2026"},
        {PeriodoStat::DalAl, "5/1/2025", "28/02/2026", "20250105", "20260228", "dal 5/1/2025 al 28/02/2026"},
    };
    for (const Caso &c : casi) {
        const ChiaviPeriodo k = chiaviPeriodo(c.p, QStringLiteral("2026"), QStringLiteral("02"),
                                              QString::fromLatin1(c.dal), QString::fromLatin1(c.al));
        EXPECT_EQ(k.da, QString::fromLatin1(c.da));
        EXPECT_EQ(k.a, QString::fromLatin1(c.a));
        EXPECT_EQ(testoPeriodo(c.p, QStringLiteral("2026"), QStringLiteral("02"), QString::fromLatin1(c.dal),
                               QString::fromLatin1(c.al)),
                  QString::fromUtf8(c.testo));
    }
    // Always reached, since the loop above uses only EXPECT checks; an ASSERT there would return
    // early and leave the fixed time to the tests that follow.
    plat::Clock::clearFixed();
}
