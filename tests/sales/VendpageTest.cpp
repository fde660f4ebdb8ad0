#include "VenditaFixture.h"
#include "articles/articoli.h"
#include "foundation/shared/Iva.h"
#include "foundation/cards/arccli.h"

#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

namespace {

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto };

QJsonObject conNumReg(const QJsonArray &righe, int numReg, int indice = 0)
{
    int n = 0;
    for (const QJsonValue &v : righe)
        if (v.toObject()["NUMREG"].toInt() == numReg && n++ == indice)
            return v.toObject();
    return {};
}

QList<QJsonObject> righeDi(const QJsonArray &righe, int numReg)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : righe)
        if (v.toObject()["NUMREG"].toInt() == numReg)
            out << v.toObject();
    return out;
}

using VendpageTest = VenditaFixture;

} // namespace

TEST_F(VendpageTest, InvoiceFromFiveWaysOfEntryIsStoredAndOpensWithTheSameTotals)
{
    apri(0);
    EXPECT_EQ(page->lname->text(), QStringLiteral("FATTURA IMMEDIATA"));
    EXPECT_EQ(page->TabSet1->count(), 4);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ((*testata)["PAGAMENTO"].asString(), QStringLiteral("RIMESSA BANCARIA 30 60"));

    perCodice(QStringLiteral("COLLA"));          // by user code
    perBarcode(QStringLiteral("8001234567890")); // by barcode
    page->AddPicked(2);                          // from the picker
    page->AddPicked(2);                          // the same article again: quantity 2
    primaRigaVuota();                            // a free line
    page->cmanuale->setChecked(true);
    cella(cDescrizione, QStringLiteral("MANODOPERA"));
    cella(cQuantita, 2);
    cella(cPrezzo, 25);
    cella(8, 22);
    page->TElementi.post();
    page->TElementi.next();
    perBarcode(QStringLiteral("PENN01")); // and one with a discount
    page->TElementi.prior();
    cella(cSconto, 10);
    page->TElementi.post();
    page->RecalcTable();

    // 7.30 + 10.00 + 50.00 + (4.00 - 10%) at 22%, 2 x 2.50 at 10%: VAT 15.598 + 0.50
    EXPECT_DOUBLE_EQ((*testata)["IMPONIBILE"].asFloat(), 75.90);
    EXPECT_DOUBLE_EQ((*testata)["IMPOSTA"].asFloat(), 16.10);
    EXPECT_DOUBLE_EQ(page->Totale, 92.00);

    page->BSalvaClick();
    EXPECT_TRUE(page->isHidden());

    const QJsonObject h = leggi(QStringLiteral("VENDITE"))[0].toObject();
    EXPECT_EQ(h["NUMREG"].toInt(), 1);
    EXPECT_EQ(h["NUMFAT"].toInt(), 1);
    EXPECT_EQ(h["TIPO"].toString(), QStringLiteral("F"));
    EXPECT_EQ(h["CLIENTE"].toString(), QStringLiteral("ROSSI MARIO"));
    EXPECT_EQ(h["NUMCLI"].toString(), QStringLiteral("5"));
    EXPECT_EQ(h["MYDATA"].toString(), QStringLiteral("20260310"));
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026100001.0);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 92.00);
    EXPECT_EQ(h["TP"].toString(), QStringLiteral("RB"));
    // No day count in the term: one instalment of the whole total on the document date.
    EXPECT_TRUE(h["LRATA1"].toBool());
    EXPECT_DOUBLE_EQ(h["PRATA1"].toDouble(), 92.00);
    EXPECT_EQ(h["DRATA1"].toString(), QStringLiteral("2026-03-10"));
    EXPECT_FALSE(h["LRATA2"].toBool());

    const QList<QJsonObject> righe = righeDi(leggi(QStringLiteral("ARCART_V")), 1);
    ASSERT_EQ(righe.size(), 5);
    QStringList descrizioni;
    for (const QJsonObject &r : righe) {
        descrizioni << r["DESCRIZION"].toString();
        EXPECT_EQ(r["TIPO"].toString(), QStringLiteral("F"));
        EXPECT_EQ(r["DATAREG"].toString(), QStringLiteral("10/03/2026"));
        EXPECT_EQ(r["NUMCLI"].toString(), QStringLiteral("5"));
    }
    EXPECT_EQ(descrizioni, (QStringList{QStringLiteral("COLLA VINILICA"), QStringLiteral("VITE 10 MM"),
                                        QStringLiteral("DADO 5 MM"), QStringLiteral("MANODOPERA"),
                                        QStringLiteral("PENNELLO")}));
    EXPECT_EQ(righe[2]["QUANTITA"].toDouble(), 2);
    EXPECT_EQ(righe[3]["CODICE"].toInt(), 30000);
    EXPECT_DOUBLE_EQ(righe[4]["IMPORTO"].toDouble(), 3.6);

    const QJsonObject contatori = leggi(QStringLiteral("COUNTERS"))[0].toObject();
    EXPECT_EQ(contatori["VENDITE"].toInt(), 1);

    apri(0, 0, 1);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Modifica"));
    EXPECT_DOUBLE_EQ(page->Totale, 92.00);
    EXPECT_EQ(page->TElementi.recordCount(), 250);
    page->BUscitaClick(); // untouched: closes without a question
    EXPECT_TRUE(page->isHidden());
}

