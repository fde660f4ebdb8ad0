/*
 * Writes small dBASE tables into the test folder, runs the stock and balance computations of
 * TFInventario on them, and compares the totals with sums worked out by hand. The totals are left
 * in Accum1, Accum2 and Accum3, which the tests index by article code for stock and by customer or
 * supplier code for balances. CalcGiacenze or CalcSaldi therefore has to run after the rows are
 * written and before the arrays are read, and a second run replaces the totals instead of adding
 * to them. The last test generates a large archive and checks the stock against a Python script
 * that reads the same files.
 */
#include "Peers.h"
#include "StartupFixture.h"
#include "articles/Inventar.h"
#include "platform/Clock.h"

#include <QCheckBox>
#include <QDir>

#include <random>

namespace {

// One document line to be written by righe. The default date lies in the year of the fixed clock,
// so a row that names no date counts as this year's.
struct Riga {
    const char *tabella;
    QVariant codice; // invalid: blank cell
    double quantita;
    QString tipo;
    QString data = QStringLiteral("10/03/2026");
};

class StockTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        makeConfig();
        // Given the address of the database inside FDB, so TearDown deletes it before the base
        // fixture is taken down.
        inventario = new TFInventario(&FDB->Database);
    }
    void TearDown() override
    {
        delete inventario;
        StartupFixture::TearDown();
    }

    // Writes the rows in order, opening the named table anew for each. No header is written here,
    // so the expected stock rests on the line tables alone.
    void righe(const std::vector<Riga> &rows)
    {
        for (const Riga &r : rows) {
            db::Table t(&FDB->Database, QLatin1String(r.tabella));
            t.open();
            t.append();
            t["NUMREG"].setInteger(1);
            // An invalid code leaves the cell blank, which is not the same as writing 0: a blank
            // line must not count for article 0.
            if (r.codice.isValid())
                t["CODICE"].setValue(r.codice);
            t["QUANTITA"].setFloat(r.quantita);
            t["TIPO"].setString(r.tipo);
            t["DATAREG"].setString(r.data);
            t["DESCRIZION"].setString(QStringLiteral("riga"));
            t.post();
        }
    }

    // Appends one header row. Columns not listed stay blank, so an instalment without its SRATA
    // value stands for one that is not paid.
    void testata(const char *tabella, const std::vector<std::pair<QString, QVariant>> &values)
    {
        db::Table t(&FDB->Database, QLatin1String(tabella));
        t.open();
        t.append();
        for (const auto &[col, v] : values)
            t[col].setValue(v);
        t.post();
    }

    // Makes 2026 the current year. Without it the split by year would give other results once the
    // real year changed.
    plat::Clock::Fixed clock{QDateTime(QDate(2026, 5, 20), QTime(10, 0))};
    TFInventario *inventario = nullptr;
};

} // namespace

TEST_F(StockTest, LoadsAndUnloadsOfEveryDocumentKind)
{
    // The kinds that move no stock carry 100, so counting one by mistake would show at once. Loads
    // come to 5 + 6 - 2 = 9 and unloads to 4 - 1 + 3 + 0.5 + 1.5 = 8.
    righe({
        {"ARCART_A", 7, 5, "F"},   // purchase invoice
        {"ARCART_C", 7, 6, "C"},   // supplier delivery note
        {"ARCART_R", 7, 2, "R"},   // return to the supplier
        {"ARCART_V", 7, 4, "F"},   // invoice
        {"ARCART_V", 7, 1, "N"},   // credit note
        {"ARCART_B", 7, 3, "B"},   // delivery note
        {"ARCART_D", 7, 0.5, "D"}, // counter sale
        {"ARCART_F", 7, 1.5, "R"}, // receipt
        {"ARCART_P", 7, 3, "P"},   // quote
        {"ARCART_L", 7, 100, "L"}, // order confirmation: no stock movement
        {"ARCART_O", 7, 100, "O"}, // supplier order: none either
        {"ARCART_S", 7, 100, "S"}, // free lines of deferred documents: none
    });
    // The starting load exists only in this sum, as no article is written: 10 + 9 - 8 = 11.
    const double carico = 10;
    FConfig->scaprev->setChecked(false);
    ASSERT_TRUE(inventario->CalcGiacenze(false));
    EXPECT_DOUBLE_EQ(inventario->GetAccum1(7), 5 + 6 - 2);
    EXPECT_DOUBLE_EQ(inventario->GetAccum2(7), 4 - 1 + 3 + 0.5 + 1.5);
    EXPECT_DOUBLE_EQ(carico + Accum1[7] - Accum2[7], 11);
    // Accum3 holds the movements of other years and must stay zero over its whole length when no
    // split is asked for.
    for (int i = 0; i < AccumSize; ++i)
        ASSERT_EQ(Accum3[i], 0) << i;

    FConfig->scaprev->setChecked(true); // quotes unload the stock
    // The quote's 3 joins the unloads: 10 + 9 - 11 = 8. The result also shows that the second run
    // starts from zero, or the loads and unloads of the first would still be in it.
    ASSERT_TRUE(inventario->CalcGiacenze(false));
    EXPECT_DOUBLE_EQ(carico + Accum1[7] - Accum2[7], 8);
}

