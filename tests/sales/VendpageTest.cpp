// The sales editor's documents entered and saved: the lines stored as the screen holds them, the
// checks before the save, the numbers drawn, and the kinds stored in their own tables.

#include "VendpageFixture.h"
#include "articles/articoli.h"
#include "db/Journal.h"
#include "foundation/cards/arccli.h"
#include "foundation/shared/Iva.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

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

TEST_F(VendpageTest, CancelOfANewDocumentLeavesNothingAndAskedSaveSaves)
{
    apri(0);
    page->BUscitaClick();
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);

    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::Yes);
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
    EXPECT_EQ(page->testata()->fieldByName("COLLI").asInteger(), 1);

    // A thousand billion pieces: more parcels than the header can hold. Typing goes on without a
    // message at each recalculation, and the parcels never turn negative.
    page->TElementi.first();
    cella(cQuantita, 1e12);
    page->RecalcTable();
    EXPECT_GE(page->testata()->fieldByName("COLLI").asFloat(), 0);
    EXPECT_TRUE(dialogs.shown().empty());
    // Their boxes show them all the same: 1e12 / 6 parcels rounded up, half a kilo a piece; and
    // the totals at 10,00 and 22 %.
    EXPECT_EQ(page->dbcolli->text(), QStringLiteral("166666666667"));
    EXPECT_EQ(page->dbpeso->text(), QStringLiteral("500000000000"));
    EXPECT_EQ(page->dbtotale->text(), QStringLiteral("12.200.000.000.000,00"));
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

// How every editor makes its lines ready as it opens (sales/editor/GrigliaRighe.h, whose column
// names this file's fixture has as well).
std::unique_ptr<db::Table> PreparaRighe(db::Table &righe, std::initializer_list<db::Table *> cursori,
                                        int vuote = 0);

// Opening an editor empties its lines in a save of its own; were the program ended in it, the next
// start would name it to the owner by what the owner did.
TEST_F(VendpageTest, TheOpeningSaveIsNamedForTheOpeningOfTheDocument)
{
    apri(0);
    db::Journal::keepNextCommitted(true);
    const std::unique_ptr<db::Table> lettore = PreparaRighe(page->TElementi, {}); // as every editor opens
    const db::Journal::Committed fatto = db::Journal::takeLastCommitted();
    ASSERT_FALSE(fatto.log.isEmpty());
    EXPECT_TRUE(fatto.log.contains(QStringLiteral("apertura del documento").toUtf8()))
        << fatto.log.mid(21, 40).toStdString();
    EXPECT_FALSE(fatto.log.contains("dati in modifica"));
}