TEST_F(VendpageTest, EveryDescribedRowIsStoredWhereverEmptyRowsStand)
{
    apri(2);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    page->cmanuale->setChecked(true);
    page->TElementi.first();
    for (int riga = 1; riga <= 9; ++riga) {
        if (riga <= 3 || riga == 9) {
            cella(cDescrizione, QStringLiteral("RIGA %1").arg(riga));
            cella(cQuantita, 1);
            page->TElementi.post();
        }
        page->TElementi.next();
    }
    page->BSalvaClick();
    const QList<QJsonObject> righe = righeDi(leggi(QStringLiteral("ARCART_P")), 1);
    ASSERT_EQ(righe.size(), 4);
    EXPECT_EQ(righe[3]["DESCRIZION"].toString(), QStringLiteral("RIGA 9"));
    EXPECT_EQ(righe[0]["CODICE"].toInt(), 30000);
    EXPECT_TRUE(righe[0]["PREZZO"].isNull()); // price 0 stored blank
}

TEST_F(VendpageTest, SaveRefusesWithoutDateCustomerOrNumber)
{
    apri(0);
    dialogs.expectError(QStringLiteral("Devi scegliere un cliente!"));
    page->BSalvaClick();
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    type(page->datafat, QStringLiteral("31/02/2026"));
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    page->BSalvaClick();
    type(page->datafat, QStringLiteral("10/03/2026"));
    type(page->numfat, QString());
    dialogs.expectError(QStringLiteral("Devi inserire il Numero!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);
    for (const QJsonValue &c : leggi(QStringLiteral("COUNTERS")))
        EXPECT_EQ(c.toObject()["VENDITE"].toInt(), 0);
}

TEST_F(VendpageTest, TypedNumberReachesTheKeysAsAWholeNumber)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    type(page->numfat, QStringLiteral("1.234")); // the field takes digits only
    type(page->numfat, QStringLiteral("1234"));
    page->BSalvaClick();
    const QJsonObject h = leggi(QStringLiteral("VENDITE"))[0].toObject();
    EXPECT_EQ(h["NUMFAT"].toInt(), 1234);
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026101234.0);
}

TEST_F(VendpageTest, VatInclusiveViewStoresNetPrices)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    page->civato->setChecked(true);
    page->civatoClick();
    page->cmanuale->setChecked(true);
    page->TElementi.first();
    cella(cDescrizione, QStringLiteral("LIBERO"));
    cella(cQuantita, 1);
    cella(cPrezzo, 12.20);
    cella(8, 22);
    page->TElementi.post();
    page->RecalcTable();
    EXPECT_DOUBLE_EQ((*testata)["IMPONIBILE"].asFloat(), 10.00);
    EXPECT_DOUBLE_EQ((*testata)["IMPOSTA"].asFloat(), 2.20);
    page->BSalvaClick();
    const QJsonObject r = conNumReg(leggi(QStringLiteral("ARCART_V")), 1);
    EXPECT_NEAR(r["PREZZO"].toDouble(), 10.0, 1e-5);
    EXPECT_NEAR(r["IMPORTO"].toDouble(), 10.0, 1e-5);
}

