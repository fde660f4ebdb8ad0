// The supplier archive: balances, filters, delete, the export read back by Python's csv and the
// list print read back by pdftotext.
#include "foundation/accounts/Fornitori.h"
#include "ContiRows.h"
#include "FileBytes.h"
#include "FormInput.h"
#include "Golden.h"
#include "Peers.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "platform/DBGrid.h"
#include "platform/ListPreview.h"
#include "platform/PrintJob.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

// Checks the supplier archive from rows written straight into the tables. archivio() lays down
// three suppliers with purchases and down payments, then apri() creates the global form and opens
// it on them, and the tests work its filters, buttons and period panel. Results are read from the
// grid, the total boxes, the tables and the files produced, the last through outside programs so
// that the form's own code does not vouch for itself. The statement tests also meet a modal
// preview, which a timer queued beforehand has to close.
class FornitoriTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecTot = 2; // amounts as the golden files show them
        setConfig({{"RAGIONE", "Ferramenta Rossi S.r.l."}, {"RAGION2", "Via Roma 1 - Bologna"}});
        makeConfig();
    }
    void TearDown() override
    {
        delete FFornitori;
        StartupFixture::TearDown();
    }
    // `altre` is taken by value, so the code and the name can be added to it without touching the
    // caller's list.
    void fornitore(int codice, const QString &nome, Celle altre = {})
    {
        altre.push_back({"CODICE", QString::number(codice)});
        altre.push_back({"NOME", nome});
        aggiungi("FORNITOR", altre);
    }
    // Called once in a test, after its rows are written: a second call would overwrite the pointer
    // and TearDown would free the later form only.
    TFFornitori &apri()
    {
        FFornitori = new TFFornitori;
        FFornitori->OpenArchive();
        return *FFornitori;
    }
    std::vector<QStringList> righe() { return righeGriglia(FFornitori->g1); }
    void archivio()
    {
        // AVERE 200, purchases 300, a return of 50, 100 paid.
        fornitore(11, "ACME SRL", {{"AVERE", "200"}, {"CITTA", "Milano"}, {"PIVACF", "01234567890"}});
        // Of the two instalments just the one marked true is paid, which gives the 100 in the
        // first amount column.
        documento("ACQUISTI", {{"NUMFOR", "11"}, {"TIPO", "F"}, {"TOTALE", "300"}},
                  {{"10/01/2026", "100", true}, {"10/02/2026", "200", false}});
        documento("ACQUISTI", {{"NUMFOR", "11"}, {"TIPO", "R"}, {"TOTALE", "50"}});
        fornitore(12, "BETA SPA", {{"CITTA", "Forlì"}});
        // Down payments carry the supplier's code in NUMCLI, and ISCLIENTE False tells them from a
        // customer's. The two add up to 75.
        aggiungi("ACCONTI", {{"NUMCLI", "12"}, {"ACCONTO", "70"}, {"ISCLIENTE", "False"}});
        aggiungi("ACCONTI", {{"NUMCLI", "12"}, {"ACCONTO", "5"}, {"ISCLIENTE", "False"}});
        // A code for which no balance is kept: its purchase of 10 must show neither in its row nor
        // in the totals.
        fornitore(30005, "ZETA OLTRE");
        documento("ACQUISTI", {{"NUMFOR", "30005"}, {"TIPO", "F"}, {"TOTALE", "10"}});
    }
};

TEST_F(FornitoriTest, BalancesFiltersAndTotals)
{
    archivio();
    TFFornitori &f = apri();
    auto r = righe();
    ASSERT_EQ(r.size(), 3u);
    // The second amount is 200 + 300 - 50 = 450, the first is the 100 paid, and the balance is 450
    // - 100 = 350. A supplier with down payments alone goes negative, 0 - 75.
    EXPECT_EQ(r[0], QStringList({"11", "ACME SRL", "100,00", "450,00", "350,00"}));
    EXPECT_EQ(r[1], QStringList({"12", "BETA SPA", "75,00", "0,00", "-75,00"}));
    EXPECT_EQ(r[2], QStringList({"30005", "ZETA OLTRE", "", "", ""}));
    // The accumulators are indexed by supplier code and leave out the opening AVERE, so Accum2[11]
    // holds 300 - 50 = 250 and the 200 is added here to reach the figure in the grid.
    CalcolaSaldi(FDB->Database, false);
    EXPECT_EQ(FormatNumero(200 + Accum2[11], DecTot), "450,00");
    EXPECT_EQ(FormatNumero(Accum1[12], DecTot), "75,00");
    // Totals of the rows with a balance: 100 + 75 = 175, 450 + 0 = 450 and 350 - 75 = 275.
    EXPECT_EQ(QStringList({f.pd->text(), f.pa->text(), f.ps->text()}),
              QStringList({"175,00", "450,00", "275,00"}));

    f.ENome->setText("B");
    ASSERT_EQ(righe().size(), 1u);
    // The totals follow the filter: with BETA alone in the grid its 75 is what remains.
    EXPECT_EQ(f.pd->text(), "75,00");
    f.ENome->clear();
    // The box is read as a code and not as a condition, so this text finds no supplier instead of
    // all three.
    f.Ecodice->setText("11 OR 1=1");
    EXPECT_EQ(righe().size(), 0u);
    f.Ecodice->setText("11");
    ASSERT_EQ(righe().size(), 1u);
    EXPECT_EQ(righe()[0][1], "ACME SRL");
}

