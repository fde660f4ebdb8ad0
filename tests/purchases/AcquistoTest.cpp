// The purchase invoice and supplier delivery-note editor: documents entered by barcode, code and
// picker, saved, read back with dbfread, reopened and saved again; the load number; the stock
// that follows; the checks before a save; leaving without saving.

#include "AcquistoFixture.h"
#include "platform/DBEdit.h"

#include <QJsonObject>
#include <QTabWidget>

#include <map>

namespace {

// Column positions in the grid gvendita, for cella() and for model()->index(). They are positions,
// not field names, so they must follow any change in the order of the columns.
enum { cDescrizione = 2, cQuantita = 4, cPrezzo = 5, cIva = 8 };

// Takes the single row a table should hold. A wrong count is recorded with EXPECT because gtest's
// ASSERT macros cannot be used in a function that returns a value. With no rows the caller gets an
// empty object, whose fields read as 0, false or empty text.
QJsonObject unico(const QJsonArray &righe)
{
    EXPECT_EQ(righe.size(), 1);
    return righe.isEmpty() ? QJsonObject() : righe[0].toObject();
}

} // namespace

class AcquistoTest : public AcquistoFixture {};

TEST_F(AcquistoTest, NewInvoiceEnteredByBarcodeCodeAndPickerIsStoredAsEntered)
{
    writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
    apri(0);
    EXPECT_EQ(page->DBEdit1->text(), QStringLiteral("42"));
    EXPECT_EQ(page->ts->count(), 2);
    EXPECT_FALSE(page->PP->isVisible()); // the payment page only on its own tab
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("RI.BA. 30 GG"));
    perBarcode(QStringLiteral("8001234567890")); // VITE at 5
    perCodice(QStringLiteral("DAD5"));           // DADO at 2 less 10 %
    page->AddPicked(3);                          // COLLA at 4
    page->AddPicked(3);                          // the same article again: quantity 2
    perBarcode(QStringLiteral("8001234567890")); // by barcode again: a line of its own
    // The four lines add up to 5 + 2 x 0.9 + 2 x 4 + 5 = 19.80. Merging the second scan into the
    // first VITE line would give the same sum, so only the row count further down proves the
    // separate line.
    EXPECT_EQ(page->LNetto->text(), QStringLiteral("19,80"));
    numero(QStringLiteral("FT-77"));
    page->BSalvaClick();
    // The page hides itself once the save has gone through, and a refused save leaves it open.
    // ASSERT stops here because everything below reads what was stored.
    ASSERT_TRUE(page->isHidden());

    const QJsonObject h = unico(leggi(QStringLiteral("ACQUISTI")));
    // Three numbers not to be mixed up: NUMREG is the key that ties the lines to the header,
    // NUMFAT the load number that follows the 41 in the ini file, NUMERO the supplier's own number
    // as typed.
    EXPECT_EQ(h[QStringLiteral("NUMREG")].toInt(), 1);
    EXPECT_EQ(h[QStringLiteral("NUMFAT")].toInt(), 42);
    EXPECT_EQ(h[QStringLiteral("NUMERO")].toString(), QStringLiteral("FT-77"));
    EXPECT_EQ(h[QStringLiteral("TIPO")].toString(), QStringLiteral("F"));
    EXPECT_EQ(h[QStringLiteral("TIPODOC")].toString(), QStringLiteral("FATTURA IMMEDIATA"));
    EXPECT_EQ(h[QStringLiteral("FORNITORE")].toString(), QStringLiteral("FERRAMENTA NORD"));
    EXPECT_EQ(h[QStringLiteral("NUMFOR")].toString(), QStringLiteral("11"));
    EXPECT_EQ(h[QStringLiteral("CITTA")].toString(), QStringLiteral("MILANO"));
    EXPECT_EQ(h[QStringLiteral("MYDATA")].toString(), QStringLiteral("20260310"));
    EXPECT_EQ(h[QStringLiteral("DATAFAT")].toString(), QStringLiteral("10/03/2026"));
    EXPECT_TRUE(h[QStringLiteral("ISCONTAB")].toBool());
    EXPECT_FALSE(h[QStringLiteral("PAGATO")].toBool());
    EXPECT_EQ(h[QStringLiteral("TP")].toString(), QStringLiteral("RB"));
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPONIBILE")].toDouble(), 19.8);
    EXPECT_DOUBLE_EQ(h[QStringLiteral("IMPOSTA")].toDouble(), 4.14);
    // 19.80 + 4.14 = 23.94. With no down payment the whole total falls in the first instalment,
    // due 30 days after 10 March, which is 9 April.
    EXPECT_DOUBLE_EQ(h[QStringLiteral("TOTALE")].toDouble(), 23.94);
    EXPECT_TRUE(h[QStringLiteral("LRATA1")].toBool());
    EXPECT_DOUBLE_EQ(h[QStringLiteral("PRATA1")].toDouble(), 23.94);
    EXPECT_EQ(h[QStringLiteral("DRATA1")].toString(), QStringLiteral("2026-04-09"));

    const QJsonArray righe = leggi(QStringLiteral("ARCART_A"));
    ASSERT_EQ(righe.size(), 4);
    // In order of entry, which is also the order expected in the file. The amount is quantity
    // times price less the discount: for DADO 1 x 2 x 0.9 = 1.8.
    const struct {
        int codice;
        double quantita, prezzo, sconto, importo;
    } attese[] = {{1, 1, 5, 0, 5}, {2, 1, 2, 10, 1.8}, {3, 2, 4, 0, 8}, {1, 1, 5, 0, 5}};
    for (int i = 0; i < 4; ++i) {
        const QJsonObject r = righe[i].toObject();
        EXPECT_EQ(r[QStringLiteral("NUMREG")].toInt(), 1) << i;
        EXPECT_EQ(r[QStringLiteral("CODICE")].toInt(), attese[i].codice) << i;
        EXPECT_DOUBLE_EQ(r[QStringLiteral("QUANTITA")].toDouble(), attese[i].quantita) << i;
        EXPECT_DOUBLE_EQ(r[QStringLiteral("PREZZO")].toDouble(), attese[i].prezzo) << i;
        EXPECT_DOUBLE_EQ(r[QStringLiteral("SCONTO")].toDouble(), attese[i].sconto) << i;
        EXPECT_DOUBLE_EQ(r[QStringLiteral("IMPORTO")].toDouble(), attese[i].importo) << i;
        EXPECT_EQ(r[QStringLiteral("TIPO")].toString(), QStringLiteral("F")) << i;
        EXPECT_EQ(r[QStringLiteral("NUMCLI")].toString(), QStringLiteral("11")) << i;
        EXPECT_EQ(r[QStringLiteral("DATAREG")].toString(), QStringLiteral("10/03/2026")) << i;
        EXPECT_TRUE(r[QStringLiteral("PREZZOACQ")].isNull()) << i;
    }
    EXPECT_EQ(iniNumero(), QStringLiteral("42"));

    // The stock rises by what was loaded.
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    EXPECT_DOUBLE_EQ(Accum1[1], 2);
    EXPECT_DOUBLE_EQ(Accum1[2], 1);
    EXPECT_DOUBLE_EQ(Accum1[3], 2);

    // Reopened, a line removed and the discount changed, saved again under the same number.
    apri(0, 0, 1);
    EXPECT_EQ(page->numfat->text(), QStringLiteral("FT-77"));
    // SpeedButton2Click removes the line the cursor is on, so the cursor is placed and the
    // description checked before the removal.
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    page->SpeedButton2Click();
    type(page->dbsconto, QStringLiteral("10"));
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const QJsonObject h2 = unico(leggi(QStringLiteral("ACQUISTI")));
    // Still one header with NUMREG 1: the second save replaced the document instead of adding
    // another. The lines left are 1.8 + 8 + 5 = 14.8.
    EXPECT_EQ(h2[QStringLiteral("NUMREG")].toInt(), 1);
    EXPECT_DOUBLE_EQ(h2[QStringLiteral("SCONTO")].toDouble(), 10);
    EXPECT_DOUBLE_EQ(h2[QStringLiteral("IMPONIBILE")].toDouble(), 13.32); // 14.8 less 10 %
    // Three rows and not seven, because the lines of the first save are replaced as well.
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 3);
    EXPECT_EQ(iniNumero(), QStringLiteral("42"));
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    EXPECT_DOUBLE_EQ(Accum1[1], 1);
}