TEST_F(StockTest, EdgeCaseOfTheCreditNoteAndReturn)
{
    righe(
        {{"ARCART_A", 3, 5, "F"}, {"ARCART_R", 3, 2, "R"}, {"ARCART_V", 3, 4, "F"}, {"ARCART_V", 3, 1, "N"}});
    // Loads are 5 - 2 = 3 and unloads 4 - 1 = 3, so the return and the credit note cancel out and
    // the stock stays at 10.
    ASSERT_TRUE(inventario->CalcGiacenze(false));
    EXPECT_DOUBLE_EQ(10 + Accum1[3] - Accum2[3], 10);
}

TEST_F(StockTest, CodesThatNameNoArticle)
{
    // 30000 is the highest index that takes a quantity. The rows to be skipped carry 9, a number
    // that no expected total contains.
    righe({
        {"ARCART_V", 30000, 2, "F"},      // free-text line: its own entry
        {"ARCART_V", QVariant(), 9, "F"}, // blank code: skipped, not article 0
        {"ARCART_V", 30001, 9, "F"},      // outside the arrays
        {"ARCART_V", -4, 9, "F"},         // outside the arrays
        {"ARCART_A", 0, 1, "F"},          // article 0 exists as an entry
        {"ARCART_V", 29999, 1, "F"},
    });
    // A row marked deleted is not read.
    {
        // Posted first and deleted afterwards, so the record is in the file with its mark. Its 50
        // would appear in Accum1[5] if the mark were ignored.
        db::Table t(&FDB->Database, QStringLiteral("ARCART_A"));
        t.open();
        t.append();
        t["CODICE"].setInteger(5);
        t["QUANTITA"].setFloat(50);
        t.post();
        t.deleteRecord();
    }
    ASSERT_TRUE(inventario->CalcGiacenze(false));
    EXPECT_DOUBLE_EQ(Accum2[30000], 2);
    EXPECT_DOUBLE_EQ(Accum2[0], 0);
    EXPECT_DOUBLE_EQ(Accum1[0], 1);
    EXPECT_DOUBLE_EQ(Accum2[29999], 1);
    EXPECT_DOUBLE_EQ(Accum1[5], 0);
    // Adding up the whole array catches a skipped 9 that landed in some other entry: only the 2
    // and the 1 may remain.
    double tutti = 0;
    for (int i = 0; i < AccumSize; ++i)
        tutti += Accum2[i];
    EXPECT_DOUBLE_EQ(tutti, 3);
}

TEST_F(StockTest, SplitByYearForTheInventory)
{
    // A date that cannot be read or does not exist still moves the stock, but as part of the
    // previous years.
    righe({
        {"ARCART_A", 4, 7, "F", "15/06/2025"},     // last year's purchase
        {"ARCART_V", 4, 2, "F", "20/11/2025"},     // last year's invoice
        {"ARCART_V", 4, 1, "N", "21/11/2025"},     // last year's credit note
        {"ARCART_R", 4, 1, "R", "01/01/2024"},     // an older return
        {"ARCART_A", 4, 3, "F", "02/01/2026"},     // this year
        {"ARCART_V", 4, 2, "F", "3/4/2026"},       // this year, one-digit day and month
        {"ARCART_B", 4, 1, "B", "non è una data"}, // unreadable: another year
        {"ARCART_B", 4, 4, "B", "31/02/2026"},     // an impossible day: another year
        {"ARCART_A", 4, 8, "F", "29/02/2026"},     // not a leap year: another year
        {"ARCART_A", 4, 16, "F", "29/02/2024"},    // a leap year's day
    });
    ASSERT_TRUE(inventario->CalcGiacenze(true));
    const double carico = 10;
    // The net of the other years is 24, so the previous stock is 34. Returns and unloads lower it,
    // while the credit note raises it by 1.
    EXPECT_DOUBLE_EQ(carico + Accum3[4], 10 + 7 - 2 + 1 - 1 - 1 - 4 + 8 + 16); // previous stock
    EXPECT_DOUBLE_EQ(Accum1[4], 3);
    EXPECT_DOUBLE_EQ(Accum2[4], 2);

    ASSERT_TRUE(inventario->CalcGiacenze(false)); // without the split every year counts
    // Loads are now 33 and unloads 8, a net of 25. That equals the 24 of the other years plus this
    // year's 3 - 2, so the split loses nothing.
    EXPECT_DOUBLE_EQ(Accum1[4], 7 - 1 + 3 + 8 + 16);
    EXPECT_DOUBLE_EQ(Accum2[4], 2 - 1 + 2 + 1 + 4);
    EXPECT_EQ(Accum3[4], 0);
}

