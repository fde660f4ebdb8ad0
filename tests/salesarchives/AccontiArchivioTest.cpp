// The down-payment archives: the balance of a customer's settled documents, receipts and down
// payments, the same for a supplier, and the printed movements with the running balance.
#include "../platform/PdfColumns.h"
#include "ArchiviFixture.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "salesarchives/acconti/Arcridi.h"
#include "salesarchives/acconti/ContoAcconti.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// Checks the down-payment account at three levels over one set of rows: the computed balance, the
// screen that shows it, and the printed movements. SetUp writes customer 2 and supplier 2 with the
// same code, so a query that mixes the two sides gives wrong sums. The helpers put single rows in
// the sales, purchase, down-payment and receipt tables, and tests add more rows before they
// compute. For the print, PreparaMovimenti comes first: it fills the movements' table and returns
// the opening situation, and DisegnaMovimenti takes that situation and draws.
class AccontiArchivio : public ArchiviFixture {
  protected:
    void SetUp() override
    {
        // Has to run first: the base SetUp already writes customers through FDB, so the database
        // is ready for the rows below when it returns.
        ArchiviFixture::SetUp();
        DecDet = 2;
        DecTot = 2;
        // Customer 2: an invoice of 1000 and a credit note of 100 settled against down payments,
        // an invoice not settled that way, down payments of 500 and 300, one of 0.
        vendita(1, 10, "F", 2, "20/02/2026", 1000, true);
        // The credit note is stored with a positive total; its type "N" is what makes it count as
        // minus, so 1000 - 100 = 900.
        vendita(2, 1, "N", 2, "05/03/2026", 100, true);
        vendita(3, 11, "F", 2, "06/03/2026", 777, false);
        acconto(1, 2, "Contanti", "10/02/2026", 500, true);
        acconto(2, 2, "Bonifico", "03/03/2026", 300, true);
        // A row of 0 leaves the sum at 800 but must not appear in the screen's list nor on the
        // print.
        acconto(3, 2, "Vuoto", "04/03/2026", 0, true);
        // Supplier 2: a purchase of 400 settled, a return of 40, a down payment given of 150.
        acquisto(10, 5, "F", 2, "01/03/2026", 400, "FA-9");
        // With no number of its own in NUMERO, this return is listed under its NUMFAT, 6.
        acquisto(11, 6, "R", 2, "02/03/2026", 40, "");
        acconto(4, 2, "Anticipo", "01/02/2026", 150, false);
    }
    void TearDown() override
    {
        // The form is held by a global and owned by the test. It is deleted while the base fixture
        // is still up, and the pointer is cleared so that the next test's TearDown does not delete
        // it again. In tests that never create the form this deletes null, which does nothing.
        delete FArcRidi;
        FArcRidi = nullptr;
        ArchiviFixture::TearDown();
    }
    // Unlike the fixture's documento(), this sets ISACCONTI, which decides whether a sale enters
    // the account. Dates are given as dd/mm/yyyy.
    void vendita(int numReg, int numFat, const char *tipo, int codice, const char *data, double totale,
                 bool acconti)
    {
        db::Table t(&FDB->Database, QStringLiteral("VENDITE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["TIPO"].setString(QLatin1String(tipo));
        t["NUMCLI"].setString(QString::number(codice));
        t["DATAFAT"].setString(QLatin1String(data));
        // The sortable form of the date: "20/02/2026" becomes "20260220", which can be compared
        // with a starting day such as "20260301".
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["TOTALE"].setFloat(totale);
        t["ISACCONTI"].setBoolean(acconti);
        t.post();
    }
    // Purchases written here are all marked ISACCONTI, so each one enters the supplier's account.
    void acquisto(int numReg, int numFat, const char *tipo, int codice, const char *data, double totale,
                  const char *numero)
    {
        db::Table t(&FDB->Database, QStringLiteral("ACQUISTI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMFAT"].setInteger(numFat);
        t["TIPO"].setString(QLatin1String(tipo));
        t["NUMFOR"].setString(QString::number(codice));
        t["NUMERO"].setString(QLatin1String(numero));
        t["DATAFAT"].setString(QLatin1String(data));
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["TOTALE"].setFloat(totale);
        t["ISACCONTI"].setBoolean(true);
        t.post();
    }
    void acconto(int numReg, int codice, const char *commento, const char *data, double importo, bool cliente)
    {
        db::Table t(&FDB->Database, QStringLiteral("ACCONTI"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        // One column holds customer and supplier codes alike; only ISCLIENTE tells them apart, so
        // the code alone does not identify the owner of a down payment.
        t["NUMCLI"].setString(QString::number(codice));
        t["COMMENTO"].setString(QLatin1String(commento));
        t["DATA"].setString(QLatin1String(data));
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["ACCONTO"].setFloat(importo);
        t["ISCLIENTE"].setBoolean(cliente);
        t.post();
    }
    // Sets no ISACCONTI: a receipt enters the customer's balance without that mark.
    void ricevuta(int numReg, int numero, int codice, const char *data, double totale)
    {
        db::Table t(&FDB->Database, QStringLiteral("RICEVUTE"));
        t.open();
        t.append();
        t["NUMREG"].setInteger(numReg);
        t["NUMERO"].setInteger(numero);
        // Written as an integer here, while the other helpers write the code as text.
        t["NUMCLI"].setInteger(codice);
        t["DATA"].setString(QLatin1String(data));
        t["MYDATA"].setString(chiave(QLatin1String(data)));
        t["TOTALE"].setFloat(totale);
        t.post();
    }
};

TEST_F(AccontiArchivio, TheWorkedExampleGivesDocuments900DownPayments800Balance100)
{
    const ContoAcconti c = CalcolaContoAcconti(FDB->Database, true, 2);
    EXPECT_DOUBLE_EQ(c.documenti, 900);
    EXPECT_DOUBLE_EQ(c.acconti, 800);
    EXPECT_DOUBLE_EQ(c.saldo(), 100);
    // The supplier with the same code: its own documents and down payment only.
    const ContoAcconti f = CalcolaContoAcconti(FDB->Database, false, 2);
    // The return is subtracted from the purchase, 400 - 40 = 360, and less the 150 given this
    // leaves 210.
    EXPECT_DOUBLE_EQ(f.documenti, 360);
    EXPECT_DOUBLE_EQ(f.acconti, 150);
    EXPECT_DOUBLE_EQ(f.saldo(), 210);
    // A receipt counts whether or not it was paid with a down payment.
    ricevuta(20, 3, 2, "07/03/2026", 45.5);
    // The receipt adds to the documents: 900 + 45.5 - 800 = 145.5.
    EXPECT_DOUBLE_EQ(CalcolaContoAcconti(FDB->Database, true, 2).saldo(), 145.5);
}

TEST_F(AccontiArchivio, TheScreenShowsOneCustomerOrFollowsTheOneSelected)
{
    // Held in the global, so TearDown frees it even when an ASSERT leaves the test halfway.
    FArcRidi = new TFArcRidi(true);
    FArcRidi->Codice = 2;
    FArcRidi->NomeCliente = QStringLiteral("BETA SNC");
    FArcRidi->FormActivate();
    EXPECT_EQ(FArcRidi->LTotale->text(), QStringLiteral("900,00"));
    EXPECT_EQ(FArcRidi->LATotale->text(), QStringLiteral("800,00"));
    EXPECT_EQ(FArcRidi->LCredito->text(), QStringLiteral("100,00"));
    EXPECT_EQ(FArcRidi->Psaldo->text(), QStringLiteral("100,00"));
    EXPECT_EQ(FArcRidi->TAcconti.recordCount(), 2); // the one of 0 is not shown
    // The invoice of 1000 and the credit note; the invoice of 777, not settled with down payments,
    // is left out.
    EXPECT_EQ(FArcRidi->TArcFat.recordCount(), 2);

    // Free mode: a search with a quote, then the customer chosen.
    FArcRidi->Codice = 0;
    // The form is activated again because the change of Codice to 0 has to be taken up by the same
    // form.
    FArcRidi->FormActivate();
    // Setting the text is enough to run the search. The quote has to be taken as an ordinary
    // character: DODICI starts with D, but no name starts with D', so nothing is found.
    FArcRidi->ECerca->setText(QStringLiteral("D'"));
    EXPECT_EQ(FArcRidi->TClienti.recordCount(), 0);
    FArcRidi->ECerca->setText(QStringLiteral("BE"));
    ASSERT_EQ(FArcRidi->TClienti.recordCount(), 1);
    // Nobody clicks a row: the only customer found becomes the current one and the totals follow
    // it.
    EXPECT_EQ(FArcRidi->LCredito->text(), QStringLiteral("100,00"));

    // Deleting a down payment raises the balance by its amount.
    FArcRidi->TAcconti.first();
    // The answer is queued before the click, since the question comes up during it.
    dialogs.expectConfirm(QStringLiteral("Eliminare l'acconto selezionato?"), true);
    FArcRidi->SpeedButton7Click();
    // Four rows were written, three for the customer and one for the supplier; three remain in the
    // file.
    EXPECT_EQ(leggi(QStringLiteral("ACCONTI")).size(), 3);
    // Either amount is accepted because the test does not fix which down payment comes first:
    // without the 500 the balance is 900 - 300 = 600, without the 300 it is 900 - 500 = 400.
    EXPECT_TRUE(FArcRidi->LCredito->text() == QStringLiteral("600,00") ||
                FArcRidi->LCredito->text() == QStringLiteral("400,00"));
}

TEST_F(AccontiArchivio, TheMovementListCarriesTheOpeningSituationAndTheRunningBalance)
{
    ricevuta(20, 3, 2, "07/03/2026", 45.5);
    // The starting day splits the rows: the invoice of 20/02 and the down payment of 10/02 fall
    // before it and make up the opening 1000 and 500, while the March rows become movements.
    const SituazionePrima prima = PreparaMovimenti(FDB->Database, true, 2, QStringLiteral("20260301"), false);
    EXPECT_DOUBLE_EQ(prima.dare, 1000);
    EXPECT_DOUBLE_EQ(prima.avere, 500);
    IntestazioneMovimenti h;
    h.ragione = QStringLiteral("NEGOZIO ROSSI");
    h.nome = QStringLiteral("BETA SNC");
    h.dataInizio = QStringLiteral("01/03/2026");
    h.oggi = QStringLiteral("10/03/2026");
    plat::RecordingCanvas c;
    DisegnaMovimenti(c, FDB->Database, h, prima);
    // An ASSERT, because the next line takes the first page.
    ASSERT_EQ(c.pages().size(), 1u);
    const QStringList testi = c.pages()[0].textList();
    // Opening 1000 / 500 / 500; then the down payment of 300 (200), the credit note (100), the
    // receipt (145,50); the final balance.
    // Empty texts (the second company line, a down payment's number) are not drawn.
    const QStringList attesi = {QStringLiteral("NEGOZIO ROSSI"),
                                QStringLiteral("- LISTA MOVIMENTI -"),
                                QStringLiteral("Cliente: BETA SNC"),
                                QStringLiteral("Descrizione"),
                                QStringLiteral("Numero"),
                                QStringLiteral("Data"),
                                QStringLiteral("Dare"),
                                QStringLiteral("Avere"),
                                QStringLiteral("Saldo"),
                                QStringLiteral("SITUAZIONE PRIMA DEL 01/03/2026"),
                                QStringLiteral("1.000,00"),
                                QStringLiteral("500,00"),
                                QStringLiteral("500,00"),
                                QStringLiteral("Bonifico"),
                                QStringLiteral("03/03/2026"),
                                QStringLiteral("300,00"),
                                QStringLiteral("200,00"),
                                QStringLiteral("Nota d'Accredito"),
                                QStringLiteral("1"),
                                QStringLiteral("05/03/2026"),
                                QStringLiteral("-100,00"),
                                QStringLiteral("100,00"),
                                QStringLiteral("RICEVUTA FISCALE"),
                                QStringLiteral("3"),
                                QStringLiteral("07/03/2026"),
                                QStringLiteral("45,50"),
                                QStringLiteral("145,50"),
                                QStringLiteral("SALDO AL 10/03/2026"),
                                QStringLiteral("145,50")};
    // Compares the order as well as the texts. The invoice of 777 and the down payment of 0 also
    // fall in March, so either one appearing would break the match.
    EXPECT_EQ(testi, attesi);
}

TEST_F(AccontiArchivio, TheSupplierMovementsNameReturnsAndTheirOwnNumber)
{
    // The starting day comes before all the supplier's rows, so the opening is 0 and the three of
    // them land in the table.
    const SituazionePrima prima =
        PreparaMovimenti(FDB->Database, false, 2, QStringLiteral("20260101"), false);
    EXPECT_DOUBLE_EQ(prima.dare, 0);
    const QJsonArray righe = leggi(QStringLiteral("TABLE2"));
    QStringList descrizioni;
    for (const auto &r : righe)
        descrizioni << r.toObject()[QStringLiteral("CLIENTE")].toString() + QLatin1Char('|') +
                           r.toObject()[QStringLiteral("NUMERO")].toString() + QLatin1Char('|') +
                           QString::number(r.toObject()[QStringLiteral("PREZZOV")].toDouble());
    // Sorted so that the check does not depend on the order of the rows in the table.
    descrizioni.sort();
    // The purchase shows its NUMERO, the return its NUMFAT with a negative amount. The down
    // payment has no number, and PREZZOV is 0 because its 150 is not kept in that field.
    EXPECT_EQ(descrizioni,
              (QStringList{QStringLiteral("Anticipo||0"), QStringLiteral("Fattura Immediata|FA-9|400"),
                           QStringLiteral("Reso Merce|6|-40")}));
}

// A customer with nine-digit invoices and down payments: on the printed movements every number,
// date and amount, the opening and the running balance included, stays whole inside its column,
// in one size a column and on one baseline a line; a description too wide for its column is whole
// on the lines under.
TEST_F(AccontiArchivio, NineDigitMovementsStayInsideTheirColumns)
{
    vendita(30, 123456, "F", 2, "07/03/2026", 987654321.98, true);
    acconto(30, 2, "Bonifico con una descrizione che non entra nella colonna della stampa", "08/03/2026",
            876543210.87, true);
    // Dated before the starting day, so it goes into the opening debit: 1000 + 555555555.55 =
    // 555556555.55, the third amount looked for below.
    vendita(31, 7, "F", 2, "10/01/2026", 555555555.55, true);
    const SituazionePrima prima = PreparaMovimenti(FDB->Database, true, 2, QStringLiteral("20260301"), false);
    IntestazioneMovimenti h;
    h.ragione = QStringLiteral("NEGOZIO ROSSI");
    h.nome = QStringLiteral("BETA SNC");
    h.dataInizio = QStringLiteral("01/03/2026");
    h.oggi = QStringLiteral("10/03/2026");
    const QString pdf = dir.file(QStringLiteral("movimenti.pdf"));
    plat::PrintJob job(plat::PrintDestination::pdf(pdf));
    ASSERT_TRUE(job.run(1, [&](plat::Canvas &c) { DisegnaMovimenti(c, FDB->Database, h, prima); }));
    const auto pagine = pdfWords(pdf);
    ASSERT_EQ(pagine.size(), 1u);
    const auto &parole = pagine[0];
    // An amount counts as found only as one whole word, so a figure broken over two lines fails
    // here.
    for (const QString &t : {FormatImporto(false, 987654321.98), FormatImporto(false, 876543210.87),
                             FormatImporto(false, 555556555.55), QStringLiteral("123456")})
        EXPECT_TRUE(findWord(parole, t)) << t.toStdString() << " in " << pageText(parole).toStdString();
    // Description 8u, number u + u/4, date 2u - u/4, debit, credit and balance 2u each.
    const int pagina = plat::PrintJob::pageSize(plat::PrintDestination::pdf(pdf), false).width();
    // The widths add up to 17 units: 8 + 1.25 + 1.75 + 2 + 2 + 2, between margins of 50. The
    // divisions are whole ones, so with u = 100 the number column runs from 850 to 975 and the
    // date from 975 to 1150. These borders must follow the layout the print uses.
    const int u = (pagina - 100) / 17;
    const std::vector<int> bordi = {50,          50 + 8 * u,  50 + 9 * u + u / 4, 50 + 11 * u,
                                    50 + 13 * u, 50 + 15 * u, 50 + 17 * u};
    const PdfWord *testa = findWord(parole, QStringLiteral("Descrizione"));
    ASSERT_TRUE(testa);
    const std::vector<PdfColumn> colonne = pdfColumns(bordi, pdfLeftMargin(pdf, pagina));
    // Starts just above the headings, so they are checked too, while the title lines higher up,
    // which belong to no column, are not.
    for (const QString &e : columnFaults(parole, colonne, testa->yMin - 0.5))
        ADD_FAILURE() << e.toStdString();
    // The descriptions as the movements' table holds them, read by another reader.
    QStringList descrizioni{QStringLiteral("SITUAZIONE PRIMA DEL 01/03/2026")};
    for (const auto &r : leggi(QStringLiteral("TABLE2")))
        descrizioni << r.toObject()[QStringLiteral("CLIENTE")].toString();
    // Makes sure the long description did reach the table; otherwise the check below would pass
    // without testing a text that wraps.
    ASSERT_TRUE(descrizioni.join(QString()).contains(QStringLiteral("Bonifico con una descrizione che")));
    for (const QString &e : textsNotWhole(parole, colonne[0], testa->yMax + 0.5, descrizioni))
        ADD_FAILURE() << e.toStdString();
    // Two down payments, so both amounts stand in the same column: the widest and a narrow one
    // must share one type size.
    const PdfWord *grande = findWord(parole, FormatImporto(false, 876543210.87));
    const PdfWord *piccolo = findWord(parole, FormatImporto(false, 300));
    ASSERT_TRUE(grande && piccolo);
    for (const QString &e : sizeAndBaselineFaults(parole, *grande, *piccolo))
        ADD_FAILURE() << e.toStdString();
}

} // namespace
