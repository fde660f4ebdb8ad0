// The customer archive: balances against the balance routine, filters, searches, delete, the
// export read back by Python's csv and the list print read back by pdftotext.
#include "foundation/accounts/Clienti.h"
#include "../platform/PdfColumns.h"
#include "ContiRows.h"
#include "FileBytes.h"
#include "FormInput.h"
#include "Golden.h"
#include "Peers.h"
#include "foundation/accounts/ContiParts.h"
#include "foundation/shared/Giacenze.h"
#include "foundation/shared/Routines.h"
#include "platform/Clock.h"
#include "platform/DBGrid.h"
#include "platform/PrintJob.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

namespace {

// Drives the customer form without a user. Rows are written to the tables before apri() opens the
// form, answers are queued in dialogs before the click that asks for them, and results are read
// from the grid, the total labels, the current record or the files written.
class ClientiTest : public StartupFixture {
  protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        DecTot = 2; // amounts as the golden files show them
        makeConfig();
    }
    void TearDown() override
    {
        // The form works on an open table, so it goes before the base fixture takes down what it
        // set up.
        delete FClienti;
        StartupFixture::TearDown();
    }
    // The caller's extra cells come first, and the code and name are appended to them. Passing
    // CODICE or NOME in altre as well would put that field in the row twice.
    void cliente(int codice, const QString &nome, Celle altre = {})
    {
        altre.push_back({"CODICE", QString::number(codice)});
        altre.push_back({"NOME", nome});
        aggiungi("CLIENTI", altre);
    }
    // Keeps the form in the global FClienti, which righe(), corrente() and TearDown() read. Call
    // it once per test, since a second call would lose the first form. The form is not shown:
    // OpenArchive() alone is enough to fill the grid.
    TFClienti &apri()
    {
        FClienti = new TFClienti;
        FClienti->OpenArchive();
        return *FClienti;
    }
    // Cells as the grid shows them: code, name, Dare, Avere, balance. Rows come in name order, so
    // with archivio() loaded, index 3 is ROSSI MARIO, after BIANCHI, ROMANO and RONCHI.
    std::vector<QStringList> righe() { return righeGriglia(FClienti->g1); }
    // Reads the record the table stands on, which is what the searches move and the delete acts
    // upon.
    QString corrente() { return FClienti->TTable.fieldByName("NOME").asString(); }

    // A small archive: opening balances, immediate and deferred invoices with paid and unpaid
    // instalments, a credit note, receipts and down payments, and a customer beyond 29999.
    void archivio()
    {
        cliente(1, "ROSSI MARIO", {{"DARE", "100"}, {"PIVACF", "01234567890"}, {"TELEFONO", "0511234"}});
        cliente(2, "BIANCHI LUCA", {{"MOBILE", "3331234567"}, {"FAX", "051999"}});
        // Shares its telephone number with ROSSI MARIO, so a search by that number has two
        // candidates.
        cliente(3, "ROMANO SPA", {{"DARE", "12,5"}, {"PIVACF", "09876543210"}, {"TELEFONO", "0511234"}});
        cliente(4, "VERDI ANNA");
        // Has a down payment but no sales document, the case in which a delete asks a single
        // question.
        cliente(30001, "RONCHI OLTRE");
        // An instalment is date, amount and whether it is paid. The paid 30 counts as collected,
        // while the unpaid 20 stays in the balance.
        documento("VENDITE", {{"NUMCLI", "1"}, {"CLIENTE", "ROSSI MARIO"}, {"TIPO", "F"}, {"TOTALE", "50"}},
                  {{"10/01/2026", "30", true}, {"10/02/2026", "20", false}});
        documento("VENDITE", {{"NUMCLI", "3"}, {"CLIENTE", "ROMANO SPA"}, {"TIPO", "S"}, {"TOTALE", "1220"}},
                  {{"10/01/2026", "610", true}, {"10/02/2026", "610", true}});
        // The credit note lowers both sides of ROMANO SPA: Dare is 12,5 + 1220 - 100 = 1.132,50
        // and Avere is 610 + 610 - 100 = 1.120,00.
        documento("VENDITE", {{"NUMCLI", "3"}, {"CLIENTE", "ROMANO SPA"}, {"TIPO", "N"}, {"TOTALE", "100"}},
                  {{"15/02/2026", "100", true}});
        // A receipt counts as Dare and a down payment as Avere, so BIANCHI LUCA shows 45,35 and
        // 20,00.
        aggiungi("RICEVUTE", {{"NUMCLI", "2"}, {"TOTALE", "45,35"}});
        aggiungi("ACCONTI", {{"NUMCLI", "2"}, {"ACCONTO", "20"}, {"ISCLIENTE", "True"}});
        aggiungi("ACCONTI", {{"NUMCLI", "4"}, {"ACCONTO", "5"}, {"ISCLIENTE", "True"}});
        // This invoice of 9 must not reach the balances or the totals, because its customer's code
        // is beyond the range that has them.
        aggiungi("VENDITE",
                 {{"NUMCLI", "30001"}, {"CLIENTE", "RONCHI OLTRE"}, {"TIPO", "F"}, {"TOTALE", "9"}});
    }
};

