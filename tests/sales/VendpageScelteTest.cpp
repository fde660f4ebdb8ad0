// The sales editor's choices: the customer and the articles from the pickers and the lists, the
// tabs and number of each kind, new lookup entries, and the stock shown on a line.

#include "VendpageFixture.h"
#include "articles/articoli.h"
#include "foundation/cards/arccli.h"
#include "foundation/shared/Iva.h"
#include "platform/DBCheckBox.h"
#include "platform/DBComboBox.h"
#include "platform/DBEdit.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A caption as the owner reads it: without its letter's mark, nor the letter a screen short of
// letters puts after it ("Pagamento (&1)").
QString senzaLettera(QString testo)
{
    // The bracketed letter has to go first: its pattern needs the '&', and without it "Pagamento
    // (&1)" would end as "Pagamento (1)". A plain "&Pagamento" is left to the second remove.
    return testo.remove(QRegularExpression(QStringLiteral(" \\(&.\\)$"))).remove(QLatin1Char('&'));
}

// The pickers answer at once, as a user choosing would.
class ClientePicker : public TFArccli {
  public:
    using TFArccli::TFArccli;
    int exec() override
    {
        // The choice is left in CodiceScelto for the caller to read after exec returns. 6 is
        // BIANCHI SRL, the customer on price list 2.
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
        // Noted inside exec, when the editor must already have handed over its price list.
        listinoVisto = Listino;
        // Each article goes through Chiamante while the picker is still running, so the return
        // value carries no choice. Article 2 comes twice to show that a repeat adds to the
        // quantity.
        for (int codice : {2, 2, 1})
            Chiamante(codice);
        return 0;
    }
};

} // namespace

TEST_F(VendpageTest, EntryNeedsACustomerAndAKnownBarcode)
{
    apri(0);
    // The barcode is a known one, so only the lack of a customer can stop this scan.
    dialogs.expectError(QStringLiteral("Devi scegliere un cliente!"));
    perBarcode(QStringLiteral("8001234567890"));
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    perBarcode(QStringLiteral("NONCE"));
    // Kept and selected, so that the next scan replaces it.
    EXPECT_TRUE(page->LookUpCodice->isVisible());
    EXPECT_EQ(page->LookUpCodice->selectedText(), QStringLiteral("NONCE"));
    page->TElementi.first();
    EXPECT_TRUE(page->TElementi["DESCRIZION"].asString().isEmpty());
    page->bEliminaClick(); // an empty row is not deleted
    // The grid keeps its 250 prepared rows: neither the two refused scans nor the delete has
    // changed their number.
    EXPECT_EQ(page->TElementi.recordCount(), 250);
}

TEST_F(VendpageTest, KindsShowTheirTabsAndOrderFollowsTheDeliveryDate)
{
    apri(2);
    EXPECT_EQ(page->TabSet1->count(), 2);
    // isHidden reports only an explicit hide, so the answer does not depend on whether the parent
    // widgets are on screen.
    EXPECT_FALSE(page->datacons->isHidden());
    apri(1);
    EXPECT_EQ(page->TabSet1->count(), 3);
    EXPECT_EQ(senzaLettera(page->TabSet1->tabText(2)), QStringLiteral("Spedizione")); // its letter marked

    apri(3);
    EXPECT_EQ(page->lname->text(), QStringLiteral("CONFERMA D'ORDINE"));
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    // Both dates lie in 2025 while the clock stands at 2026, so a value taken from today would
    // show up below.
    type(page->datafat, QStringLiteral("10/06/2025"));
    type(page->datacons, QStringLiteral("15/07/2025"));
    perBarcode(QStringLiteral("8001234567890"));
    page->BSalvaClick();
    const QJsonObject h = leggi(QStringLiteral("ORDINICL"))[0].toObject();
    // The delivery date written as year, month and day, not the document date of 10 June.
    EXPECT_EQ(h["MYDATA"].toString(), QStringLiteral("20250715"));
    // Year × 1000000 + 100000 + number: 2025000000 + 100000 + 1. The year comes from the
    // document's dates, not from the clock.
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2025100001.0);
    EXPECT_EQ(conNumReg(leggi(QStringLiteral("ARCART_L")), 1)["DATAREG"].toString(),
              QStringLiteral("15/07/2025"));
}