TEST_F(FornitoriTest, DeleteRemovesDownPaymentsOnly)
{
    archivio();
    TFFornitori &f = apri();
    // The delete button acts on the table's current record, so the row is located before each
    // question.
    ASSERT_TRUE(f.TTable.locate("NOME", "BETA SPA"));
    dialogs.expectConfirm("Eliminare il Fornitore selezionato?", false);
    f.SpeedButton4Click();
    ASSERT_TRUE(f.TTable.locate("NOME", "BETA SPA"));
    // Enter on the question, from "Elimina", is the way back as well.
    const qsizetype fornitori = readDbf(dir.file("DATI/FORNITOR.DBF")).size();
    // Enter takes the question's default answer, which must be the one that deletes nothing. The
    // real button is clicked here so that the key follows the same path as for a user.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Eliminare il Fornitore selezionato?");
    QTest::mouseClick(f.RxSpeedButton7, Qt::LeftButton);
    // Nothing pending means that the question was really asked; without this a button that did
    // nothing would pass as well.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(readDbf(dir.file("DATI/FORNITOR.DBF")).size(), fornitori);
    ASSERT_TRUE(f.TTable.locate("NOME", "BETA SPA"));
    dialogs.expectConfirm("Eliminare il Fornitore selezionato?", true);
    f.SpeedButton4Click();
    EXPECT_FALSE(f.TTable.locate("NOME", "BETA SPA"));
    db::Table acconti(&FDB->Database, "ACCONTI");
    acconti.open();
    // Both rows of ACCONTI belonged to BETA, so removing the supplier empties the table.
    EXPECT_EQ(acconti.recordCount(), 0);
    // Purchases stay when their supplier goes.
    ASSERT_TRUE(f.TTable.locate("NOME", "ACME SRL"));
    dialogs.expectConfirm("Eliminare il Fornitore selezionato?", true);
    f.SpeedButton4Click();
    db::Table acquisti(&FDB->Database, "ACQUISTI");
    acquisti.open();
    // Two purchases of ACME and one of the supplier 30005, all written by archivio().
    EXPECT_EQ(acquisti.recordCount(), 3);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(FornitoriTest, ExportReadsBackWithPythonCsv)
{
    archivio();
    TFFornitori &f = apri();
    const QString file = dir.file("archivio/FO.XLS");
    // The expected dialogs are queued in the order they appear: first the file name, then the
    // message of success.
    dialogs.expectSaveFile(file).expectInformation("Esportazione dati eseguita con successo.");
    f.RxSpeedButton10Click();
    // Despite its extension the file is tab-separated text in code page 1252. Opening it with
    // newline='' leaves the line ends to the csv reader.
    const auto r = peers::python("import csv,sys\n"
                                 "for row in csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),"
                                 "delimiter='\\t'): print('|'.join(row))\n",
                                 {file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A supplier without a VAT number gives an empty cell between two separators, so the amounts
    // stay in their columns. The one without a balance has its cells empty, not zero.
    EXPECT_EQ(QString::fromUtf8(r.out), "ARCHIVIO FORNITORI\n \nRAGIONE SOCIALE|CITTA|P.IVA|DARE|AVERE\n"
                                        "ACME SRL|Milano|01234567890|100,00|450,00\n"
                                        "BETA SPA|Forlì||75,00|0,00\n"
                                        "ZETA OLTRE||||\n");
}

TEST_F(FornitoriTest, ListPrint)
{
    archivio();
    TFFornitori &f = apri();
    const QString pdf = dir.file("fornitori.pdf");
    // The print destination is shared by the whole program, so it is put back as soon as the list
    // is printed; otherwise a later print would go to this file too.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    f.bprintClick();
    plat::PrintJob::setCurrent({});
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    // Any run of blanks is accepted between the totals, so wrong figures are told apart from a
    // mere change of spacing, which the golden text reports.
    EXPECT_TRUE(text.contains(QRegularExpression("TOTALI\\s+175,00\\s+450,00\\s+275,00")));
    expectGolden("foundation/golden/fornitori-elenco.txt", text);
}

TEST_F(FornitoriTest, StatementPreviewedFromThePeriodPanel)
{
    archivio();
    // The one dated purchase. Those of archivio() carry no date and so fall before the period,
    // while this one lies inside March.
    aggiungi("ACQUISTI", {{"NUMFOR", "11"},
                          {"TIPO", "F"},
                          {"NUMERO", "A/77"},
                          {"DATAFAT", "02/03/2026"},
                          {"MYDATA", "20260302"},
                          {"TOTALE", "99"}});
    TFFornitori &f = apri();
    ASSERT_TRUE(f.TTable.locate("NOME", "ACME SRL"));
    f.RxSpeedButton8Click();
    EXPECT_TRUE(f.PnFatturato->isVisibleTo(&f));
    EXPECT_FALSE(f.g1->isEnabled());
    f.dei->setText("01/03/2026");
    f.def->setText("31/03/2026");
    // The preview is modal: close it as soon as it shows, noting what it shows.
    QString titolo;
    int pagine = 0;
    // Queued before the click because RxSpeedButton4Click does not return while the preview is
    // open: the timer fires inside the preview's own event loop. If no preview is there the title
    // stays empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<plat::ListPreview *>(QApplication::activeModalWidget());
        if (!p)
            return;
        titolo = p->windowTitle();
        pagine = p->pageCount();
        p->close();
    });
    f.RxSpeedButton4Click();
    EXPECT_EQ(titolo, "ESTRATTO CONTO");
    EXPECT_EQ(pagine, 1);
    EXPECT_FALSE(f.PnFatturato->isVisibleTo(&f)); // the supplier's panel closes after the preview
    EXPECT_TRUE(f.g1->isEnabled());
    db::Table primanota(&FDB->Database, "PRIMANOT", "MYDATA");
    primanota.open();
    QStringList righe;
    // Running balance in the last column: 100 paid less 200 + 300 gives -400, the invoice of 99
    // brings it to -499, and the closing row has the period alone, -99.
    for (; !primanota.eof(); primanota.next())
        righe << primanota.fieldByName("DESCRIZION").asString() + "|" +
                     primanota.fieldByName("BANK0E").asString() + "|" +
                     primanota.fieldByName("BANK1E").asString();
    // Before the period: AVERE 200, the undated invoice of 300 and its paid 100; the return counts
    // by its first instalment, which it lacks. The invoice of March in the period.
    EXPECT_EQ(righe.join("; ").toStdString(),
              QStringList({"PARZIALI PRIMA DEL 01/03/2026|500|-400", "Fattura N° A/77|99|-499",
                           "PARZIALI DAL 01/03/2026 AL 31/03/2026|99|-99"})
                  .join("; ")
                  .toStdString());
}

} // namespace

