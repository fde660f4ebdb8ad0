// The account statement: the worked example, credit notes, the period rules, the order of one
// date, generated customers and suppliers against an independent dbfread computation, and the
// statement printed and previewed.
#include "foundation/accounts/EstrattoConto.h"
#include "ContiRows.h"
#include "Golden.h"
#include "Peers.h"
#include "platform/RecordingCanvas.h"

#include <random>

namespace {

// Builds account statements from rows put in the test tables and compares them with expected rows,
// with a separate calculation and with golden texts. The tests write their movements first and
// then build: the build leaves its rows in PRIMANOT and returns the totals. The next build
// replaces those rows, so they must be read before it. Riga holds one row as text, which lets a
// comparison tell an empty cell from a "0".
struct Riga {
    QString descr, data, chiave, dare, avere, saldo;
    bool operator==(const Riga &) const = default;
};
// GoogleTest finds this by the type of its argument, so it must stay in the namespace of Riga.
// Without it a failed comparison would show the raw bytes of the rows.
void PrintTo(const Riga &r, std::ostream *os)
{
    *os << (QStringList{r.descr, r.data, r.chiave, r.dare, r.avere, r.saldo}.join(" | ")).toStdString();
}

// The two computations meet here: `cliente` runs the program's own, `peer` the Python one over the
// table files under DATI. Both must be given the same code, opening balance and period to be
// comparable.
class EstrattoContoTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecTot = 2; // amounts as the golden files show them
    }
    // Reads the rows in the order of the MYDATA index. The opening row has the key 10000000 and
    // the closing row 30000000, so a movement keyed by its date, such as 20260115, falls between
    // them.
    std::vector<Riga> primanota()
    {
        db::Table t(&FDB->Database, "PRIMANOT", "MYDATA");
        t.open();
        std::vector<Riga> r;
        for (; !t.eof(); t.next())
            r.push_back({t.fieldByName("DESCRIZION").asString(), t.fieldByName("DATA").asString(),
                         t.fieldByName("MYDATA").asString(), t.fieldByName("BANK0U").asString(),
                         t.fieldByName("BANK0E").asString(), t.fieldByName("BANK1E").asString()});
        return r;
    }
    // `dal` is taken by value because the build may write a corrected date back into it; the
    // caller's text stays as it was. The `true` asks for a customer's account.
    TotaliEstratto cliente(const QString &codice, double apertura, QString dal, const QString &al)
    {
        return BuildEstrattoConto(FDB->Database, true, codice, apertura, dal, al, false);
    }
    // The statement just built, checked by the independent computation; its footer totals.
    QStringList peer(bool isCliente, const QString &codice, double apertura, const QString &dal,
                     const QString &al)
    {
        // The opening balance goes over with a decimal point, not the comma of the tables. The
        // script's answer is three numbers: the debit total, the credit total and a count that
        // stands for the movements in the period.
        const auto r = peers::python(
            QString::fromUtf8(readAll(QStringLiteral(ZEST_SOURCE_DIR "/tests/foundation/estratto_peer.py"))),
            {dir.file("DATI"), isCliente ? "C" : "F", codice, QString::number(apertura, 'f', 5), dal, al,
             "0"});
        // This must be an EXPECT: a fatal ASSERT returns without a value, which a function
        // returning a list does not allow.
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        // Line ends and repeated blanks are folded into one space before the split. Empty output
        // still gives a list of one empty text, so callers check the size before they use the
        // fields.
        return QString::fromUtf8(r.out).simplified().split(' ');
    }
};

TEST_F(EstrattoContoTest, WorkedExample)
{
    // Dated before the period, this invoice gets no row of its own: it is added to the opening
    // balance, 100 + 50 = 150.
    documento("VENDITE", {{"NUMCLI", "7"},
                          {"NUMFAT", "1"},
                          {"TIPO", "F"},
                          {"DATAFAT", "10/12/2025"},
                          {"MYDATA", "20251210"},
                          {"TOTALE", "50"}});
    // The last value of an instalment tells whether it is paid. The unpaid one of 15/02 gives no
    // row but still counts in the numbering, so the paid one reads [2/2].
    documento("VENDITE",
              {{"NUMCLI", "7"},
               {"NUMFAT", "4"},
               {"SUFFISSO", "/B"},
               {"TIPO", "F"},
               {"DATAFAT", "15/01/2026"},
               {"MYDATA", "20260115"},
               {"TOTALE", "80"},
               {"PAGAMENTO", "RIMESSA DIRETTA"}},
              {{"15/02/2026", "40", false}, {"15/03/2026", "40", true}});
    const TotaliEstratto t = cliente("7", 100, "01/01/2026", "31/03/2026");
    // The balance runs 150, then 150 + 80 = 230, then 230 - 40 = 190. The closing row holds the
    // period alone: 80 - 40 = 40.
    const std::vector<Riga> atteso = {
        {"PARZIALI PRIMA DEL 01/01/2026", "", "10000000", "150", "0", "150"},
        {"Fattura N° 4/B", "15/01/2026", "20260115", "80", "", "230"},
        {"RIMESSA DIRETTA [2/2] rel. Fattura N° 4/B", "15/03/2026", "20260315", "", "40", "190"},
        {"PARZIALI DAL 01/01/2026 AL 31/03/2026", "", "30000000", "80", "40", "40"},
    };
    EXPECT_EQ(primanota(), atteso);
    // The footer, unlike the closing row, takes in the opening: 150 + 80 = 230 debit, 40 credit,
    // 190 left.
    EXPECT_EQ(QStringList({t.q1, t.q2, t.q3}), QStringList({"230,00", "40,00", "190,00"}));
}