TEST_F(VendpageTest, PriceListAndVatViewFillTheLine)
{
    apri(0);
    scegliCliente(QStringLiteral("BIANCHI SRL")); // price list 2
    perBarcode(QStringLiteral("8001234567890"));
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 9);
    primaRigaVuota();
    perBarcode(QStringLiteral("PENN01"));
    page->TElementi.first();
    page->TElementi.next();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 10);

    page->civato->setChecked(true);
    page->civatoClick();
    page->TElementi.first();
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 10.98, 1e-9);
    page->civato->setChecked(false);
    page->civatoClick();
    page->TElementi.first();
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 9, 1e-4);

    // In the VAT-inclusive view a price typed with VAT is taken as it is.
    page->civato->setChecked(true);
    page->civatoClick();
    page->AddPicked(4); // already on the second row: one more, priced again from the article
    page->TElementi.first();
    page->TElementi.next();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 12.5);
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
}

TEST_F(VendpageTest, ExemptCustomerGetsNoVatAndItsExemptionText)
{
    apri(0);
    scegliCliente(QStringLiteral("ESENTE ONLUS"));
    EXPECT_EQ((*testata)["IMPOSPE"].asFloat(), 0);
    EXPECT_EQ((*testata)["ESIVA"].asString(), QStringLiteral("Art. 10"));
    perBarcode(QStringLiteral("8001234567890"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["IVA"].asFloat(), 0);
}

TEST_F(VendpageTest, EntryNeedsACustomerAndAKnownBarcode)
{
    apri(0);
    dialogs.expectError(QStringLiteral("Devi scegliere un cliente!"));
    perBarcode(QStringLiteral("8001234567890"));
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    perBarcode(QStringLiteral("NONCE"));
    EXPECT_TRUE(page->LookUpCodice->text().isEmpty());
    page->TElementi.first();
    EXPECT_TRUE(page->TElementi["DESCRIZION"].asString().isEmpty());
    page->bEliminaClick(); // an empty row is not deleted
    EXPECT_EQ(page->TElementi.recordCount(), 250);
}

TEST_F(VendpageTest, AbbuonoRoundsTheTotalThroughTheHeadDiscount)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    page->cmanuale->setChecked(true);
    page->TElementi.first();
    cella(cDescrizione, QStringLiteral("MERCE"));
    cella(cQuantita, 1);
    cella(cPrezzo, 105.22);
    cella(8, 22);
    page->TElementi.post();
    type(page->dbspesei, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(page->Totale, 134.47);
    page->bAbbuonoClick();
    // Within a cent: the header keeps the discount with two decimals.
    EXPECT_NEAR(page->Totale, 134.0, 0.011);
    EXPECT_GT((*testata)["SCONTO"].asFloat(), 0);

    // A document of expenses only: nothing to discount, and it says so.
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    type(page->dbspesei, QStringLiteral("5"));
    dialogs.expectInformation(QStringLiteral("arrotondare"));
    page->bAbbuonoClick();
    EXPECT_EQ((*testata)["SCONTO"].asFloat(), 0);
}

TEST_F(VendpageTest, KindsShowTheirTabsAndOrderFollowsTheDeliveryDate)
{
    apri(2);
    EXPECT_EQ(page->TabSet1->count(), 2);
    EXPECT_FALSE(page->datacons->isHidden());
    apri(1);
    EXPECT_EQ(page->TabSet1->count(), 3);
    EXPECT_EQ(page->TabSet1->tabText(2), QStringLiteral("Spedizione"));

    apri(3);
    EXPECT_EQ(page->lname->text(), QStringLiteral("CONFERMA D'ORDINE"));
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    type(page->datafat, QStringLiteral("10/06/2025"));
    type(page->datacons, QStringLiteral("15/07/2025"));
    perBarcode(QStringLiteral("8001234567890"));
    page->BSalvaClick();
    const QJsonObject h = leggi(QStringLiteral("ORDINICL"))[0].toObject();
    EXPECT_EQ(h["MYDATA"].toString(), QStringLiteral("20250715"));
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2025100001.0);
    EXPECT_EQ(conNumReg(leggi(QStringLiteral("ARCART_L")), 1)["DATAREG"].toString(),
              QStringLiteral("15/07/2025"));
}