TEST_F(VendpageTest, InvoiceWithoutShippingItemsHasThreeTabs)
{
    // Set before the editor opens. With it the title is "FATTURA", where the menu's test, without
    // it, finds "FATTURA IMMEDIATA".
    FConfig->Vocisped->setChecked(true);
    apri(0);
    EXPECT_EQ(page->lname->text(), QStringLiteral("FATTURA"));
    ASSERT_EQ(page->TabSet1->count(), 3);
    EXPECT_EQ(senzaLettera(page->TabSet1->tabText(2)), QStringLiteral("Pagamento"));
}

TEST_F(VendpageTest, SuffixProposesItsNumberOnlyOnANewDocument)
{
    {
        // The inner block closes both tables before the editor opens the same files.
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
        // Built like the number the editor stores itself: 2026000000 + 100000 + 7.
        v["NUMANNO"].setFloat(2026100007.0);
        v["NUMCLI"].setString(QStringLiteral("5"));
        v.post();
    }
    apri(0);
    // Invoice 7 exists, but under "/A"; numbers run separately for each suffix, so a document
    // without one starts at 1.
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 1);
    const int a = page->dbsuffisso->findText(QStringLiteral("/A"));
    ASSERT_GE(a, 0);
    page->dbsuffisso->setCurrentIndex(a);
    emit page->dbsuffisso->activated(a);
    // The highest number under "/A" is 7, so 8 is proposed.
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 8);
    page->BUscitaClick();

    apri(0, 0, 50);
    // The stored invoice loses its suffix here, yet it must keep its number 7: changing the suffix
    // renumbers new documents only.
    page->dbsuffisso->setCurrentIndex(0);
    emit page->dbsuffisso->activated(0);
    EXPECT_EQ((*testata)["NUMFAT"].asInteger(), 7);
}

TEST_F(VendpageTest, NewLookupEntriesAndCancelledAspect)
{
    apri(1);
    // The prompt's answer is prepared first, then the button asks. The new name has to reach both
    // the header and the combo's list.
    dialogs.expectInput(QStringLiteral("Nuovo Vettore"), QStringLiteral("CORRIERE ESPRESSO"));
    page->bvettoreClick();
    EXPECT_EQ((*testata)["VETTORE"].asString(), QStringLiteral("CORRIERE ESPRESSO"));
    EXPECT_GE(page->dbvettore->findText(QStringLiteral("CORRIERE ESPRESSO")), 0);
    // A cancelled prompt must leave the header's field empty.
    dialogs.expectCancel(plat::DialogKind::Input, QStringLiteral("Nuovo Aspetto Merce"));
    page->baspettoClick();
    EXPECT_EQ((*testata)["ASPETTO"].asString(), QString());
}

