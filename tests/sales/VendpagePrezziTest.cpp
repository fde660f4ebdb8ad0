// The sales editor's prices and totals: price lists, prices shown with or without VAT, the exempt
// customer, the rounding allowance, the transport expenses and the price combo.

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
#include <QTabWidget>
#include <QToolButton>

TEST_F(VendpageTest, VatInclusiveViewStoresNetPrices)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    // setChecked does not emit clicked, so the handler is called directly, here and wherever the
    // box is changed below.
    page->civato->setChecked(true);
    page->civatoClick();
    page->cmanuale->setChecked(true);
    page->TElementi.first();
    cella(cDescrizione, QStringLiteral("LIBERO"));
    cella(cQuantita, 1);
    cella(cPrezzo, 12.20);
    // Column 8 is the line's VAT rate; the enum of column names stops at cSconto, 6.
    cella(8, 22);
    page->TElementi.post();
    page->RecalcTable();
    // 12.20 typed with VAT is 12.20 / 1.22 = 10.00 net, which leaves 2.20 of tax.
    EXPECT_DOUBLE_EQ((*testata)["IMPONIBILE"].asFloat(), 10.00);
    EXPECT_DOUBLE_EQ((*testata)["IMPOSTA"].asFloat(), 2.20);
    page->BSalvaClick();
    const QJsonObject r = conNumReg(leggi(QStringLiteral("ARCART_V")), 1);
    // The stored line is net even though the grid shows VAT. The tolerance allows for the division
    // by 1.22.
    EXPECT_NEAR(r["PREZZO"].toDouble(), 10.0, 1e-5);
    EXPECT_NEAR(r["IMPORTO"].toDouble(), 10.0, 1e-5);
}

TEST_F(VendpageTest, PriceListAndVatViewFillTheLine)
{
    apri(0);
    scegliCliente(QStringLiteral("BIANCHI SRL")); // price list 2
    perBarcode(QStringLiteral("8001234567890"));
    page->TElementi.first();
    // List 2 gives the article's prezzo2, 9, and not its first price of 10.
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 9);
    // first() above left the cursor on the filled row; the next scan needs a blank one.
    primaRigaVuota();
    perBarcode(QStringLiteral("PENN01"));
    page->TElementi.first();
    page->TElementi.next();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 10);

    page->civato->setChecked(true);
    page->civatoClick();
    page->TElementi.first();
    // 9 × 1.22 = 10.98: switching the view rewrites the prices of lines already entered.
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 10.98, 1e-9);
    page->civato->setChecked(false);
    page->civatoClick();
    page->TElementi.first();
    // The price has been multiplied and divided again, so the tolerance is wider than for the
    // single step above.
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 9, 1e-4);

    // In the VAT-inclusive view a price typed with VAT is taken as it is.
    page->civato->setChecked(true);
    page->civatoClick();
    page->AddPicked(4); // already on the second row: one more, priced again from the article
    page->TElementi.first();
    page->TElementi.next();
    // 12.5 is article 4's przbase2, used because its checkiva2 is set. Adding VAT to its list 2
    // price would have given 10 × 1.22 = 12.20.
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 12.5);
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 2);
}

TEST_F(VendpageTest, ExemptCustomerGetsNoVatAndItsExemptionText)
{
    apri(0);
    scegliCliente(QStringLiteral("ESENTE ONLUS"));
    // The configuration's IMPOSPE is 22, but an exempt customer brings the header's rate to 0, so
    // expenses bear no VAT either.
    EXPECT_EQ((*testata)["IMPOSPE"].asFloat(), 0);
    EXPECT_EQ((*testata)["ESIVA"].asString(), QStringLiteral("Art. 10"));
    perBarcode(QStringLiteral("8001234567890"));
    page->TElementi.first();
    // The article's own rate is 22; the customer's exemption overrides it on the line.
    EXPECT_EQ(page->TElementi["IVA"].asFloat(), 0);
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
    // The goods are 105.22 with VAT of 23.15, the expenses 5 with VAT of 1.10: 134.47 in all.
    EXPECT_DOUBLE_EQ(page->Totale, 134.47);
    page->bAbbuonoClick();
    // Within a cent: the header keeps the discount with two decimals.
    EXPECT_NEAR(page->Totale, 134.0, 0.011);
    EXPECT_GT((*testata)["SCONTO"].asFloat(), 0);

    // A document of expenses only: nothing to discount, and it says so.
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    type(page->dbspesei, QStringLiteral("5"));
    // The answer is lined up before the click, because the message appears while the handler runs.
    dialogs.expectInformation(QStringLiteral("arrotondare"));
    page->bAbbuonoClick();
    EXPECT_EQ((*testata)["SCONTO"].asFloat(), 0);
}

