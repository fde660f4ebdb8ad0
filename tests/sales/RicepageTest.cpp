// The receipt editor: a customer required, the customer's price list, the save into RICEVUTE and
// ARCART_F, and the print of receipt and delivery voucher with copies.
#include "BancoFixture.h"
#include "platform/DBLookupCombo.h"

#include <QJsonArray>

namespace {

// Helpers to fill and print a receipt. The customer is chosen before the lines, since the editor
// refuses a scan without one.
class RicepageTest : public BancoFixture {
  protected:
    void scegliClienteRicevuta(TFRicepage *r, const QString &nome)
    {
        const int i = r->DBCliente->findText(nome);
        ASSERT_GE(i, 0) << nome.toStdString();
        r->DBCliente->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a user's choice, so it is
        // emitted by hand for the editor to react.
        emit r->DBCliente->activated(i);
    }
    // To be set before the editor is opened, as the voucher test does before it reads the changed
    // title.
    void impostaBuoni(bool on) { FConfig->buonicons->setChecked(on); }
    // A receipt for the list-2 customer: a scanned article, one with a typed VAT-inclusive list-2
    // price, a long description and one picked twice.
    TFRicepage *ricevutaBianchi()
    {
        auto *r = apriBanco<TFRicepage>();
        scegliClienteRicevuta(r, QStringLiteral("BIANCHI SRL"));
        scansiona(QStringLiteral("8001234567890"));
        scansiona(QStringLiteral("PENN01"));
        scansiona(QStringLiteral("8000000000027"));
        r->AddPicked(2);
        // The second pick of the same article raises its quantity, so the receipt has four lines,
        // not five.
        r->AddPicked(2);
        return r;
    }
    QString stampa(TFRicepage *r, const QString &copie)
    {
        const QString pdf = dir.file(QStringLiteral("ricevuta.pdf"));
        // Destination and number of copies are set up before the click, which asks for the copies
        // and prints in one go.
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
        dialogs.expectInput(QStringLiteral("Numero Copie"), copie);
        r->SpeedButton3Click();
        return pdf;
    }
};

} // namespace