TEST_F(VendpageTest, InvoiceWithoutShippingItemsHasThreeTabs)
{
    FConfig->Vocisped->setChecked(true);
    apri(0);
    EXPECT_EQ(page->lname->text(), QStringLiteral("FATTURA"));
    ASSERT_EQ(page->TabSet1->count(), 3);
    EXPECT_EQ(page->TabSet1->tabText(2), QStringLiteral("Pagamento"));
}

TEST_F(VendpageTest, CancelOfANewDocumentLeavesNothingAndAskedSaveSaves)
{
    apri(0);
    page->BUscitaClick();
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);

    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    dialogs.expectConfirm(QStringLiteral("Salvare i cambiamenti?"), true);
    page->BUscitaClick();
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
    EXPECT_EQ(righeDi(leggi(QStringLiteral("ARCART_V")), 1).size(), 1);
}

TEST_F(VendpageTest, DownPaymentIsSavedWithItsDefaultNote)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    page->ppagamento->isacconti->click();
    EXPECT_EQ((*testata)["PAGAMENTO"].asString(), QStringLiteral("Acconto"));
    EXPECT_FALSE(page->ppagamento->pacconto->isHidden());
    page->ppagamento->eacconto->setText(QStringLiteral("5"));
    page->BSalvaClick();
    const QJsonObject a = leggi(QStringLiteral("ACCONTI"))[0].toObject();
    EXPECT_EQ(a["COMMENTO"].toString(), QStringLiteral("Acconto Fattura Imm. N° 1"));
    EXPECT_DOUBLE_EQ(a["ACCONTO"].toDouble(), 5);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE"))[0].toObject()["NUMACC"].toInt(), a["NUMREG"].toInt());

    // Opened again: the panel shows the payment, and saving keeps the same row.
    apri(0, 0, 1);
    EXPECT_FALSE(page->ppagamento->pacconto->isHidden());
    EXPECT_DOUBLE_EQ(page->ppagamento->importoAcconto(), 5);
    page->ppagamento->eacconto->setText(QStringLiteral("7"));
    page->BSalvaClick();
    const QJsonArray acconti = leggi(QStringLiteral("ACCONTI"));
    ASSERT_EQ(acconti.size(), 1);
    EXPECT_DOUBLE_EQ(acconti[0].toObject()["ACCONTO"].toDouble(), 7);
}

TEST_F(VendpageTest, ExistingDocumentResavedReplacesItsLines)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    perBarcode(QStringLiteral("8009999999990"));
    page->BSalvaClick();
    apri(0, 0, 1);
    page->TElementi.first();
    page->bEliminaClick();
    page->BSalvaClick();
    const QList<QJsonObject> righe = righeDi(leggi(QStringLiteral("ARCART_V")), 1);
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0]["DESCRIZION"].toString(), QStringLiteral("DADO 5 MM"));
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()["VENDITE"].toInt(), 1);
}

TEST_F(VendpageTest, SuffixProposesItsNumberOnlyOnANewDocument)
{
    {
        db::Table s(&FDB->Database, QStringLiteral("SUFFISSI"));
        s.open();
        s.append();
        s["SUFFISSO"].setString(QStringLiteral("/A"));
        s.post();
        db::Table v(&FDB->Database, QStringLiteral("VENDITE"));
        v.open();
        v.append();
        v["NUMREG"].setInteger(50);
        v["NUMFAT"].setInteger(7);
        v["SUFFISSO"].setString(QStringLiteral("/A"));
        v["DATAFAT"].setString(QStringLiteral("01/02/2026"));
        v["NUMANNO"].setFloat(2026100007.0);
        v["NUMCLI"].setString(QStringLiteral("5"));
        v.post();
    }
    apri(0);
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 1);
    const int a = page->dbsuffisso->findText(QStringLiteral("/A"));
    ASSERT_GE(a, 0);
    page->dbsuffisso->setCurrentIndex(a);
    emit page->dbsuffisso->activated(a);
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 8);
    page->BUscitaClick();

    apri(0, 0, 50);
    page->dbsuffisso->setCurrentIndex(0);
    emit page->dbsuffisso->activated(0);
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 7);
}