TEST_F(VendpageTest, CarriageAndDeliveryClearTheTransportExpenses)
{
    // Added to the customers from SetUp before the editor opens. The last two values are spesei 2
    // and speset 8.
    clienti({{9, QStringLiteral("SPESE SPA"), QString(), 1, false, 0, 2, 8}});
    apri(0);
    scegliCliente(QStringLiteral("SPESE SPA"));
    EXPECT_DOUBLE_EQ((*testata)["SPESET"].asFloat(), 8);
    page->dbporto->setCurrentIndex(1); // Franco
    emit page->dbporto->activated(1);
    EXPECT_DOUBLE_EQ((*testata)["SPESET"].asFloat(), 0);
    // With no goods and the transport expenses cleared, only spesei is left: 2 × 1.22 = 2.44.
    EXPECT_DOUBLE_EQ(page->Totale, 2.44); // collection expenses with their VAT
    EXPECT_FALSE(page->dbvettore->isEnabled());
    page->dbconsegna->setCurrentIndex(2); // Vettore
    emit page->dbconsegna->activated(2);
    EXPECT_TRUE(page->dbvettore->isEnabled());

    // The same customer in mode 1: its spesei of 2 stays out of the header, and the discount field
    // is disabled.
    apri(1); // a delivery note does not take the customer's expenses
    scegliCliente(QStringLiteral("SPESE SPA"));
    EXPECT_DOUBLE_EQ((*testata)["SPESEI"].asFloat(), 0);
    EXPECT_FALSE(page->dbsconto->isEnabled());
}

TEST_F(VendpageTest, VatInclusiveOptionShowsStoredNetPricesWithVatAndStoresThemNet)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // 10.00 net at 22%
    page->BSalvaClick();
    // Set between the save and the reopening, so a line stored under the net view is loaded under
    // the other one.
    FConfig->privati->setChecked(true);
    apri(0, 0, 1);
    // The box comes up ticked from the option alone, with no call to civatoClick.
    EXPECT_TRUE(page->civato->isChecked());
    page->TElementi.first();
    EXPECT_NEAR(page->TElementi["PREZZO"].asFloat(), 12.2, 1e-9);
    EXPECT_DOUBLE_EQ(page->Totale, 12.20);
    page->BSalvaClick();
    const QJsonObject r = conNumReg(leggi(QStringLiteral("ARCART_V")), 1);
    // Still 10 after a second save: VAT added for display is taken off again, so reopening and
    // saving does not raise the price each time.
    EXPECT_NEAR(r["PREZZO"].toDouble(), 10.0, 1e-5);
    EXPECT_NEAR(r["IMPORTO"].toDouble(), 10.0, 1e-5);
}

TEST_F(VendpageTest, PriceComboOffersTheListPricesAndTakesATypedOne)
{
    apri(0);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    perBarcode(QStringLiteral("8001234567890")); // lists 10, 9, 8
    // The combo belongs to the price cell and appears once that cell is current.
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cPrezzo));
    ASSERT_TRUE(page->dbprezzo->isVisible());
    ASSERT_EQ(page->dbprezzo->count(), 3);
    // The closed combo shows the bare price, while its entries also carry the list's name; that is
    // why currentText and itemText differ.
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("10,00"));
    // Each choice names its list; the cell shows the price alone.
    QStringList voci;
    for (int i = 0; i < page->dbprezzo->count(); ++i)
        voci << page->dbprezzo->itemText(i);
    EXPECT_EQ(voci.join(QLatin1Char('|')), QStringLiteral("Listino 1: 10,00|Listino 2: 9,00|Listino 3: 8,00"));
    // Index 2 is the third list, so the line takes prezzo3, 8.
    page->dbprezzo->setCurrentIndex(2);
    emit page->dbprezzo->activated(2);
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 8);
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("8,00"));
    // A typed price need not match a list. The comma is the decimal mark, so "7,5" is stored as
    // 7.5.
    page->dbprezzo->setEditText(QStringLiteral("7,5"));
    page->dbprezzoInvio();
    EXPECT_FALSE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->TElementi.recNo(), 2); // on to the next row
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 7.5);
    // 7.5 × 1.22 = 9.15, so the total already follows the typed price.
    EXPECT_DOUBLE_EQ(page->Totale, 9.15);
}
