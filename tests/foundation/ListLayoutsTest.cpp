// The three list layouts printed to PDF and read back with pdftotext, against golden texts.
#include "Peers.h"
#include "StartupFixture.h"
#include "foundation/printing/ARCPREP.h"
#include "foundation/printing/ESTRCONT.h"
#include "foundation/printing/Simprep.h"

namespace {

// Prints each report layout to a PDF and compares the text that pdftotext finds in it with a
// golden file. A test adds its rows, opens a table on them, fills the headings and totals of the
// report form and passes the report to expectGolden(), which prints, extracts and compares. The
// forms take their totals as ready-made text, so the figures in a test have to be kept in step
// with its rows by hand.
const QString kGolden = QStringLiteral(ZEST_SOURCE_DIR "/tests/foundation/golden/");

class ListLayoutsTest : public StartupFixture {
  protected:
    // Values are given as text, as a user would type them, with a decimal comma; the record is
    // written by the post() at the end.
    void add(const QString &table, const std::vector<std::pair<QString, QString>> &cells)
    {
        db::Table t(&FDB->Database, table);
        t.open();
        t.append();
        for (const auto &[column, value] : cells)
            t.fieldByName(column).setString(value);
        t.post();
    }
    // The report printed to PDF, as pdftotext reads it; compared with the golden file `name`.
    void expectGolden(const plat::ListReport &report, const QString &name)
    {
        const QString pdf = dir.file(name + ".pdf");
        QString error;
        ASSERT_TRUE(report.print(plat::PrintDestination::pdf(pdf), &error)) << error.toStdString();
        // Run without -layout, so the golden text follows the order of the texts and does not
        // record the width of the columns.
        const auto r = peers::run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        ASSERT_EQ(r.exitCode, 0);
        const QString text = QString::fromUtf8(r.out);
        QFile golden(kGolden + name + ".txt");
        // Being set is enough, whatever the value. The file is then rewritten and nothing is
        // compared, so such a run proves nothing about the layout.
        if (qEnvironmentVariableIsSet("ZEST_WRITE_GOLDEN")) {
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
            golden.write(r.out);
            return;
        }
        // The ASSERTs here return from this function alone; a test goes on after a failed
        // comparison.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
        EXPECT_EQ(text.toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
    }
    const QString company = QStringLiteral("Ferramenta Rossi S.r.l. - P.IVA 01234567890");
};

TEST_F(ListLayoutsTest, DocumentList)
{
    add("VENDITE", {{"NUMREG", "1"},
                    {"CLIENTE", "BIANCHI MARIO"},
                    {"DATAFAT", "03/02/2026"},
                    {"NUMFAT", "1"},
                    {"PAGAMENTO", "RIMESSA DIRETTA"},
                    {"IMPONIBILE", "1000"},
                    {"IMPOSTA", "220"},
                    {"TOTALE", "1220"}});
    add("VENDITE", {{"NUMREG", "2"},
                    {"CLIENTE", "VERDI & FIGLI"},
                    {"DATAFAT", "10/02/2026"},
                    {"NUMFAT", "2"},
                    {"PAGAMENTO", "RI.BA. 30 GG"},
                    {"IMPONIBILE", "50,5"},
                    {"IMPOSTA", "11,11"},
                    {"TOTALE", "61,61"}});
    // Opened on the NUMREG index, which fixes the order of the printed rows.
    db::Table vendite(&FDB->Database, "VENDITE", "NUMREG");
    vendite.open();
    TSimpForm f;
    f.QRL1 = "ELENCO FATTURE";
    f.QRL2 = " ANNO 2026";
    f.QRL3 = company;
    // Sums of the two rows above: 1000 + 50,50, then 220 + 11,11, then 1220 + 61,61.
    f.qi = "1.050,50";
    f.qv = "231,11";
    f.qt = "1.281,61";
    expectGolden(f.report(&vendite), "documenti");

    // The same list by supplier name: the first column's label names the column it shows.
    TSimpForm g = f;
    // Applied to a copy made after the first report was compared, so the check on `f` shows that
    // the two forms share no column settings.
    g.setFirstColumn("CLIENTE");
    EXPECT_EQ(g.layout().columns[0].field, "CLIENTE");
    EXPECT_EQ(f.layout().columns[0].caption, "Cliente"); // the first value is untouched
}

TEST_F(ListLayoutsTest, EmptySourcePrintsTheFrame)
{
    db::Table vendite(&FDB->Database, "VENDITE");
    // The table is open but has no rows: headings and zero totals must still be printed.
    vendite.open();
    TSimpForm f;
    f.QRL1 = "ELENCO DDT";
    f.QRL2 = "FEBBRAIO 2026";
    f.QRL3 = company;
    f.qi = "0,00";
    f.qv = "0,00";
    f.qt = "0,00";
    expectGolden(f.report(&vendite), "documenti-vuoto");
}

TEST_F(ListLayoutsTest, ArticleList)
{
    add("ARTICOLI", {{"CODICE", "1"},
                     {"DESCRIZION", "VITE 4X40"},
                     {"CATEGORIA", "VITERIA"},
                     {"PREZZO1", "0,12"},
                     {"PREZZO2", "0,10"},
                     {"PREZZO3", "0,08"}});
    add("ARTICOLI", {{"CODICE", "2"},
                     {"DESCRIZION", "MARTELLO"},
                     {"CATEGORIA", "UTENSILI"},
                     {"PREZZO1", "12,5"},
                     {"PREZZO2", "11"},
                     {"PREZZO3", "10"}});
    db::Table articoli(&FDB->Database, "ARTICOLI", "CODICE");
    articoli.open();
    TSArcForm f;
    f.QRL1 = "ARCHIVIO ARTICOLI";
    f.QRL3 = company;
    // The columns are bound to fields by name, so the same layout can serve other price lists.
    f.QR0.field = "CODICE";
    f.QR1.caption = "Descrizione";
    f.QR1.field = "DESCRIZION";
    f.QR3.field = "CATEGORIA";
    f.QR4.field = "PREZZO1";
    f.QR5.field = "PREZZO2";
    // The last column is computed: its field is emptied and the function below builds the cell
    // from the table it is given, here the third price followed by the euro sign.
    f.QR6.field.clear();
    f.QR6.text = [](db::Table &t) { return t.fieldByName("PREZZO3").asString() + " €"; };
    expectGolden(f.report(&articoli), "articoli");
}

TEST_F(ListLayoutsTest, AccountStatement)
{
    // BANK1E carries the running balance, worked out by hand: 100, then 100 + 244 = 344, then 344
    // - 300 = 44.
    add("PRIMANOT",
        {{"DESCRIZION", "SALDO PRECEDENTE"}, {"DATA", "01/01/2026"}, {"BANK0U", "100"}, {"BANK1E", "100"}});
    add("PRIMANOT",
        {{"DESCRIZION", "FATTURA N. 3"}, {"DATA", "15/01/2026"}, {"BANK0U", "244"}, {"BANK1E", "344"}});
    add("PRIMANOT",
        {{"DESCRIZION", "PAGAMENTO"}, {"DATA", "31/01/2026"}, {"BANK0E", "300"}, {"BANK1E", "44"}});
    db::Table primanota(&FDB->Database, "PRIMANOT");
    primanota.open();
    TFEstrConto f;
    f.QRL1 = "ESTRATTO CONTO";
    f.QRL2 = "DAL 01/01/2026 AL 31/01/2026";
    f.QRL4 = company;
    // The lower-case qrl3 is the account holder's name and a different member from the QRL3 of the
    // other forms; the company goes in QRL4 here.
    f.qrl3 = "BIANCHI MARIO";
    // The totals agree with the rows: 100 + 244 = 344 on one side, 300 on the other, and 44 left.
    f.q1 = "344,00";
    f.q2 = "300,00";
    f.q3 = "44,00";
    expectGolden(f.report(&primanota), "estratto");
}

} // namespace