TEST_F(VendpageTest, LowStockIsDrawnInRed)
{
    // Switched on before the editor opens; the stock is shown in column 9.
    FConfig->AvvScorta->setChecked(true);
    Accum1[1] = 0;
    Accum2[1] = 0;
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // CARICO 0: nothing in stock
    QAbstractItemModel *m = page->gvendita->model();
    EXPECT_EQ(m->data(m->index(0, 9), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    {
        // Opened on the CODICE index because findKey below looks the article up by its code, which
        // is text.
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"), QStringLiteral("CODICE"));
        a.open();
        ASSERT_TRUE(a.findKey(QStringLiteral("2")));
        a.edit();
        a["CARICO"].setFloat(5);
        // Posted before AddPicked, so that the line is made with a stock of 5.
        a.post();
    }
    page->AddPicked(2);
    // The second article lands on the next row, index 1. The check also holds when the model gives
    // no colour at all, since an invalid QColor is not red.
    EXPECT_NE(m->data(m->index(1, 9), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

namespace {

// Category 3 "FERRAMENTA", given to articles 1 and 2 of the four.
void DueArticoliInFerramenta()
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
        // A failed ASSERT leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(a.findKey(QLatin1String(codice)));
        a.edit();
        a["NUMCAT"].setInteger(3);
        a.post();
    }
}

} // namespace

TEST_F(VendpageTest, CategoryFilterNarrowsTheArticleLists)
{
    ASSERT_NO_FATAL_FAILURE(DueArticoliInFerramenta());
    apri(0);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cDescrizione));
    // The four articles from SetUp, before any filter.
    EXPECT_EQ(page->Lookup->count(), 4);
    const int i = page->cbcategoria->findText(QStringLiteral("FERRAMENTA"));
    ASSERT_GE(i, 0);
    page->cbcategoria->setCurrentIndex(i);
    emit page->cbcategoria->activated(i);
    EXPECT_EQ(page->Lookup->count(), 2);
    // The filter reaches the list of codes as well as the list of descriptions.
    EXPECT_EQ(page->LookCodedue->count(), 2);
    EXPECT_TRUE(page->bRimuoviCategoria->isEnabled());
    page->bRimuoviCategoria->click();
    EXPECT_EQ(page->Lookup->count(), 4);
    // The button is enabled only while there is a filter to remove.
    EXPECT_FALSE(page->bRimuoviCategoria->isEnabled());
}

// The category chosen before any article is looked at: the lists and the barcode follow it.
TEST_F(VendpageTest, CategoryChosenFirstNarrowsTheListsOfTheNewDocument)
{
    ASSERT_NO_FATAL_FAILURE(DueArticoliInFerramenta());
    for (int volta = 0; volta < 2; ++volta) { // the first document of the editor and the next
        apri(0);
        const int i = page->cbcategoria->findText(QStringLiteral("FERRAMENTA"));
        ASSERT_GE(i, 0);
        page->cbcategoria->setCurrentIndex(i);
        emit page->cbcategoria->activated(i);
        // The description cell is entered only after the category is chosen, so its list must come
        // up already narrowed. The test above does it the other way round.
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cDescrizione));
        EXPECT_EQ(page->Lookup->count(), 2) << volta;
        // Article 3 is outside the category; looking for it by name shows that the right two are
        // left, not just any two.
        EXPECT_EQ(page->Lookup->findText(QStringLiteral("COLLA VINILICA")), -1) << volta;
        EXPECT_EQ(page->LookCodedue->count(), 2) << volta;
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        // Article 1 belongs to the category, so its barcode must still be found with the filter
        // on.
        perBarcode(QStringLiteral("8001234567890"));
        page->TElementi.first();
        EXPECT_EQ(page->TElementi.fieldByName("DESCRIZION").asString(), QStringLiteral("VITE 10 MM"))
            << volta;
        page->bRimuoviCategoria->click();
        EXPECT_EQ(page->Lookup->count(), 4) << volta;
    }
}

TEST_F(VendpageTest, PickersChooseTheCustomerAndTheArticles)
{
    ClientePicker clienti(&FDB->Database);
    ArticoliPicker articoli(&FDB->Database);
    // The editor reaches its pickers through these global pointers, so the test's own are put in
    // place before it opens.
    FArccli = &clienti;
    FArticoli = &articoli;
    apri(0);
    page->bclientiClick();
    EXPECT_EQ((*testata)["NUMCLI"].asString(), QStringLiteral("6"));
    EXPECT_EQ((*testata)["CLIENTE"].asString(), QStringLiteral("BIANCHI SRL"));
    EXPECT_EQ(page->Listino, QStringLiteral("2"));
    page->bArticoliClick();
    // The customer's price list has to be passed on to the article picker before it runs.
    EXPECT_EQ(articoli.listinoVisto, QStringLiteral("2"));
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("DADO 5 MM"));
    // Codes 2, 2, 1 make two lines: article 2 with quantity 2, then article 1 at its list 2 price
    // of 9.
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
    page->TElementi.next();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("VITE 10 MM"));
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 9);
    // The editor goes while the pickers still exist, as they are locals of this test. Nulling
    // `page` keeps TearDown from deleting it again.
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
    // The number 17 has to find the row stored as "000017", which has no NUMREG to match on.
    page->AddPicked(17);
    page->AddPicked(17); // the same article again: quantity 2
    // A choice from the list does not add to the existing line as AddPicked does: it fills the
    // next row with quantity 1.
    page->LookupScelto(17);
    page->TElementi.first();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
    page->TElementi.next();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 1);
}