// Two notes are saved in a row because the second pass is what shows the counter standing still:
// 42 is proposed again after the first note has been stored.
TEST_F(AcquistoTest, DeliveryNoteHasNoPaymentTabAndNeverMovesTheLoadNumber)
{
    writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
    for (int n = 1; n <= 2; ++n) {
        apri(1);
        EXPECT_EQ(page->lname->text(), QStringLiteral("DDT ACQUISTO"));
        EXPECT_EQ(page->ts->count(), 1);
        // isVisibleTo() asks whether the widget would show together with the page, so the answer
        // does not depend on the page being on screen.
        EXPECT_FALSE(page->pnc->isVisibleTo(page));
        EXPECT_FALSE(page->PSpese->isVisibleTo(page));
        EXPECT_FALSE(page->dbsconto->isEnabled());
        EXPECT_EQ(testata->fieldByName("NUMFAT").asInteger(), 42) << n;
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        perBarcode(QStringLiteral("8009999999990"));
        numero(QStringLiteral("B%1").arg(n));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
    }
    const QJsonArray bolle = leggi(QStringLiteral("BOLLEACQ"));
    ASSERT_EQ(bolle.size(), 2);
    for (const QJsonValue &v : bolle) {
        const QJsonObject b = v.toObject();
        EXPECT_EQ(b[QStringLiteral("TIPO")].toString(), QStringLiteral("B"));
        EXPECT_FALSE(b[QStringLiteral("ISCONTAB")].toBool());
        EXPECT_EQ(b[QStringLiteral("TIPODOC")].toString(), QString());
        EXPECT_EQ(b[QStringLiteral("TP")].toString(), QStringLiteral("RB")); // the plan is kept all the same
        EXPECT_EQ(b[QStringLiteral("NRIFPERBOL")].toInt(), 0);
    }
    EXPECT_EQ(bolle[1].toObject()[QStringLiteral("NUMREG")].toInt(), 2);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_C")).size(), 2);
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_EQ(iniNumero(), QStringLiteral("41"));
    CalcolaGiacenze(FDB->Database, false, false, 2026);
    // Each note loaded one piece of article 2, so delivery notes count towards the stock without
    // an invoice.
    EXPECT_DOUBLE_EQ(Accum1[2], 2);
}