TEST_F(VendpageTest, NewLookupEntriesAndCancelledAspect)
{
    apri(1);
    dialogs.expectInput(QStringLiteral("Nuovo Vettore"), QStringLiteral("CORRIERE ESPRESSO"));
    page->bvettoreClick();
    EXPECT_EQ((*testata)["VETTORE"].asString(), QStringLiteral("CORRIERE ESPRESSO"));
    EXPECT_GE(page->dbvettore->findText(QStringLiteral("CORRIERE ESPRESSO")), 0);
    dialogs.expectCancel(plat::DialogKind::Input, QStringLiteral("Nuovo Aspetto Merce"));
    page->baspettoClick();
    EXPECT_EQ((*testata)["ASPETTO"].asString(), QString());
}

TEST_F(VendpageTest, CarriageAndDeliveryClearTheTransportExpenses)
{
    clienti({{9, QStringLiteral("SPESE SPA"), QString(), 1, false, 0, 2, 8}});
    apri(0);
    scegliCliente(QStringLiteral("SPESE SPA"));
    EXPECT_DOUBLE_EQ((*testata)["SPESET"].asFloat(), 8);
    page->dbporto->setCurrentIndex(1); // Franco
    emit page->dbporto->activated(1);
    EXPECT_DOUBLE_EQ((*testata)["SPESET"].asFloat(), 0);
    EXPECT_DOUBLE_EQ(page->Totale, 2.44); // collection expenses with their VAT
    EXPECT_FALSE(page->dbvettore->isEnabled());
    page->dbconsegna->setCurrentIndex(2); // Vettore
    emit page->dbconsegna->activated(2);
    EXPECT_TRUE(page->dbvettore->isEnabled());

    apri(1); // a delivery note does not take the customer's expenses
    scegliCliente(QStringLiteral("SPESE SPA"));
    EXPECT_DOUBLE_EQ((*testata)["SPESEI"].asFloat(), 0);
    EXPECT_FALSE(page->dbsconto->isEnabled());
}

TEST_F(VendpageTest, LowStockIsDrawnInRed)
{
    FConfig->AvvScorta->setChecked(true);
    Accum1[1] = 0;
    Accum2[1] = 0;
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // CARICO 0: nothing in stock
    QAbstractItemModel *m = page->gvendita->model();
    EXPECT_EQ(m->data(m->index(0, 9), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        a.open();
        ASSERT_TRUE(a.findKey(QStringLiteral("2")));
        a.edit();
        a["CARICO"].setFloat(5);
        a.post();
    }
    page->AddPicked(2);
    EXPECT_NE(m->data(m->index(1, 9), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

TEST_F(VendpageTest, HeadWrittenTwiceBeforeSavingDrawsOneNumber)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    ASSERT_TRUE(page->WriteDocumentHead()); // as a print does
    ASSERT_TRUE(page->WriteDocumentHead());
    EXPECT_EQ(page->Emesso, 1);
    page->BUscitaClick(); // once written, "Annulla" saves
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()["VENDITE"].toInt(), 1);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
    EXPECT_EQ(righeDi(leggi(QStringLiteral("ARCART_V")), 1).size(), 1);
}

TEST_F(VendpageTest, CategoryFilterNarrowsTheArticleLists)
{
    {
        db::Table c(&FDB->Database, QStringLiteral("CATEGOR"));
        c.open();
        c.append();
        c["NOME"].setString(QStringLiteral("FERRAMENTA"));
        c["NUMREG"].setInteger(3);
        c.post();
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        a.open();
        for (const char *codice : {"1", "2"}) {
            ASSERT_TRUE(a.findKey(QLatin1String(codice)));
            a.edit();
            a["NUMCAT"].setInteger(3);
            a.post();
        }
    }
    apri(0);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cDescrizione));
    EXPECT_EQ(page->Lookup->count(), 4);
    const int i = page->cbcategoria->findText(QStringLiteral("FERRAMENTA"));
    ASSERT_GE(i, 0);
    page->cbcategoria->setCurrentIndex(i);
    emit page->cbcategoria->activated(i);
    EXPECT_EQ(page->Lookup->count(), 2);
    EXPECT_EQ(page->LookCodedue->count(), 2);
    EXPECT_TRUE(page->bRimuoviCategoria->isEnabled());
    page->bRimuoviCategoria->click();
    EXPECT_EQ(page->Lookup->count(), 4);
    EXPECT_FALSE(page->bRimuoviCategoria->isEnabled());
}