TEST_F(ClientiTest, BalancesAreThoseOfTheBalanceRoutine)
{
    archivio();
    TFClienti &f = apri();
    // Copied before CalcolaSaldi() refills the shared arrays, so the form's figures cannot come
    // from the run they are compared with.
    const auto shown = righe();
    CalcolaSaldi(FDB->Database, true);
    ASSERT_EQ(shown.size(), 5u);
    double dare = 0, avere = 0;
    for (const QStringList &r : shown) {
        const int codice = r[0].toInt();
        if (codice >= 30000) {
            // The three amount cells must be blank, not zero. The loop leaves here before the code
            // is used as an index into Accum1 and Accum2.
            EXPECT_EQ(r.mid(2), QStringList({"", "", ""})) << r[1].toStdString();
            continue;
        }
        db::Table c(&FDB->Database, "CLIENTI", "CODICE");
        c.open();
        ASSERT_TRUE(c.findKey(codice));
        // Accum2 holds what was invoiced and Accum1 what was collected, both indexed by customer
        // code. The opening balance is not in Accum2, so it is added from the customer's own
        // record.
        const double fatt = c.fieldByName("DARE").asFloat() + Accum2[codice];
        const double inc = Accum1[codice];
        dare += fatt;
        avere += inc;
        EXPECT_EQ(r[2], FormatNumero(fatt, DecTot)) << r[1].toStdString();
        EXPECT_EQ(r[3], FormatNumero(inc, DecTot)) << r[1].toStdString();
        EXPECT_EQ(r[4], FormatNumero(fatt - inc, DecTot)) << r[1].toStdString();
    }
    // DARE 100 + invoice 50, 30 collected.
    EXPECT_EQ(shown[3], QStringList({"1", "ROSSI MARIO", "150,00", "30,00", "120,00"}));
    // The totals add the unrounded figures and are formatted once: 45,35 + 1.132,50 + 150 =
    // 1.327,85 Dare, 20 + 1.120 + 30 + 5 = 1.175,00 Avere, hence 152,85.
    EXPECT_EQ(f.pd->text(), FormatNumero(dare, DecTot));
    EXPECT_EQ(f.pa->text(), FormatNumero(avere, DecTot));
    EXPECT_EQ(f.ps->text(), FormatNumero(dare - avere, DecTot));

    // The balances stay those of the archive's own computation when another routine refills
    // the shared arrays.
    CalcolaSaldi(FDB->Database, false);
    // Without the reload the grid could go on showing cells it had already read, and the check
    // would prove nothing about where the figures come from.
    f.g1->cursorModel()->reload();
    EXPECT_EQ(righe()[3][2], "150,00");
}

TEST_F(ClientiTest, NameAndCodeFilters)
{
    archivio();
    TFClienti &f = apri();
    f.ENome->setText("RO");
    auto r = righe();
    ASSERT_EQ(r.size(), 3u); // ROMANO, RONCHI, ROSSI
    EXPECT_EQ(r[0][1], "ROMANO SPA");
    // The totals follow the filter: 1.132,50 for ROMANO, with its credit note taken off, plus
    // 150,00 for ROSSI.
    EXPECT_EQ(f.pd->text(), "1.282,50"); // 12,5 + 1220 + 50 + 100 + 0 for RONCHI
    // The name filter is still "RO" here, and customer 3 satisfies both.
    f.Ecodice->setText("3");
    r = righe();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0][1], "ROMANO SPA");

    // A code is a whole number: anything else selects nothing, whatever it holds.
    f.ENome->clear();
    // The second text would match all the rows if it were pasted into a condition, the third has a
    // stray quote, and the last is a number but not a whole one.
    for (const char *testo : {"abc", "1 OR NOME>''", "3'", "1.5"}) {
        f.Ecodice->setText(testo);
        EXPECT_EQ(righe().size(), 0u) << testo;
        EXPECT_EQ(f.pd->text(), "0,00");
    }
    // An empty code means no filter, unlike an invalid one: all five customers return.
    f.Ecodice->clear();
    EXPECT_EQ(righe().size(), 5u);
}