TEST_F(StockTest, MissingLineTableShowsTheErrorBox)
{
    // The table is removed after the fixture has made the folder, and the expected box is
    // announced before the call that raises it. Nothing pending afterwards means the box did
    // appear.
    ASSERT_TRUE(QFile::remove(dir.dati() + QStringLiteral("/ARCART_F.DBF")));
    dialogs.expectError(QStringLiteral("ARCART_F"));
    EXPECT_FALSE(inventario->CalcGiacenze(false));
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(StockTest, CustomerBalances)
{
    // Invoice of 100 in two instalments of 50, one paid; credit note of 20 unpaid.
    testata("VENDITE", {{"NUMCLI", "12"},
                        {"TOTALE", 100},
                        {"TIPO", "F"},
                        {"SRATA1", true},
                        {"PRATA1", 50},
                        {"SRATA2", false},
                        {"PRATA2", 50}});
    // The unpaid credit note lowers what was billed, 100 - 20 = 80, but not what was paid.
    testata("VENDITE", {{"NUMCLI", "12"}, {"TOTALE", 20}, {"TIPO", "N"}, {"PRATA1", 20}});
    testata("VENDITE", {{"NUMCLI", ""}, {"TOTALE", 999}, {"TIPO", "F"}});      // no customer: skipped
    testata("VENDITE", {{"NUMCLI", "30000"}, {"TOTALE", 999}, {"TIPO", "F"}}); // outside the codes
    testata("ACCONTI", {{"NUMCLI", "12"}, {"ACCONTO", 30}, {"ISCLIENTE", true}});
    testata("ACCONTI", {{"NUMCLI", "12"}, {"ACCONTO", 500}, {"ISCLIENTE", false}}); // a supplier's
    // A value set by hand, to show that CalcSaldi neither clears nor writes this array.
    Accum3[12] = 42; // untouched by the balances
    ASSERT_TRUE(inventario->CalcSaldi(true));
    EXPECT_DOUBLE_EQ(Accum2[12], 80);
    // Paid is the first instalment of 50 plus the customer's 30 on account. The 500 is left out
    // because its ISCLIENTE is false.
    EXPECT_DOUBLE_EQ(Accum1[12], 80);
    EXPECT_DOUBLE_EQ(Accum3[12], 42);

    testata("RICEVUTE", {{"NUMCLI", 12}, {"TOTALE", 15}}); // billed, never paid
    ASSERT_TRUE(inventario->CalcSaldi(true));
    // Billed goes from 80 to 95 and paid stays at 80. Had the first run's totals been kept, billed
    // would be 175.
    EXPECT_DOUBLE_EQ(Accum2[12], 95);
    EXPECT_DOUBLE_EQ(Accum1[12], 80);
    // The invoice with an empty customer must not end up in entry 0.
    EXPECT_DOUBLE_EQ(Accum2[0], 0);
}

TEST_F(StockTest, SupplierBalances)
{
    // The paid instalments are the first and the third, so a gap in the numbering must not stop
    // the sum: 120 + 30 are paid out of 200.
    testata("ACQUISTI", {{"NUMFOR", "3001"},
                         {"TOTALE", 200},
                         {"TIPO", "F"},
                         {"SRATA1", true},
                         {"PRATA1", 120},
                         {"SRATA3", true},
                         {"PRATA3", 30}});
    // A return of 40 with its only instalment paid lowers billed and paid.
    testata("ACQUISTI",
            {{"NUMFOR", "3001"}, {"TOTALE", 40}, {"TIPO", "R"}, {"SRATA1", true}, {"PRATA1", 40}});
    testata("ACCONTI", {{"NUMCLI", "3001"}, {"ACCONTO", 10}, {"ISCLIENTE", false}});
    testata("ACCONTI", {{"NUMCLI", "3001"}, {"ACCONTO", 70}, {"ISCLIENTE", true}});
    testata("RICEVUTE", {{"NUMCLI", 3001}, {"TOTALE", 15}}); // receipts are customers' only
    ASSERT_TRUE(inventario->CalcSaldi(false));
    // Billed is 200 - 40 = 160; the receipt of 15 under the same code does not enter it. Paid is
    // 150 - 40 + 10 = 120, without the customer's 70.
    EXPECT_DOUBLE_EQ(Accum2[3001], 160);
    EXPECT_DOUBLE_EQ(Accum1[3001], 120 + 30 - 40 + 10);
}

// The stock of every article summed by an independent dBASE reader from the same files.
TEST_F(StockTest, AgreesWithDbfreadOnAGeneratedArchive)
{
    // The fixed seed gives the same archive on each run, so a difference can be reproduced. Adding
    // or moving a call to rng changes the data that follow.
    std::mt19937 rng(7);
    const char *tables[] = {"ARCART_A", "ARCART_C", "ARCART_R", "ARCART_D", "ARCART_P", "ARCART_F",
                            "ARCART_V", "ARCART_B", "ARCART_L", "ARCART_O", "ARCART_S"};
    {
        db::Table art(&FDB->Database, QStringLiteral("ARTICOLI"));
        art.open();
        for (int n = 1; n <= 300; ++n) {
            art.append();
            art["CODICE"].setString(QString::number(n));
            art["DESCRIZION"].setString(QStringLiteral("ARTICOLO %1").arg(n));
            art["CARICO"].setFloat(double(rng() % 100));
            art.post();
        }
    }
    for (const char *name : tables) {
        db::Table t(&FDB->Database, QLatin1String(name));
        t.open();
        for (int i = 0; i < 3000; ++i) {
            t.append();
            t["NUMREG"].setInteger(1 + i / 10);
            const uint32_t r = rng() % 100;
            // About one line in a hundred has a blank code and one in a hundred the free-text
            // code. The others range from 1 to 320, so those above 300 match no article and the
            // script passes over them.
            if (r == 0) {
                // blank code
            } else if (r == 1) {
                t["CODICE"].setInteger(30000);
            } else {
                t["CODICE"].setInteger(1 + int(rng() % 320)); // some codes name no article
            }
            t["QUANTITA"].setFloat(double(rng() % 4000) / 8.0);
            // The type N is written in all the tables, but it turns the sign only in ARCART_V, so
            // the test also catches a reversal applied elsewhere.
            t["TIPO"].setString(rng() % 7 == 0 ? QStringLiteral("N") : QStringLiteral("F"));
            t["DATAREG"].setString(QStringLiteral("01/02/20%1").arg(15 + rng() % 12));
            t.post();
            // Roughly one row in fifty is marked deleted; dbfread leaves such rows out of its
            // iteration too.
            if (rng() % 50 == 0)
                t.deleteRecord();
        }
    }
    // Quotes must not unload here, because the script does not read ARCART_P.
    FConfig->scaprev->setChecked(false);
    ASSERT_TRUE(inventario->CalcGiacenze(false));

    // Prints one line per article, with its code and stock. A blank number is read as None, so it
    // is replaced by 0 before the sum, while a blank code skips the line.
    const QString script = QStringLiteral(R"(
import sys, dbfread
dati = sys.argv[1]
def table(name):
    return dbfread.DBF(dati + '/' + name + '.DBF', encoding='cp1252')
stock = {}
for r in table('ARTICOLI'):
    stock[int(r['CODICE'])] = r['CARICO'] or 0
for name, sign in (('ARCART_A', 1), ('ARCART_C', 1), ('ARCART_R', -1), ('ARCART_D', -1),
                   ('ARCART_F', -1), ('ARCART_V', -1), ('ARCART_B', -1)):
    for r in table(name):
        code = r['CODICE']
        if code is None or code not in stock:
            continue
        q = r['QUANTITA'] or 0
        if name == 'ARCART_V' and r['TIPO'] == 'N':
            q = -q
        stock[code] += sign * q
for code in sorted(stock):
    print(code, repr(float(stock[code])))
)");
    const peers::Result res = peers::python(script, {dir.dati()});
    ASSERT_EQ(res.exitCode, 0) << res.err.toStdString();
    db::Table art(&FDB->Database, QStringLiteral("ARTICOLI"));
    art.open();
    int confrontati = 0;
    for (const QByteArray &line : res.out.split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        // Passes over the empty piece after the last line break.
        if (parts.size() != 2)
            continue;
        const int n = parts[0].toInt();
        art.setIndexName(QStringLiteral("CODICE"));
        ASSERT_TRUE(art.findKey(QString::number(n)));
        const double ours = art["CARICO"].asFloat() + Accum1[n] - Accum2[n];
        EXPECT_NEAR(ours, parts[1].toDouble(), 1e-6) << "article " << n;
        ++confrontati;
    }
    // Without this count, a script that printed nothing would let the test pass with no comparison
    // made.
    EXPECT_EQ(confrontati, 300);
}