TEST_F(EstrattoContoTest, CreditNotesDownPaymentsAndThePeriod)
{
    // A paid credit note leaves the balance as it was; an unpaid invoice shows only itself; a
    // down payment of 0 is no movement; anything after "AL" is left out.
    documento("VENDITE", {{"NUMCLI", "3"}, {"NUMFAT", "2"}, {"TIPO", "N"}, {"TOTALE", "30"}},
              {{"05/02/2026", "30", true}});
    // Type "S" is listed under the same "Fattura" wording as type "F".
    documento("VENDITE",
              {{"NUMCLI", "3"},
               {"NUMFAT", "9"},
               {"TIPO", "S"},
               {"DATAFAT", "06/02/2026"},
               {"MYDATA", "20260206"},
               {"TOTALE", "200"}},
              {{"06/03/2026", "200", false}});
    aggiungi("ACCONTI", {{"NUMCLI", "3"},
                         {"ACCONTO", "0"},
                         {"COMMENTO", "ZERO"},
                         {"DATA", "07/02/2026"},
                         {"MYDATA", "20260207"}});
    aggiungi("ACCONTI", {{"NUMCLI", "3"},
                         {"ACCONTO", "15"},
                         {"COMMENTO", "ACCONTO"},
                         {"DATA", "08/02/2026"},
                         {"MYDATA", "20260208"}});
    aggiungi("RICEVUTE", {{"NUMCLI", "3"},
                          {"NUMERO", "12"},
                          {"TOTALE", "9,9"},
                          {"DATA", "01/04/2026"},
                          {"MYDATA", "20260401"}});
    const TotaliEstratto t = cliente("3", 0, "01/02/2026", "28/02/2026");
    // The credit note is given no date of its own above; its row carries the date of its paid
    // instalment. It stands at -30 on both sides, so the debit is -30 + 200 = 170, the credit -30
    // + 15 = -15, and the balance 170 + 15 = 185.
    const std::vector<Riga> atteso = {
        {"PARZIALI PRIMA DEL 01/02/2026", "", "10000000", "0", "0", "0"},
        {"Nota d'Accredito N° 2", "05/02/2026", "20260205", "-30", "-30", "0"},
        {"Fattura N° 9", "06/02/2026", "20260206", "200", "", "200"},
        {"ACCONTO", "08/02/2026", "20260208", "", "15", "185"},
        {"PARZIALI DAL 01/02/2026 AL 28/02/2026", "", "30000000", "170", "-15", "185"},
    };
    EXPECT_EQ(primanota(), atteso);
    EXPECT_EQ(QStringList({t.q1, t.q2, t.q3}), QStringList({"170,00", "-15,00", "185,00"}));

    // "DAL" after "AL": the statement covers the "AL" day alone.
    QString dal = "30/06/2026";
    // `dal` has to be a variable here, since the corrected start date is written back into it and
    // is read just below.
    BuildEstrattoConto(FDB->Database, true, "3", 0, dal, "06/02/2026", false);
    EXPECT_EQ(dal, "06/02/2026");
    const auto r = primanota();
    // Fatal, because the rows are then taken by position.
    ASSERT_EQ(r.size(), 3u);
    // With the period cut to 06/02, the credit note of 05/02 has moved into the opening row, still
    // -30 against -30.
    EXPECT_EQ(r[0], (Riga{"PARZIALI PRIMA DEL 06/02/2026", "", "10000000", "-30", "-30", "0"}));
    EXPECT_EQ(r[1].descr, "Fattura N° 9");
    EXPECT_EQ(r[2].descr, "PARZIALI DAL 06/02/2026 AL 06/02/2026");
}