TEST_F(ClientiTest, SearchByVatNumberAndPhones)
{
    archivio();
    TFClienti &f = apri();
    // The answer has to be queued before the click, because the handler asks for it while it runs.
    dialogs.expectInput("Inserisci la P.IVA", "09876543210");
    f.bcercaClick();
    EXPECT_EQ(corrente(), "ROMANO SPA");
    // The first in name order with that number.
    dialogs.expectInput("Inserisci il N° Telefono", "0511234");
    f.RxSpeedButton2Click();
    EXPECT_EQ(corrente(), "ROMANO SPA");
    dialogs.expectInput("Inserisci il N° Cellulare", "3331234567");
    f.b2Click();
    EXPECT_EQ(corrente(), "BIANCHI LUCA");
    // No match: the message, and the row stays.
    dialogs.expectInput("Inserisci il N° Fax", "0000").expectInformation("Cliente inesistente!");
    f.b3Click();
    EXPECT_EQ(corrente(), "BIANCHI LUCA");
    // BIANCHI LUCA is already the current row, and no message is expected, so the search must
    // consider the current record too.
    dialogs.expectInput("Inserisci il N° Fax", "051999");
    f.b3Click();
    EXPECT_EQ(corrente(), "BIANCHI LUCA");
    EXPECT_EQ(dialogs.shown().back().title, "Ricerca Cliente");
    // Cancelling the question is not a failed search: no message follows and the row stays.
    dialogs.expectCancel(plat::DialogKind::Input);
    f.bcercaClick();
    EXPECT_EQ(corrente(), "BIANCHI LUCA");
}