TEST_F(RicepageTest, CustomerRequiredThenItsListPricesAreStored)
{
    auto *r = apriBanco<TFRicepage>();
    EXPECT_EQ(r->lname->text(), QStringLiteral("RICEVUTA FISCALE"));
    EXPECT_TRUE(r->BCassa->isHidden());
    EXPECT_TRUE(r->CPrezzo->isHidden());
    // Without a customer both a scan and the exit are refused, each with its own message; the line
    // stays empty and the window open.
    dialogs.expectError(QStringLiteral("Devi scegliere un Cliente!"));
    scansiona(QStringLiteral("8001234567890"));
    EXPECT_TRUE(r->TElementi["DESCRIZION"].asString().isEmpty());
    dialogs.expectError(QStringLiteral("Devi scegliere un cliente!"));
    r->BUscitaClick();
    EXPECT_FALSE(r->isHidden());

    scegliClienteRicevuta(r, QStringLiteral("BIANCHI SRL"));
    EXPECT_EQ(r->Listino, QStringLiteral("2"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    scansiona(QStringLiteral("2001230004509")); // no shop price labels here
    scansiona(QStringLiteral("8001234567890")); // 9.00 net on list 2 at 22 %
    scansiona(QStringLiteral("PENN01"));        // typed 12.50 VAT included on list 2
    r->AddPicked(2);                            // 2.50 net... list 2 is empty: 0
    r->AddPicked(1);                            // the screw again: quantity 2
    r->RecalcTable();
    // 9.00 net at 22 % makes 10.98, counted twice for the screw; 12.50 already includes VAT and
    // the article at 0 adds nothing, so 34.46.
    EXPECT_DOUBLE_EQ(r->SaleTotal, 2 * 10.98 + 12.50);
    r->BUscitaClick();
    EXPECT_TRUE(r->isHidden());
    EXPECT_EQ(dialogs.pending(), 0);

    const QJsonArray teste = leggi(QStringLiteral("RICEVUTE"));
    ASSERT_EQ(teste.size(), 1);
    const QJsonObject h = teste[0].toObject();
    EXPECT_EQ(h["TIPO"].toString(), QStringLiteral("Z"));
    EXPECT_EQ(h["NUMCLI"].toInt(), 6);
    EXPECT_EQ(h["CLIENTE"].toString(), QStringLiteral("BIANCHI SRL"));
    EXPECT_EQ(h["CITTA"].toString(), QStringLiteral("ROMA"));
    EXPECT_EQ(h["NUMERO"].toInt(), 1);
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026100001.0);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 34.46);
    const QList<QJsonObject> righe = righeDi(QStringLiteral("ARCART_F"), 1);
    // The repeated screw is one row with quantity 2, next to PENN01 and the article at 0.
    ASSERT_EQ(righe.size(), 3);
    EXPECT_DOUBLE_EQ(righe[0]["PREZZOIVA"].toDouble(), 10.98);
    EXPECT_DOUBLE_EQ(righe[0]["PREZZO"].toDouble(), 9.0);
    EXPECT_EQ(righe[0]["QUANTITA"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(righe[1]["PREZZOIVA"].toDouble(), 12.50);
    EXPECT_TRUE(righe[0]["REPARTO"].isNull());
    // The lines of a receipt go to ARCART_F; ARCART_D has to stay empty.
    EXPECT_EQ(leggi(QStringLiteral("ARCART_D")).size(), 0);

    // Opened again: the stored prices stay, the customer's list serves new lines.
    r = apriBanco<TFRicepage>(0, 1);
    EXPECT_EQ(r->Listino, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(r->SaleTotal, 34.46);
    r->bannullaClick();
    EXPECT_TRUE(r->isHidden());
}

TEST_F(RicepageTest, ReceiptPrintedWithCopiesThenSaved)
{
    TFRicepage *r = ricevutaBianchi();
    const QString pdf = stampa(r, QStringLiteral("2"));
    EXPECT_TRUE(r->isHidden());
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u); // two copies of one page
    expectGolden(QStringLiteral("sales/golden/ricevuta.txt"), pdfBoxesText(words));
    for (const auto &pagina : words) {
        const QString testo = pageText(pagina);
        EXPECT_TRUE(testo.contains(QStringLiteral("RICEVUTA FISCALE")));
        EXPECT_TRUE(testo.contains(QStringLiteral("CODICE FISCALE")));
        // FIRMA belongs to the voucher and CODICE FISCALE to the receipt; the voucher test checks
        // the opposite pair.
        EXPECT_FALSE(testo.contains(QStringLiteral("FIRMA")));
        EXPECT_TRUE(testo.contains(QStringLiteral("BIANCHI SRL")));
    }
    // The print click alone stores the header and its four lines; no separate save is asked for.
    EXPECT_EQ(leggi(QStringLiteral("RICEVUTE")).size(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_F"), 1).size(), 4);
}

TEST_F(RicepageTest, DeliveryVoucherShowsPaymentAndSignature)
{
    impostaBuoni(true);
    TFRicepage *r = ricevutaBianchi();
    EXPECT_EQ(r->lname->text(), QStringLiteral("BUONO DI CONSEGNA"));
    const QString pdf = stampa(r, QStringLiteral("1"));
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 1u);
    expectGolden(QStringLiteral("sales/golden/buono.txt"), pdfBoxesText(words));
    const QString testo = pageText(words[0]);
    EXPECT_TRUE(testo.contains(QStringLiteral("BUONO DI CONSEGNA")));
    EXPECT_TRUE(testo.contains(QStringLiteral("PAGAMENTO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("FIRMA")));
    EXPECT_FALSE(testo.contains(QStringLiteral("CODICE FISCALE")));
    // A voucher is stored with the same TIPO as a receipt, so that field does not tell the two
    // apart.
    EXPECT_EQ(leggi(QStringLiteral("RICEVUTE"))[0].toObject()["TIPO"].toString(), QStringLiteral("Z"));
}

TEST_F(RicepageTest, LongReceiptShowsSegueBeforeTheLastPage)
{
    auto *r = apriBanco<TFRicepage>();
    scegliClienteRicevuta(r, QStringLiteral("ROSSI MARIO"));
    // Each scan adds a line even for the same article, unlike AddPicked, and 45 lines are enough
    // to spill onto a second page.
    for (int i = 0; i < 45; ++i)
        scansiona(QStringLiteral("8000000000027"));
    const QString pdf = stampa(r, QStringLiteral("1"));
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 2u);
    EXPECT_TRUE(findWord(words[0], QStringLiteral("SEGUE")));
    // EURO and the total wait for the last page, where SEGUE is no longer printed.
    EXPECT_FALSE(findWord(words[0], QStringLiteral("EURO")));
    EXPECT_FALSE(findWord(words[1], QStringLiteral("SEGUE")));
    EXPECT_TRUE(findWord(words[1], QStringLiteral("EURO")));
    EXPECT_TRUE(findWord(words[1], QStringLiteral("823,50"))); // 45 x 18.30
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_F"), 1).size(), 45);
}

TEST_F(RicepageTest, PrintErrorIsShownAndTheReceiptIsStillSaved)
{
    TFRicepage *r = ricevutaBianchi();
    // Nothing here creates the `manca` folder, so the PDF cannot be written; stampa is bypassed
    // because it sets its own path.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(dir.file(QStringLiteral("manca/ricevuta.pdf"))));
    // The copies are asked for before the print fails, so the error is queued second.
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("3")).expectError();
    r->SpeedButton3Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(r->isHidden());
    // A failed print does not hold back the save: the header and its four lines are stored as
    // after a good one.
    EXPECT_EQ(leggi(QStringLiteral("RICEVUTE")).size(), 1);
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_F"), 1).size(), 4);
}