// The movements share one MYDATA key, so the index alone cannot order them. Each invoice must be
// followed by its own payment, then come the receipt and the down payments, each kind in the order
// it was written.
TEST_F(EstrattoContoTest, OneDateKeepsTheOrderWritten)
{
    // Movements of one day, written in an order that no sort by text would give.
    for (const char *n : {"30", "4", "200"})
        documento("VENDITE",
                  {{"NUMCLI", "5"},
                   {"NUMFAT", n},
                   {"TIPO", "F"},
                   {"DATAFAT", "10/02/2026"},
                   {"MYDATA", "20260210"},
                   {"TOTALE", "1"},
                   {"PAGAMENTO", "CONTANTI"}},
                  {{"10/02/2026", "1", true}});
    aggiungi(
        "RICEVUTE",
        {{"NUMCLI", "5"}, {"NUMERO", "1"}, {"TOTALE", "2"}, {"DATA", "10/02/2026"}, {"MYDATA", "20260210"}});
    aggiungi("ACCONTI", {{"NUMCLI", "5"},
                         {"ACCONTO", "3"},
                         {"COMMENTO", "Z"},
                         {"DATA", "10/02/2026"},
                         {"MYDATA", "20260210"}});
    aggiungi("ACCONTI", {{"NUMCLI", "5"},
                         {"ACCONTO", "4"},
                         {"COMMENTO", "A"},
                         {"DATA", "10/02/2026"},
                         {"MYDATA", "20260210"}});
    cliente("5", 0, "10/02/2026", "10/02/2026");
    QStringList descr;
    for (const Riga &r : primanota())
        descr << r.descr;
    // Sorted as text the invoices would run 200, 30, 4, and as numbers 4, 30, 200. "Z" before "A"
    // shows the same for the down payments.
    EXPECT_EQ(descr, QStringList({"PARZIALI PRIMA DEL 10/02/2026", "Fattura N° 30",
                                  "CONTANTI [1/1] rel. Fattura N° 30", "Fattura N° 4",
                                  "CONTANTI [1/1] rel. Fattura N° 4", "Fattura N° 200",
                                  "CONTANTI [1/1] rel. Fattura N° 200", "RICEVUTA FISCALE N° 1", "Z", "A",
                                  "PARZIALI DAL 10/02/2026 AL 10/02/2026"}));
}

TEST_F(EstrattoContoTest, GeneratedAccountsAgreeWithDbfread)
{
    // The fixed seed repeats the same accounts on each run with one standard library. Another
    // library may spread the numbers differently, which does no harm: no expected amount is
    // written down, and both computations read the same tables.
    std::mt19937 rnd(20261214);
    auto tra = [&](int a, int b) { return std::uniform_int_distribution<int>(a, b)(rnd); };
    // Days run from 1 January 2024 to 19 June 2026, so movements can fall before, inside and after
    // the period asked for below. The shown date and its sort key are made together from one day
    // and must stay a pair.
    auto giorno = [&] {
        const QDate d = QDate(2024, 1, 1).addDays(tra(0, 900));
        return std::pair{d.toString("dd/MM/yyyy"), d.toString("yyyyMMdd")};
    };
    // Amounts go from 0,01 to 2000,00, with the decimal comma used in the tables.
    auto importo = [&] { return QString::number(tra(1, 200000) / 100.0, 'f', 2).replace('.', ','); };
    // One to four instalments, drawn without regard to the document's total. About one in six has
    // no date and one in three is unpaid, so both cases reach the two computations.
    auto rate = [&] {
        std::vector<Rata> r(size_t(tra(1, 4)));
        for (Rata &x : r)
            x = {tra(0, 5) ? giorno().first : QString(), importo(), tra(0, 2) != 0};
        return r;
    };
    // Customers 1..4 and suppliers 11..13; a few movements share a day.
    for (int i = 0; i < 80; ++i) {
        const auto [data, chiave] = giorno();
        const QString codice = QString::number(tra(1, 4));
        const char *tipi[] = {"F", "S", "N"};
        documento("VENDITE",
                  {{"NUMCLI", codice},
                   {"NUMFAT", QString::number(i + 1)},
                   {"TIPO", tipi[tra(0, 2)]},
                   {"DATAFAT", data},
                   {"MYDATA", chiave},
                   {"TOTALE", importo()},
                   {"PAGAMENTO", "RI.BA."}},
                  rate());
        // This second day serves both the receipt and the purchase, while the down payment below
        // reuses the day of the sale.
        const auto [d2, k2] = giorno();
        if (i % 3 == 0)
            aggiungi("RICEVUTE", {{"NUMCLI", codice},
                                  {"NUMERO", QString::number(i)},
                                  {"TOTALE", importo()},
                                  {"DATA", d2},
                                  {"MYDATA", k2}});
        // Of the down payments, those with i a multiple of 8 are zero: i = 4 draws an amount, i =
        // 8 writes "0".
        if (i % 4 == 0)
            aggiungi("ACCONTI", {{"NUMCLI", codice},
                                 {"ACCONTO", i % 8 ? importo() : "0"},
                                 {"COMMENTO", "ACCONTO " + QString::number(i)},
                                 {"DATA", data},
                                 {"MYDATA", chiave}});
        const QString fornitore = QString::number(tra(11, 13));
        documento("ACQUISTI",
                  {{"NUMFOR", fornitore},
                   {"NUMFAT", QString::number(i + 1)},
                   {"NUMERO", "F" + QString::number(i)},
                   {"TIPO", tra(0, 4) ? "F" : "R"},
                   {"DATAFAT", d2},
                   {"MYDATA", k2},
                   {"TOTALE", importo()},
                   {"PAGAMENTO", "BONIFICO"}},
                  rate());
        // Suppliers' advances go in the same table and the same NUMCLI field as the customers'
        // down payments. The separate code ranges keep the two kinds of account from mixing.
        if (i % 5 == 0)
            aggiungi("ACCONTI", {{"NUMCLI", fornitore},
                                 {"ACCONTO", importo()},
                                 {"COMMENTO", "ANTICIPO"},
                                 {"DATA", d2},
                                 {"MYDATA", k2}});
    }
    for (int c : {1, 2, 3, 4, 11, 12, 13}) {
        const bool isCliente = c < 10;
        const QString codice = QString::number(c);
        // Each account opens with a different balance, 10.5 for code 1 up to 136.5 for code 13.
        const double apertura = c * 10.5;
        // Set afresh for each account, as the build may change it.
        QString dal = "01/03/2025";
        const TotaliEstratto t =
            BuildEstrattoConto(FDB->Database, isCliente, codice, apertura, dal, "30/04/2026", false);
        const QStringList footer = peer(isCliente, codice, apertura, "01/03/2025", "30/04/2026");
        ASSERT_EQ(footer.size(), 3) << c;
        // Half a cent of tolerance takes up the rounding of binary sums but not a difference of a
        // whole cent.
        EXPECT_NEAR(t.dare, footer[0].toDouble(), 0.005) << c;
        EXPECT_NEAR(t.avere, footer[1].toDouble(), 0.005) << c;
        EXPECT_GT(footer[2].toInt(), 4) << c; // some movements in the period
    }
}