TEST_F(ClientiTest, DeletingACustomerWithDocumentsAsksFirst)
{
    archivio();
    TFClienti &f = apri();
    // Opens a new table at each call, so the count does not depend on a cursor left open from
    // before the delete.
    auto acconti = [] {
        db::Table t(&FDB->Database, "ACCONTI");
        t.open();
        return t.recordCount();
    };
    // The delete works on the current record, so the customer has to be located first.
    ASSERT_TRUE(f.TTable.locate("NOME", "ROSSI MARIO"));
    dialogs.expectConfirm("Eliminare il cliente selezionato?", true)
        .expectConfirm("Il cliente è legato a documenti di vendita in archivio!", false);
    f.SpeedButton4Click();
    EXPECT_TRUE(f.TTable.locate("NOME", "ROSSI MARIO"));
    // Two reflex Enters on "Elimina" delete nobody: each question's default is the way back.
    const qsizetype clienti = readDbf(dir.file("DATI/CLIENTI.DBF")).size();
    // The first click must stop at the first question. The second click is let past it, to try
    // Enter on the warning about documents.
    dialogs.expectEnter(plat::DialogKind::Confirm, "Eliminare il cliente selezionato?");
    QTest::mouseClick(f.RxSpeedButton7, Qt::LeftButton);
    dialogs.expectConfirm("Eliminare il cliente selezionato?", true)
        .expectEnter(plat::DialogKind::Confirm, "Il cliente è legato a documenti di vendita in archivio!");
    QTest::mouseClick(f.RxSpeedButton7, Qt::LeftButton);
    // Nothing left pending proves that both questions were really asked, not skipped.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(readDbf(dir.file("DATI/CLIENTI.DBF")).size(), clienti);
    EXPECT_TRUE(f.TTable.locate("NOME", "ROSSI MARIO"));

    dialogs.expectConfirm("Eliminare il cliente selezionato?", true)
        .expectConfirm("Il cliente è legato a documenti di vendita in archivio!", true);
    f.SpeedButton4Click();
    EXPECT_FALSE(f.TTable.locate("NOME", "ROSSI MARIO"));
    db::Table vendite(&FDB->Database, "VENDITE");
    vendite.open();
    // Two invoices, one type S document and one credit note: ROSSI's invoice is still there
    // although its customer is gone.
    EXPECT_EQ(vendite.recordCount(), 4); // documents are never touched

    // Without documents only the first question; its down payments go with it.
    ASSERT_EQ(acconti(), 2);
    ASSERT_TRUE(f.TTable.locate("NOME", "VERDI ANNA"));
    dialogs.expectConfirm("Eliminare il cliente selezionato?", false);
    f.SpeedButton4Click();
    EXPECT_EQ(acconti(), 2);
    // The refused delete left VERDI ANNA current, so no new locate is needed. Its down payment
    // does not count as a document, hence no second question.
    dialogs.expectConfirm("Eliminare il cliente selezionato?", true);
    f.SpeedButton4Click();
    EXPECT_FALSE(f.TTable.locate("NOME", "VERDI ANNA"));
    EXPECT_EQ(acconti(), 1);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(ClientiTest, ExportReadsBackWithPythonCsv)
{
    archivio();
    // The tab and the line break would each split the row if written as they are, the accented
    // letter tests the encoding, and the third decimal tests rounding.
    cliente(5, "TAB\tNEL NOME",
            {{"CLIENT1", "SECONDA\r\nRIGA"},
             {"CITTA", "Forlì"},
             {"ZONA", "Z1"},
             {"CODFISC", "RSSMRA"},
             {"DARE", "1234567,891"}});
    TFClienti &f = apri();
    const QString file = dir.file("archivio/CL.XLS");
    dialogs.expectSaveFile(file).expectInformation("Esportazione dati eseguita con successo.");
    f.BEsportaClick();
    // The name offered by the dialog is checked apart from the path given back, which is where the
    // file is written.
    EXPECT_TRUE(dialogs.shown()[0].text.endsWith("CL" + plat::Clock::today().toString("ddMMyy") + ".XLS"))
        << dialogs.shown()[0].text.toStdString();
    // Opening with newline='' leaves line ends to the csv reader, so a stray one inside a cell
    // would show up as an extra row. Joining with "|" makes empty cells countable.
    const auto r = peers::python(
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter='\\t'))\n"
        "for row in rows: print('|'.join(row))\n",
        {file});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    // Three head lines and six customers.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], "ARCHIVIO CLIENTI");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], "RAGIONE SOCIALE|CITTA|ZONA|P.IVA|COD.FISC.|DARE|AVERE");
    // The space after the name joins it to the second name field and stays when that field is
    // empty.
    EXPECT_EQ(lines[3], "BIANCHI LUCA |||||45,35|20,00");
    EXPECT_EQ(lines[4], "ROMANO SPA |||09876543210||1.132,50|1.120,00");
    EXPECT_EQ(lines[6], "ROSSI MARIO |||01234567890||150,00|30,00");
    // The cleaned cells keep the columns in place; codes beyond 29999 have no balances.
    EXPECT_EQ(lines[5], "RONCHI OLTRE ||||||");
    // A tab becomes one space, and CR and LF become one each, hence the two spaces before RIGA.
    // 1234567,891 is rounded to 1.234.567,89.
    EXPECT_EQ(lines[7], "TAB NEL NOME SECONDA  RIGA|Forlì|Z1||RSSMRA|1.234.567,89|0,00");

    // The grid shows the same figures.
    for (const QStringList &row : righe()) {
        if (row[1] == "ROMANO SPA") {
            EXPECT_EQ(row.mid(2, 2), QStringList({"1.132,50", "1.120,00"}));
        }
    }

    // A filter that lets nothing through still writes the three head lines.
    f.Ecodice->setText("999");
    dialogs.expectSaveFile(file).expectInformation();
    f.BEsportaClick();
    // Compared byte for byte, which also fixes the CRLF line ends that the csv reader would hide.
    EXPECT_EQ(readAll(file),
              QByteArray("ARCHIVIO CLIENTI\r\n \r\nRAGIONE SOCIALE\tCITTA\tZONA\tP.IVA\tCOD.FISC."
                         "\tDARE\tAVERE\r\n"));
}