// The counter ends at the larger of its old value and the number saved. From 41, saving 42 moves
// it to 42, saving 40 leaves it at 41, so that it never goes back over numbers already used, and
// saving 50 carries it to 50. The ini file is rewritten on each pass to keep the cases apart.
TEST_F(AcquistoTest, LoadNumberMovesOnlyUpToTheNumberSaved)
{
    const struct {
        int digitato;
        const char *atteso;
    } casi[] = {{42, "42"}, {40, "41"}, {50, "50"}};
    for (const auto &c : casi) {
        writeIni("[ACQUISTI]\r\nNUMERO=41\r\n");
        apri(0);
        scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
        type(page->DBEdit1, QString::number(c.digitato));
        numero(QStringLiteral("X"));
        page->BSalvaClick();
        ASSERT_TRUE(page->isHidden());
        EXPECT_EQ(iniNumero(), QLatin1String(c.atteso)) << c.digitato;
    }
}

// Each attempt has exactly one thing wrong, put right before the next, so the message names the
// check that stopped the save. pending() at 0 shows that the expected message did appear.
TEST_F(AcquistoTest, ChecksBeforeSavingStoreNothing)
{
    apri(0);
    perBarcode(QStringLiteral("8001234567890"));
    numero(QStringLiteral("7"));
    dialogs.expectError(QStringLiteral("Devi scegliere un fornitore!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);

    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    type(page->datafat, QStringLiteral("31/02/2026"));
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);

    type(page->datafat, QStringLiteral("11/03/2026"));
    numero(QString());
    dialogs.expectError(QStringLiteral("Devi inserire il numero del documento!"));
    page->BSalvaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_TRUE(leggi(QStringLiteral("ARCART_A")).isEmpty());

    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    perBarcode(QStringLiteral("NONCE"));
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(page->LookUpCodice->selectedText(), QStringLiteral("NONCE")); // for the next scan
}

// Whether to ask is judged by the totals. Supplier and number alone leave the total at zero, so
// the page closes without a question although fields were filled in; a single line is enough to
// bring the question up.
TEST_F(AcquistoTest, LeavingWithoutChangesToTheTotalsStoresNothingAndAsksNothing)
{
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    numero(QStringLiteral("9"));
    page->BUscitaClick();
    EXPECT_TRUE(page->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_EQ(testata->recordCount(), 0);

    // A line changes the total: the question, and No stores nothing either.
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    perBarcode(QStringLiteral("8001234567890"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("ACQUISTI")).isEmpty());
    EXPECT_TRUE(leggi(QStringLiteral("ARCART_A")).isEmpty());
    db::Table contatori(&FDB->Database, QStringLiteral("COUNTERS"));
    contatori.open();
    // The counter must not have moved for a document that was given up. An empty table counts as
    // not moved, and is tested first so that no field is read without a row.
    EXPECT_TRUE(contatori.isEmpty() || contatori["ACQUISTI"].asInteger() == 0);
}

// A row is stored when it has a description, whatever lies before it: the save must pass over
// blank rows and go on, not stop at the first one.
TEST_F(AcquistoTest, FreeLinesAndEveryDescribedRowAreStored)
{
    apri(0);
    scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
    perBarcode(QStringLiteral("8001234567890"));
    // Six blank rows, then a free line typed by hand: stored all the same, with code 30000.
    for (int i = 0; i < 7; ++i)
        page->TElementi.next();
    // setChecked() does not emit clicked(), so the handler is called by hand to get the effect of
    // a user's click.
    page->IM->setChecked(true);
    page->IMClick();
    // recNo() counts from 1 and the model from 0, so the free line on record 8 is row 7 of the
    // grid. The current cell is put on the same row as the table's cursor.
    page->gvendita->setCurrentIndex(
        page->gvendita->model()->index(page->TElementi.recNo() - 1, cDescrizione));
    cella(cDescrizione, QStringLiteral("TRASPORTO"));
    cella(cQuantita, 1);
    cella(cPrezzo, 12.5);
    cella(cIva, 22);
    page->TElementi.post();
    numero(QStringLiteral("A1"));
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const QJsonArray righe = leggi(QStringLiteral("ARCART_A"));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].toObject()[QStringLiteral("CODICE")].toInt(), 30000);
    EXPECT_EQ(righe[1].toObject()[QStringLiteral("DESCRIZION")].toString(), QStringLiteral("TRASPORTO"));
}

