// The till's grid driven by real key presses.

#include "BancoFixture.h"

#include <QApplication>
#include <QTest>

namespace {

using BancoTastiTest = BancoFixture;

} // namespace

TEST_F(BancoTastiTest, EnterAfterTypingInACellMovesOnAsInTheGrid)
{
    apriBanco();
    QApplication::setActiveWindow(&pannello);
    scansiona(QStringLiteral("8000000000010")); // LATTE INTERO 1L
    QCoreApplication::processEvents();
    QAbstractItemModel *m = banco->gvendita->model();
    const auto invio = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid's editor commits from the queue
    };
    // The quantity typed and taken with Enter: on to the price of the same row.
    banco->gvendita->setFocus();
    banco->gvendita->setCurrentIndex(m->index(0, TFBanco::cQuantita));
    QTest::keyClick(banco->gvendita, Qt::Key_3); // opens the cell's editor
    invio();
    EXPECT_EQ(banco->gvendita->currentIndex().row(), 0);
    EXPECT_EQ(banco->gvendita->currentIndex().column(), int(TFBanco::cPrezzo));
    // The discount typed and taken with Enter: on to the next row, where the scan began.
    banco->gvendita->setCurrentIndex(m->index(0, TFBanco::cSconto));
    QTest::keyClick(banco->gvendita, Qt::Key_5);
    invio();
    EXPECT_EQ(banco->gvendita->currentIndex().row(), 1);
    EXPECT_EQ(banco->gvendita->currentIndex().column(), int(TFBanco::cBarcode));
    banco->TElementi.first();
    EXPECT_DOUBLE_EQ(banco->TElementi["QUANTITA"].asFloat(), 3);
    EXPECT_DOUBLE_EQ(banco->TElementi["SCONTO"].asFloat(), 5);
}