namespace {

// The statement's preview pressing its own "Stampa" while no printer is installed.
void stampaDallAnteprima(TFFornitori &f)
{
    // ASSERT leaves this helper only; the calling test carries on.
    ASSERT_TRUE(f.TTable.locate("NOME", "ACME SRL"));
    f.RxSpeedButton8Click();
    f.dei->setText("01/03/2026");
    f.def->setText("31/03/2026");
    bool premuto = false;
    // The locals captured by reference are still alive when this runs, since the click below
    // returns only after the preview has closed.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<plat::ListPreview *>(QApplication::activeModalWidget());
        if (!p)
            return;
        // Found by object name, as the preview's button is not reached through the form. The click
        // runs the whole print, its dialogs included, before the next line.
        if (auto *stampa = p->findChild<QPushButton *>("bprint")) {
            stampa->click();
            premuto = true;
        }
        // Closed whether or not the button was found, or the test would hang in the modal loop.
        p->close();
    });
    f.RxSpeedButton4Click();
    EXPECT_TRUE(premuto);
}

TEST_F(FornitoriTest, StatementPreviewPrintsToAPdfFileWithoutAPrinter)
{
    archivio();
    aggiungi("ACQUISTI", {{"NUMFOR", "11"},
                          {"TIPO", "F"},
                          {"NUMERO", "A/77"},
                          {"DATAFAT", "02/03/2026"},
                          {"MYDATA", "20260302"},
                          {"TOTALE", "99"}});
    TFFornitori &f = apri();
    plat::PrintJob::setCurrent({}); // no printer installed

    // The user is asked for a PDF file, which then holds the statement.
    const QString pdf = dir.file("estratto");
    dialogs.expect(plat::DialogKind::SaveFile, "Stampa su file PDF", plat::Answer::Ok, pdf);
    stampaDallAnteprima(f);
    EXPECT_EQ(dialogs.pending(), 0);
    // The name was given without an extension, and the file is found with ".pdf" added to it.
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf + ".pdf", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains("ESTRATTO CONTO")) << text.toStdString();
    EXPECT_TRUE(text.contains("Fattura N° A/77")) << text.toStdString();

    // A file that cannot be written is said, not dropped.
    dialogs
        .expect(plat::DialogKind::SaveFile, "Stampa su file PDF", plat::Answer::Ok,
                dir.file("manca/estratto.pdf"))
        .expectError("Impossibile scrivere il file");
    // A full second round from the period panel, which the first preview left closed. The test
    // does not create the folder "manca", hence the error.
    stampaDallAnteprima(f);
    EXPECT_EQ(dialogs.pending(), 0);
}

} // namespace