// Every row is given a description first, so AddPicked finds no free one and has to append. The
// article must land after the last full row and overwrite none.
TEST_F(AcquistoTest, PickerOnAFullGridAddsARow)
{
    apri(0);
    scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
    page->Caricamento = 1;
    page->TElementi.first();
    for (int i = 0; !page->TElementi.eof(); ++i, page->TElementi.next()) {
        page->TElementi.edit();
        page->TElementi["DESCRIZION"].setString(QStringLiteral("RIGA %1").arg(i));
        page->TElementi["CODICE"].setInteger(30000);
        page->TElementi.post();
    }
    page->Caricamento = 0;
    ASSERT_EQ(page->TElementi.recordCount(), 250);
    page->AddPicked(1);
    // At least one row more: blank rows may follow the new one, so the check walks back from the
    // end to the last row with a description. The walk stops at RIGA 249 at the latest.
    EXPECT_GE(page->TElementi.recordCount(), 251);
    page->TElementi.last();
    while (page->TElementi["DESCRIZION"].asString().isEmpty())
        page->TElementi.prior();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("RIGA 0"));
}

// Three spaces count as blank: the question is answered, but no row is added to PAGAMENT and the
// invoice keeps the term that came with the supplier.
TEST_F(AcquistoTest, NewPaymentTermLeftBlankAddsNothing)
{
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    db::Table pagamenti(&FDB->Database, QStringLiteral("PAGAMENT"));
    pagamenti.open();
    const int prima = pagamenti.recordCount();
    dialogs.expectInput(QStringLiteral("Inserisci la voce"), QStringLiteral("   "));
    page->PP->bpagamentoClick();
    EXPECT_EQ(dialogs.pending(), 0);
    pagamenti.refresh();
    EXPECT_EQ(pagamenti.recordCount(), prima);
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("RI.BA. 30 GG"));
}