TEST_F(VendpageTest, DeliveryNoteAndQuoteAreStoredInTheirTables)
{
    struct Case {
        int modo;
        const char *testate, *righe, *tipo;
    };
    for (const Case &c : {Case{1, "BOLLE", "ARCART_B", "B"}, Case{2, "PREVENTI", "ARCART_P", "P"}}) {
        apri(c.modo);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        perBarcode(QStringLiteral("8009999999990"));
        page->BSalvaClick();
        const QJsonObject h = leggi(QLatin1String(c.testate))[0].toObject();
        EXPECT_EQ(h["TIPO"].toString(), QLatin1String(c.tipo));
        EXPECT_EQ(h["NRIFPERBOL"].toInt(), 0);
        EXPECT_FALSE(h["PAGATO"].toBool());
        EXPECT_EQ(h["MYDATA"].toString(), QStringLiteral("20260310"));
        const QJsonObject r = conNumReg(leggi(QLatin1String(c.righe)), h["NUMREG"].toInt());
        EXPECT_EQ(r["DESCRIZION"].toString(), QStringLiteral("DADO 5 MM"));
        EXPECT_EQ(r["TIPO"].toString(), QLatin1String(c.tipo));
    }
    // One counter for every kind of sales header.
    EXPECT_EQ(leggi(QStringLiteral("COUNTERS"))[0].toObject()["VENDITE"].toInt(), 2);
}

// The save opens its transaction before its first write: when it cannot, nothing is written
// and the document stays open to be saved again.
TEST_F(VendpageTest, SaveWritesNothingOutsideItsTransaction)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    FDB->Database.beginTransaction();
    dialogs.expectError();
    page->BSalvaClick();
    FDB->Database.rollback();
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->NumReg, 0);
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_V")).size(), 0);
    for (const QJsonValue &c : leggi(QStringLiteral("COUNTERS")))
        EXPECT_EQ(c.toObject()["VENDITE"].toInt(), 0);

    page->BSalvaClick();
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(righeDi(leggi(QStringLiteral("ARCART_V")), 1).size(), 1);
}

TEST_F(VendpageTest, VatInclusiveOptionShowsStoredNetPricesWithVatAndStoresThemNet)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // 10.00 net at 22%
    page->BSalvaClick();
    FConfig->privati->setChecked(true);
    apri(0, 0, 1);
    EXPECT_TRUE(page->civato->isChecked());
    page->TElementi.first();
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 12.2, 1e-9);
    EXPECT_DOUBLE_EQ(page->Totale, 12.20);
    page->BSalvaClick();
    const QJsonObject r = conNumReg(leggi(QStringLiteral("ARCART_V")), 1);
    EXPECT_NEAR(r["PREZZO"].toDouble(), 10.0, 1e-5);
    EXPECT_NEAR(r["IMPORTO"].toDouble(), 10.0, 1e-5);
}