TEST_F(ClientiTest, ListPrintsWithPageBreaksAndTotalsOnTheLastPage)
{
    setConfig({{"RAGIONE", "Ferramenta Rossi S.r.l."}, {"RAGION2", "Via Roma 1 - Bologna"}});
    // The configuration object is rebuilt so that it takes up the company name and address just
    // set, before the form is opened.
    delete FConfig;
    makeConfig();
    for (int i = 1; i <= 90; ++i) {
        // Zero-padded numbers make name order the same as code order, so the printed sequence is
        // predictable.
        cliente(i, QStringLiteral("CLIENTE %1").arg(i, 3, 10, QLatin1Char('0')),
                {{"ZONA", i % 2 ? "NORD" : "SUD"}, {"DARE", QString::number(i * 10)}});
        documento("VENDITE", {{"NUMCLI", QString::number(i)}, {"TIPO", "F"}, {"TOTALE", "100"}},
                  {{"10/01/2026", "40", i % 3 == 0}});
    }
    TFClienti &f = apri();
    const QString pdf = dir.file("clienti.pdf");
    // The print destination is global: it is set just before the click and put back right after,
    // so that no later print goes to this file.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    f.bprintClick();
    plat::PrintJob::setCurrent({});
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    // pdftotext ends each page with a form feed, so the split gives one entry per page and drops
    // the empty tail.
    const QStringList pages = text.split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    // Dare 40.950 + 9.000, Avere 30 x 40 collected.
    EXPECT_TRUE(
        pages.last().contains(QRegularExpression("TOTALI\\s+49\\.950,00\\s+1\\.200,00\\s+48\\.750,00")));
    EXPECT_FALSE(pages.first().contains("TOTALI"));
    EXPECT_TRUE(pages[1].contains("Ragione Sociale")); // headings on every page
    expectGolden("foundation/golden/clienti-elenco.txt", text);
}

// Customers of long names and nine-digit balances: on the printed list every name too wide for
// its column is whole on the lines under, and every amount, the totals included, stays whole
// inside its own.
TEST_F(ClientiTest, LongNamesAndNineDigitBalancesStayInsideTheirColumns)
{
    const QString nome = QStringLiteral("COOPERATIVA AGRICOLA ORTOFRUTTICOLA DELLA BASSA VALLE");
    for (int i = 1; i <= 3; ++i) {
        // The first 48 characters end with the space after BASSA, so the names are 49 long, end in
        // "BASSA 1" to "BASSA 3", and differ in the last character alone.
        cliente(i, nome.left(48) + QString::number(i), {{"ZONA", "NORD"}, {"DARE", "329218107.33"}});
        documento("VENDITE", {{"NUMCLI", QString::number(i)}, {"TIPO", "F"}, {"TOTALE", "100000000"}},
                  {{"10/01/2026", "100000000", true}});
    }
    TFClienti &f = apri();
    const QString pdf = dir.file("clienti.pdf");
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    f.bprintClick();
    plat::PrintJob::setCurrent({});
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const auto &parole = pagine[0];
    // Dare 3 x 429.218.107,33, Avere 3 x 100.000.000 collected.
    for (const char *cifra : {"429.218.107,33", "1.287.654.321,99", "300.000.000,00", "987.654.321,99"})
        EXPECT_TRUE(findWord(parole, QString::fromLatin1(cifra)))
            << cifra << " in " << pageText(parole).toStdString();
    // From x0 = 100 with c = (W - 200) / 19: name 9c, zone c, Dare, Avere and balance 3c each.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width();
    // Integer division, as whole units are needed for the borders: any remainder of the width is
    // left to the right of the last column.
    const int c = (pagina - 200) / 19;
    std::vector<int> bordi;
    // Borders in units of c: the name runs from 0 to 9, the zone from 9 to 10, then the three
    // amounts up to 19.
    for (const int b : {0, 9, 10, 13, 16, 19})
        bordi.push_back(100 + b * c);
    const PdfWord *testa = findWord(parole, QStringLiteral("Ragione"));
    ASSERT_TRUE(testa);
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(pdf, pagina));
    // The check starts just above the headings, leaving out the page title, which is not laid out
    // in these columns.
    for (const QString &e : columnFaults(parole, colonne, testa->yMin - 0.5))
        ADD_FAILURE() << e.toStdString();
    QStringList nomi;
    for (int i = 1; i <= 3; ++i)
        nomi << nome.left(48) + QString::number(i);
    // Starts below the headings and looks in the name column alone, where a wrapped name has to be
    // found complete over its lines.
    for (const QString &e : textsNotWhole(parole, colonne[0], testa->yMax + 0.5, nomi))
        ADD_FAILURE() << e.toStdString();
}

