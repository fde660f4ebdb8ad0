// The document editor driven by real key presses, as a user types into the grid's overlays.

#include "VenditaFixture.h"

#include <QApplication>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>

namespace {

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto };

class VendpageTastiTest : public VenditaFixture {
  protected:
    // An invoice for ROSSI MARIO with a line of VITE 10 MM (list price 10.00 at 22%) and the given
    // further lines, the window active so that the overlays take the keyboard focus, the price
    // cell of the first line current.
    void fatturaConUnaRiga(const QStringList &altri = {})
    {
        apri(0);
        QApplication::setActiveWindow(&pannello);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        perBarcode(QStringLiteral("8001234567890"));
        for (const QString &b : altri)
            perBarcode(b);
        page->gvendita->setFocus();
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cPrezzo));
        ASSERT_TRUE(page->dbprezzo->isVisible());
    }
    // Types over the price overlay's text, key by key.
    void digitaPrezzo(const QString &testo)
    {
        QWidget *dove = QApplication::focusWidget();
        ASSERT_TRUE(dove == page->dbprezzo || dove == page->dbprezzo->lineEdit());
        page->dbprezzo->lineEdit()->selectAll();
        QTest::keyClicks(dove, testo);
        ASSERT_EQ(page->dbprezzo->currentText(), testo);
    }
    double prezzoRiga1()
    {
        page->TElementi.first();
        return page->TElementi["PREZZO"].asFloat();
    }
};

} // namespace

TEST_F(VendpageTastiTest, TypedPriceTakenByEnterStaysAndReachesTheStoredLine)
{
    fatturaConUnaRiga();
    digitaPrezzo(QStringLiteral("1.234,50"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->TElementi.recNo(), 2); // on to the next row
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 1234.5);
    EXPECT_DOUBLE_EQ(page->Totale, 1506.09);
    page->BSalvaClick();
    const QJsonObject r = leggi(QStringLiteral("ARCART_V"))[0].toObject();
    EXPECT_NEAR(r["PREZZO"].toDouble(), 1234.5, 1e-6);
}

TEST_F(VendpageTastiTest, TypedPriceStaysWhenTheCellIsLeftWithTab)
{
    fatturaConUnaRiga();
    digitaPrezzo(QStringLiteral("12,50"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cSconto));
    EXPECT_FALSE(page->dbprezzo->isVisible());
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 12.5);
    EXPECT_DOUBLE_EQ(page->Totale, 15.25);
}

TEST_F(VendpageTastiTest, TypedPriceStaysOnItsOwnRowWhenAnotherRowIsClicked)
{
    fatturaConUnaRiga({QStringLiteral("8009999999990")}); // and DADO 5 MM, 2.50 at 10%
    digitaPrezzo(QStringLiteral("12,50"));
    // A click elsewhere in the grid: the grid takes the focus first, then the cell moves.
    page->gvendita->setFocus(Qt::MouseFocusReason);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(1, cQuantita));
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 12.5);
    page->TElementi.next();
    EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 2.5);
    EXPECT_DOUBLE_EQ(page->Totale, 18.00);
}

TEST_F(VendpageTastiTest, PriceTextThatIsNoNumberLeavesThePriceAsItWas)
{
    fatturaConUnaRiga();
    digitaPrezzo(QStringLiteral("12,5x"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 10);
}

TEST_F(VendpageTastiTest, PriceTypedBackAfterAListChoiceIsTaken)
{
    fatturaConUnaRiga();
    page->dbprezzo->setCurrentIndex(2);
    emit page->dbprezzo->activated(2); // list 3: 8.00
    digitaPrezzo(QStringLiteral("10,00"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 10);
}