TEST_F(VendpageTest, PriceComboOffersTheListPricesAndTakesATypedOne)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // lists 10, 9, 8
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cPrezzo));
    ASSERT_TRUE(page->dbprezzo->isVisible());
    ASSERT_EQ(page->dbprezzo->count(), 3);
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("10,00"));
    // Each choice names its list; the cell shows the price alone.
    QStringList voci;
    for (int i = 0; i < page->dbprezzo->count(); ++i)
        voci << page->dbprezzo->itemText(i);
    EXPECT_EQ(voci.join(QLatin1Char('|')), QStringLiteral("Listino 1: 10,00|Listino 2: 9,00|Listino 3: 8,00"));
    page->dbprezzo->setCurrentIndex(2);
    emit page->dbprezzo->activated(2);
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 8);
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("8,00"));
    page->dbprezzo->setEditText(QStringLiteral("7,5"));
    page->dbprezzoInvio();
    EXPECT_FALSE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->TElementi.recNo(), 2); // on to the next row
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 7.5);
    EXPECT_DOUBLE_EQ(page->Totale, 9.15);
}

namespace {

// The pickers answer at once, as a user choosing would.
class ClientePicker : public TFArccli {
  public:
    using TFArccli::TFArccli;
    int exec() override
    {
        CodiceScelto = QStringLiteral("6");
        return 1;
    }
};

class ArticoliPicker : public TFArticoli {
  public:
    using TFArticoli::TFArticoli;
    QString listinoVisto;
    int exec() override
    {
        listinoVisto = Listino;
        for (int codice : {2, 2, 1})
            Chiamante(codice);
        return 0;
    }
};

} // namespace

TEST_F(VendpageTest, PickersChooseTheCustomerAndTheArticles)
{
    ClientePicker clienti(&FDB->Database);
    ArticoliPicker articoli(&FDB->Database);
    FArccli = &clienti;
    FArticoli = &articoli;
    apri(0);
    page->bclientiClick();
    EXPECT_EQ((*testata)["NUMCLI"].asString(), QStringLiteral("6"));
    EXPECT_EQ((*testata)["CLIENTE"].asString(), QStringLiteral("BIANCHI SRL"));
    EXPECT_EQ(page->Listino, QStringLiteral("2"));
    page->bArticoliClick();
    EXPECT_EQ(articoli.listinoVisto, QStringLiteral("2"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("DADO 5 MM"));
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
    page->TElementi.next();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 9);
    delete page;
    page = nullptr;
    FArccli = nullptr;
    FArticoli = nullptr;
}

TEST_F(VendpageTest, ArticlesWithPaddedCodesAreFoundByThePickerAndTheLists)
{
    seghettoConZeri();
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    page->AddPicked(17);
    page->AddPicked(17); // the same article again: quantity 2
    page->LookupScelto(17);
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
    page->TElementi.next();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 1);
}

TEST_F(VendpageTest, ParcelsTooManyToStoreStopTheSaveWithOneMessage)
{
    // VITE 10 MM is packed by 6, half a kilo a piece; parcels and weight are computed.
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        ASSERT_TRUE(a.locate(QStringLiteral("CODEDUE"), QStringLiteral("VIT10")));
        a.edit();
        a["IMBALLO"].setFloat(6);
        a["PESO"].setFloat(0.5);
        a.post();
    }
    FConfig->CalcPeso->setChecked(true);
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    EXPECT_EQ(page->Testata->fieldByName("COLLI").asInteger(), 1);

    // A thousand billion pieces: more parcels than the header can hold. Typing goes on without a
    // message at each recalculation, and the parcels never turn negative.
    page->TElementi.first();
    cella(cQuantita, 1e12);
    page->RecalcTable();
    EXPECT_GE(page->Testata->fieldByName("COLLI").asFloat(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
    dialogs.expectError(QStringLiteral("non è stato salvato"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.shown().size(), 1u);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_V")).size(), 0);
    for (const QJsonValue &c : leggi(QStringLiteral("COUNTERS")))
        EXPECT_EQ(c.toObject()["VENDITE"].toInt(), 0);

    // Corrected, the document is saved with the parcels and weight of what it holds.
    page->TElementi.first();
    cella(cQuantita, 13);
    page->BSalvaClick();
    EXPECT_TRUE(page->isHidden());
    const QJsonArray vendite = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(vendite.size(), 1);
    EXPECT_EQ(vendite[0].toObject()["COLLI"].toInt(), 3);
    EXPECT_DOUBLE_EQ(vendite[0].toObject()["PESO"].toDouble(), 6.5);
}