TEST_F(ClientiTest, StatementPrintedFromThePeriodPanel)
{
    archivio();
    // Dated on the day the statement will cover, so it must appear as a movement and not in the
    // partial sums before that day.
    aggiungi("ACCONTI", {{"NUMCLI", "1"},
                         {"ACCONTO", "12,5"},
                         {"COMMENTO", "ACCONTO CASSA"},
                         {"DATA", "15/01/2026"},
                         {"MYDATA", "20260115"},
                         {"ISCLIENTE", "True"}});
    TFClienti &f = apri();
    ASSERT_TRUE(f.TTable.locate("NOME", "ROSSI MARIO"));
    f.btnfatturatoClick(0);
    EXPECT_TRUE(f.ModoEstratto);
    EXPECT_EQ(f.pr1->text(), "ESTRATTO CONTO");
    // With the grid disabled, the customer cannot be changed while the panel is open for it.
    EXPECT_FALSE(f.g1->isEnabled());
    // "DAL" after "AL": the statement covers the "AL" day, and "DAL" shows it.
    f.dei->setText("31/12/2026");
    f.def->setText("15/01/2026");
    const QString pdf = dir.file("estratto.pdf");
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    f.BCliForClick(0);
    plat::PrintJob::setCurrent({});
    EXPECT_EQ(f.dei->text(), "15/01/2026");
    EXPECT_TRUE(f.PnFatturato->isVisibleTo(&f)); // the customer's panel stays open
    const auto r = peers::run("pdftotext", {"-layout", "-enc", "UTF-8", pdf, "-"});
    ASSERT_EQ(r.exitCode, 0);
    const QString text = QString::fromUtf8(r.out);
    EXPECT_TRUE(text.contains("ROSSI MARIO")) << r.out.toStdString();
    // Before the day: 100 + 50 = 150 Dare, 30 collected, 120 left. The down payment of 12,50 then
    // brings the balance to 107,50 and the collected total to 42,50.
    EXPECT_TRUE(
        text.contains(QRegularExpression("PARZIALI PRIMA DEL 15/01/2026\\s+150,00\\s+30,00\\s+120,00")))
        << r.out.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression("ACCONTO CASSA\\s+15/01/2026\\s+12,50\\s+107,50")));
    EXPECT_TRUE(text.contains(QRegularExpression("TOTALI\\s+150,00\\s+42,50\\s+107,50")));
    f.btncancelClick();
    EXPECT_FALSE(f.PnFatturato->isVisibleTo(&f));
    EXPECT_TRUE(f.g1->isEnabled());
}

} // namespace

// On an 800 x 600 screen every button and caption of the archive shows whole.
TEST_F(ClientiTest, CaptionsStayWholeOnASmallScreen)
{
    TFClienti &f = apri();
    f.resize(790, 480);
    // The form must be shown and its events processed before measuring, since the loops below skip
    // widgets that are not visible.
    f.show();
    QCoreApplication::processEvents();
    for (const QAbstractButton *b : f.findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->text().isEmpty()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        }
    for (const QLabel *l : f.findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && l->pixmap().isNull() && !l->wordWrap()) {
            EXPECT_GE(l->width(), l->minimumSizeHint().width()) << l->text().toStdString();
        }
    // The notes' caption beside the notes, upright as the other captions and whole, in their
    // column; a tall screen puts it over the notes.
    const auto *note = f.findChild<QLabel *>(QStringLiteral("LNote"));
    const auto *memo = f.findChild<QWidget *>(QStringLiteral("NOTE"));
    const auto *citta = f.findChild<QWidget *>(QStringLiteral("CITTA"));
    ASSERT_TRUE(note && memo && citta);
    // Positions are taken relative to the form, so widgets with different parents can be compared.
    const auto sinistra = [&f](const QWidget *w) { return w->mapTo(&f, QPoint(0, 0)).x(); };
    const auto alto = [&f](const QWidget *w) { return w->mapTo(&f, QPoint(0, 0)).y(); };
    EXPECT_EQ(note->text(), "NOTE");
    EXPECT_GE(note->width(), note->minimumSizeHint().width());
    EXPECT_GE(note->height(), note->fontMetrics().height());
    EXPECT_LT(sinistra(note), sinistra(memo));
    EXPECT_LT(sinistra(note), sinistra(citta));
    // This check and the next say that the heights of caption and notes overlap, which is what
    // beside means here.
    EXPECT_LT(alto(note), alto(memo) + memo->height());
    EXPECT_GT(alto(note) + note->height(), alto(memo));
    // What the screen shows there reads "NOTE" across, not down: it is wider than it is tall.
    const QRect parola = note->fontMetrics().boundingRect(note->text());
    EXPECT_LE(parola.width(), note->contentsRect().width());
    // Same width, more height: the caption moves above the notes and lines up with their left
    // edge.
    f.resize(790, 760);
    QCoreApplication::processEvents();
    EXPECT_EQ(note->text(), "NOTE");
    EXPECT_LT(alto(note), alto(memo));
    EXPECT_EQ(sinistra(note), sinistra(memo));
}