TEST_F(AcquistoTest, DownPaymentIsStoredWithTheInvoice)
{
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    perBarcode(QStringLiteral("8001234567890"));
    page->ts->setCurrentIndex(1);
    // click() takes the same path as a user's click, and ticking the box replaces the supplier's
    // term with Acconto.
    page->PP->isacconti->click();
    EXPECT_EQ(testata->fieldByName("PAGAMENTO").asString(), QStringLiteral("Acconto"));
    type(page->PP->eacconto, QStringLiteral("3"));
    numero(QStringLiteral("F9"));
    page->BSalvaClick();
    ASSERT_TRUE(page->isHidden());
    const QJsonObject a = unico(leggi(QStringLiteral("ACCONTI")));
    EXPECT_EQ(a[QStringLiteral("COMMENTO")].toString(), QStringLiteral("Acconto Fattura Acq. N° F9"));
    EXPECT_DOUBLE_EQ(a[QStringLiteral("ACCONTO")].toDouble(), 3);
    // ISCLIENTE tells whose number NUMCLI holds: false here, so 11 is the supplier's.
    EXPECT_FALSE(a[QStringLiteral("ISCLIENTE")].toBool());
    EXPECT_EQ(a[QStringLiteral("NUMCLI")].toString(), QStringLiteral("11"));
    const QJsonObject h = unico(leggi(QStringLiteral("ACQUISTI")));
    EXPECT_EQ(h[QStringLiteral("NUMACC")].toInt(), a[QStringLiteral("NUMREG")].toInt());
    EXPECT_TRUE(h[QStringLiteral("ISACCONTI")].toBool());

    // Reopened, the down payment shows again.
    apri(0, 0, 1);
    EXPECT_DOUBLE_EQ(page->PP->importoAcconto(), 3);
    page->BUscitaClick();
}

// Each article takes the quantity of its last line, not the sum, and a fraction goes up. With
// lines of 3 and 5 article 1 gets 5 and not 8, the 2.5 of article 2 becomes 3, and article 3,
// which is not on the document, loses its old 9.
TEST_F(AcquistoTest, LabelsTakeTheQuantitiesReceived)
{
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        a.open();
        // ASSERT, because without a match the edit below would change whichever row the cursor was
        // on.
        ASSERT_TRUE(TrovaCodice(a, QStringLiteral("CODICE"), 3));
        a.edit();
        a["ETICHETTE"].setInteger(9); // left from an earlier print: emptied
        a.post();
    }
    apri(0);
    scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
    perBarcode(QStringLiteral("8001234567890"));
    perBarcode(QStringLiteral("8001234567890"));
    perBarcode(QStringLiteral("8009999999990"));
    const double quantita[] = {3, 5, 2.5};
    page->TElementi.first();
    for (double q : quantita) {
        page->TElementi.edit();
        page->TElementi["QUANTITA"].setFloat(q);
        page->TElementi.post();
        page->TElementi.next();
    }
    dialogs.expectConfirm(QStringLiteral("Stampare le etichette relative"), true);
    page->plabelsClick();
    EXPECT_EQ(dialogs.pending(), 0);
    std::map<QString, QJsonValue> etichette;
    for (const QJsonValue &v : leggi(QStringLiteral("ARTICOLI")))
        etichette[v.toObject()[QStringLiteral("CODICE")].toString()] =
            v.toObject()[QStringLiteral("ETICHETTE")];
    EXPECT_EQ(etichette[QStringLiteral("1")].toInt(), 5); // the later line wins
    EXPECT_EQ(etichette[QStringLiteral("2")].toInt(), 3); // a fraction is one label more
    EXPECT_TRUE(etichette[QStringLiteral("3")].isNull());
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}

// The box filters nothing while no supplier is chosen; choosing one then narrows the list without
// the box being clicked again.
TEST_F(AcquistoTest, OnlyTheSuppliersArticlesOnceASupplierIsChosen)
{
    apri(0);
    page->cfor->setChecked(true);
    page->cforClick();
    EXPECT_EQ(page->TArticoli.recordCount(), 3); // no supplier yet: no filter
    scegliFornitore(QStringLiteral("COLORIFICIO SUD"));
    int n = 0;
    for (page->TArticoli.first(); !page->TArticoli.eof(); page->TArticoli.next())
        ++n;
    EXPECT_EQ(n, 1);
    // The barcode is not restricted.
    perBarcode(QStringLiteral("8001234567890"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}