TEST_F(EstrattoContoTest, PrintedAndPreviewed)
{
    setConfig({{"RAGIONE", "Ferramenta Rossi S.r.l."}, {"PIVA", "01234567890"}});
    makeConfig();
    documento("VENDITE", {{"NUMCLI", "7"},
                          {"NUMFAT", "1"},
                          {"TIPO", "F"},
                          {"DATAFAT", "10/12/2025"},
                          {"MYDATA", "20251210"},
                          {"TOTALE", "50"}});
    documento("VENDITE",
              {{"NUMCLI", "7"},
               {"NUMFAT", "4"},
               {"TIPO", "F"},
               {"DATAFAT", "15/01/2026"},
               {"MYDATA", "20260115"},
               {"TOTALE", "80"},
               {"PAGAMENTO", "RIMESSA DIRETTA"}},
              {{"15/02/2026", "40", false}, {"15/03/2026", "40", true}});
    // The build fills PRIMANOT and must come before the table is opened for the report; its totals
    // go to the layout for the footer.
    const TotaliEstratto t = cliente("7", 100, "01/01/2026", "31/03/2026");
    // This local table hides the fixture's method of the same name. It is declared before the
    // report that reads it, so it outlives it.
    db::Table primanota(&FDB->Database, "PRIMANOT", "MYDATA");
    primanota.open();
    const plat::ListReport report =
        LayoutEstratto("01/01/2026", "31/03/2026", "ROSSI MARIO SNC", t).report(&primanota);
    const QString pdf = dir.file("estratto.pdf");
    QString errore;
    ASSERT_TRUE(report.print(plat::PrintDestination::pdf(pdf), &errore)) << errore.toStdString();
    // `-layout` keeps the columns side by side as on the page, and the final "-" sends the text to
    // standard output.
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0);
    expectGolden("foundation/golden/estratto-conto.txt", QString::fromUtf8(r.out));

    // The preview draws the same texts on its page image.
    plat::RecordingCanvas canvas(QSize(776, 1150), 96);
    // One page is expected, and the golden text below is taken from the first page alone.
    EXPECT_EQ(report.draw(canvas), 1);
    expectGolden("foundation/golden/estratto-conto-anteprima.txt",
                 canvas.pages().front().textList().join('\n') + '\n');
}

} // namespace
