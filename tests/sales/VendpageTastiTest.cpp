// The document editor driven by real key presses, as a user types into the grid's overlays.

#include "TotaliSchermo.h"
#include "VenditaFixture.h"

#include "platform/DBEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

enum { cBarcode, cCodedue, cDescrizione, cMisura, cQuantita, cPrezzo, cSconto, cImporto };

class VendpageTastiTest : public VenditaFixture {
  protected:
    // An invoice for ROSSI MARIO with a line of VITE 10 MM (list price 10.00 at 22%) and the given
    // further lines, the window active so that the overlays take the keyboard focus, the price
    // cell of the first line current.
    void fatturaConUnaRiga(const QStringList &altri = {}, int colonna = cPrezzo)
    {
        apri(0);
        QApplication::setActiveWindow(&pannello);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        perBarcode(QStringLiteral("8001234567890"));
        for (const QString &b : altri)
            perBarcode(b);
        QCoreApplication::processEvents(); // the grid follows the new rows
        page->gvendita->setFocus();
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, colonna));
        ASSERT_EQ(page->dbprezzo->isVisible(), colonna == cPrezzo);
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
    // Types into the current cell of the grid: the first key opens the cell's editor, which
    // takes the rest.
    void scriviCella(const QString &testo)
    {
        QTest::keyClicks(page->gvendita, testo.left(1));
        QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
    }
    // Enter where the focus is; the grid's editor commits once the queued events have run.
    void invio()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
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
    dialogs.expectError(QStringLiteral("Il valore \"12,5x\" non è un numero"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 10);
}

// Letters typed into the price overlay or into the quantity cell: the same plain message, said
// once, and the line keeps what it had.
TEST_F(VendpageTastiTest, LettersInPriceOrQuantityGetOnePlainMessage)
{
    for (const int colonna : {int(cPrezzo), int(cQuantita)}) {
        SCOPED_TRACE(colonna);
        fatturaConUnaRiga({}, colonna);
        if (colonna == cPrezzo) {
            digitaPrezzo(QStringLiteral("abc"));
        } else {
            scriviCella(QStringLiteral("abc"));
        }
        dialogs.expectError(
            QStringLiteral("Il valore \"abc\" non è un numero: è stato rimesso il valore precedente."));
        invio();
        dialogs.checkAllUsed();
        page->TElementi.first();
        EXPECT_DOUBLE_EQ(page->TElementi["PREZZO"].asFloat(), 10);
        EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 1);
        EXPECT_DOUBLE_EQ(page->Totale, 12.2);
    }
}

TEST_F(VendpageTastiTest, FreeDescriptionStopsAtTheColumnWidth)
{
    fatturaConUnaRiga({}, cQuantita);
    page->cmanuale->click();
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(1, cDescrizione));
    page->gvendita->setFocus();
    scriviCella(QString(120, QLatin1Char('A')));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QString(100, QLatin1Char('A')));
    invio();
    page->TElementi.first();
    page->TElementi.next();
    EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QString(100, QLatin1Char('A')));
}

TEST_F(VendpageTastiTest, TabFromTheQuantityGoesToThePriceCombo)
{
    fatturaConUnaRiga({}, cQuantita);
    QTest::keyClicks(page->gvendita, QStringLiteral("3"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(page->gvendita->currentIndex().column(), int(cPrezzo));
    EXPECT_TRUE(page->dbprezzo->isVisible());
    QWidget *f = QApplication::focusWidget();
    EXPECT_TRUE(f == page->dbprezzo || f == page->dbprezzo->lineEdit());
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 3);
    // The combo takes what is typed next.
    digitaPrezzo(QStringLiteral("12,00"));
    invio();
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 12);
}

// An article chosen by typing its user code or description and Enter: the line is filled and the
// cursor waits on the next row in the column the entry began in, its overlay ready.
TEST_F(VendpageTastiTest, ArticleTypedIntoALookupLeavesTheCursorInItsColumn)
{
    struct Caso {
        int colonna;
        QString testo;
    };
    for (const Caso &c :
         {Caso{cCodedue, QStringLiteral("DAD5")}, Caso{cDescrizione, QStringLiteral("DADO 5 MM")}}) {
        SCOPED_TRACE(c.colonna);
        fatturaConUnaRiga({}, c.colonna);
        QComboBox *combo = c.colonna == cCodedue ? page->LookCodedue : page->Lookup;
        ASSERT_TRUE(combo->isVisible());
        QWidget *dove = QApplication::focusWidget();
        ASSERT_TRUE(dove == combo || dove == combo->lineEdit());
        combo->lineEdit()->selectAll();
        QTest::keyClicks(dove, c.testo);
        invio();
        QCoreApplication::processEvents();
        EXPECT_EQ(page->gvendita->currentIndex().row(), 1);
        EXPECT_EQ(page->gvendita->currentIndex().column(), c.colonna);
        EXPECT_TRUE(combo->isVisible());
        page->TElementi.first();
        EXPECT_EQ(page->TElementi["DESCRIZION"].asString(), QStringLiteral("DADO 5 MM"));
    }
}

// Tab past the last control of the editor comes round to its first, never to the main window's
// buttons; Shift+Tab goes back the same way.
TEST_F(VendpageTastiTest, TabStaysInsideTheEditor)
{
    QPushButton info(QStringLiteral("Info"), &pannello);
    info.setObjectName(QStringLiteral("Info"));
    fatturaConUnaRiga();
    info.show();
    page->dbsconto->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), page->dbsconto);
    QTest::keyClick(page->dbsconto, Qt::Key_Tab);
    QWidget *dopo = QApplication::focusWidget();
    ASSERT_NE(dopo, nullptr);
    EXPECT_TRUE(page->isAncestorOf(dopo)) << dopo->objectName().toStdString();
    QTest::keyClick(dopo, Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), page->dbsconto);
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

TEST_F(VendpageTastiTest, EnterAfterTypingInACellMovesOnAsInTheGrid)
{
    fatturaConUnaRiga();
    // Back from the price to the quantity, typed and taken with Enter: on to the price again.
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cQuantita));
    EXPECT_EQ(page->gvendita->currentIndex().column(), int(cQuantita));
    QTest::keyClicks(page->gvendita, QStringLiteral("3"));
    invio();
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 10);
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["QUANTITA"].asFloat(), 3);
    EXPECT_EQ(page->gvendita->currentIndex().column(), int(cPrezzo));
    EXPECT_EQ(page->gvendita->currentIndex().row(), 0);
    // The discount typed and taken with Enter: on to the next row, where the last entry began.
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cSconto));
    page->gvendita->setFocus();
    QTest::keyClick(page->gvendita, Qt::Key_1); // opens the cell's editor
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    invio();
    EXPECT_EQ(page->gvendita->currentIndex().row(), 1);
    EXPECT_EQ(page->gvendita->currentIndex().column(), int(cBarcode));
    page->TElementi.first();
    EXPECT_DOUBLE_EQ(page->TElementi["SCONTO"].asFloat(), 10);
    EXPECT_DOUBLE_EQ(page->Totale, 32.94); // 3 x 10.00 - 10% at 22%
}

// A list price with five decimals passed over with Enter is stored as the article gives it, never
// as the two decimals the combo shows.
TEST_F(VendpageTastiTest, PricePassedOverWithEnterIsStoredAsProposed)
{
    articoli({{5, QStringLiteral("OLIO"), QStringLiteral("8004444444440"), QStringLiteral("OLIO 1 L"), 22,
               8.66715, 4.5, 5.75}});
    fatturaConUnaRiga({QStringLiteral("8004444444440")}, cQuantita);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(1, cQuantita));
    scriviCella(QStringLiteral("3"));
    invio();
    ASSERT_TRUE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("8,67"));
    invio();
    EXPECT_FALSE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->gvendita->cellText(1, cImporto), QStringLiteral("26,00"));
    // 10,00 + 26,00 (3 x 8,66715 at two decimals), and 22 % of it.
    EXPECT_EQ(page->dbtotale->text(), QStringLiteral("43,92"));
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    const QJsonArray righe = leggi(QStringLiteral("ARCART_V"));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_DOUBLE_EQ(righe[1].toObject()["QUANTITA"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(righe[1].toObject()["PREZZO"].toDouble(), 8.66715);
    EXPECT_DOUBLE_EQ(righe[1].toObject()["IMPORTO"].toDouble(), 26.00);
    EXPECT_DOUBLE_EQ(leggi(QStringLiteral("VENDITE"))[0].toObject()["TOTALE"].toDouble(), 43.92);
}

// "1" typed over the price of VITE 10 MM, whose list prices are 10,00, 9,00 and 8,00, stays 1: the
// typing replaces the price proposed, and the combo offers the three list prices, each named by its
// list, and never completes a typed number.
TEST_F(VendpageTastiTest, TypedPriceIsNeverCompletedToAListPrice)
{
    fatturaConUnaRiga();
    ASSERT_EQ(page->dbprezzo->count(), 3);
    EXPECT_EQ(page->dbprezzo->itemText(0), QStringLiteral("Listino 1: 10,00"));
    EXPECT_EQ(page->dbprezzo->itemText(1), QStringLiteral("Listino 2: 9,00"));
    EXPECT_EQ(page->dbprezzo->itemText(2), QStringLiteral("Listino 3: 8,00"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1")); // over the price proposed
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("1"));
    invio();
    EXPECT_EQ(page->gvendita->cellText(0, cPrezzo), QStringLiteral("1,00"));
    EXPECT_EQ(page->dbtotale->text(), QStringLiteral("1,22"));
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    EXPECT_DOUBLE_EQ(leggi(QStringLiteral("ARCART_V"))[0].toObject()["PREZZO"].toDouble(), 1);
    EXPECT_DOUBLE_EQ(leggi(QStringLiteral("VENDITE"))[0].toObject()["TOTALE"].toDouble(), 1.22);
}

// A thousand billion pieces make totals the header cannot hold to the cent: the boxes show their
// whole figures all the same (10.000.000.000.000,00 at 10,00, VAT at 22 % 2.200.000.000.000,00),
// and the save stops with one message and stores nothing. A hundred billion at 8,00 fit: every
// box shows its whole figure and the save stores what they show.
TEST_F(VendpageTastiTest, TotalsTheHeaderCannotHoldStopTheSaveAndTheBoxesShowWholeFigures)
{
    fatturaConUnaRiga({}, cQuantita);
    scriviCella(QStringLiteral("1.000.000.000.000"));
    invio();
    invio(); // through the price, as it is
    // The boxes show the figures of what was typed, and typing went on without a message.
    EXPECT_EQ(page->dbimponibile->text(), QStringLiteral("10.000.000.000.000,00"));
    EXPECT_EQ(page->dbimposta->text(), QStringLiteral("2.200.000.000.000,00"));
    EXPECT_EQ(page->dbtotale->text(), QStringLiteral("12.200.000.000.000,00"));
    EXPECT_EQ(page->dbutile->text(), QStringLiteral("10.000.000.000.000,00")); // nothing paid for it
    EXPECT_EQ(TotaliNonInteri(&pannello, page,
                              {page->dbimponibile, page->dbimposta, page->dbtotale, page->dbutile}),
              "");
    EXPECT_TRUE(dialogs.shown().empty());
    SalvataggioRifiutato(dialogs, [&] { page->BSalva->click(); });
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_V")).size(), 0);

    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cQuantita));
    scriviCella(QStringLiteral("100.000.000.000"));
    invio();
    page->dbprezzo->lineEdit()->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8"));
    invio();
    EXPECT_EQ(page->dbimponibile->text(), QStringLiteral("800.000.000.000,00"));
    EXPECT_EQ(page->dbimposta->text(), QStringLiteral("176.000.000.000,00"));
    EXPECT_EQ(page->dbtotale->text(), QStringLiteral("976.000.000.000,00"));
    EXPECT_EQ(page->dbutile->text(), QStringLiteral("800.000.000.000,00"));
    ASSERT_TRUE(page->dbutile->isVisible()); // "Visualizza Utile"
    EXPECT_EQ(TotaliNonInteri(&pannello, page,
                              {page->dbimponibile, page->dbimposta, page->dbtotale, page->dbutile}),
              "");
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    const QJsonObject h = leggi(QStringLiteral("VENDITE"))[0].toObject();
    EXPECT_DOUBLE_EQ(h["IMPONIBILE"].toDouble(), 800000000000.0);
    EXPECT_DOUBLE_EQ(h["IMPOSTA"].toDouble(), 176000000000.0);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 976000000000.0);
}

// A discount outside 0-100, typed into "Sconto %" of the document or into a line's "Sc.", stops
// the save with one message saying which discount and why, in every kind of the editor (a
// delivery note has only the lines'); nothing is stored. Typed again as 10, the document is
// stored: 1 x 10,00 less 10 % is 9,00, with VAT at 22 % 1,98, 10,98 in all.
TEST_F(VendpageTastiTest, DiscountOutsideZeroToHundredIsRefused)
{
    static const char *const testate[] = {"VENDITE", "BOLLE", "PREVENTI", "ORDINICL"};
    static const char *const righe[] = {"ARCART_V", "ARCART_B", "ARCART_P", "ARCART_L"};
    struct Caso {
        bool testa;
        const char *sconto;
        const char *detto;
    };
    const Caso casi[] = {{true, "101", "lo \"Sconto %\" del documento è 101 %"},
                         {true, "-0,5", "lo \"Sconto %\" del documento è -0,50 %"},
                         {false, "150", "Lo sconto della riga 1 (VITE 10 MM) è 150 %"},
                         {false, "-10", "Lo sconto della riga 1 (VITE 10 MM) è -10 %"}};
    for (int modo = 0; modo < 4; ++modo) {
        for (const Caso &c : casi) {
            SCOPED_TRACE(std::string(testate[modo]) + (c.testa ? ", head " : ", line ") + c.sconto);
            apri(modo);
            QApplication::setActiveWindow(&pannello);
            if (c.testa && !page->dbsconto->isEnabled()) {
                EXPECT_EQ(modo, 1); // a delivery note has no discount of its own
                continue;
            }
            scegliCliente(QStringLiteral("ROSSI MARIO"));
            perBarcode(QStringLiteral("8001234567890"));
            QCoreApplication::processEvents();
            // A line's discount is left in its open cell: "Salva" hands it over, and the cell
            // refuses it in its own words.
            const auto sconto = [&](const QString &testo, bool conferma) {
                if (c.testa) {
                    page->dbsconto->setFocus();
                    page->dbsconto->selectAll();
                    QTest::keyClicks(page->dbsconto, testo);
                } else {
                    page->gvendita->setFocus();
                    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cSconto));
                    scriviCella(testo);
                    if (conferma)
                        invio();
                }
            };
            sconto(QString::fromUtf8(c.sconto), false);
            SalvataggioRifiutato(
                dialogs, [&] { page->BSalva->click(); },
                c.testa ? QStringLiteral("non è stato salvato") : QString::fromUtf8(c.detto));
            EXPECT_TRUE(UltimoDetto(dialogs).contains(QString::fromUtf8(c.detto)))
                << UltimoDetto(dialogs).toStdString();
            EXPECT_FALSE(page->isHidden());
            EXPECT_EQ(leggi(QLatin1String(testate[modo])).size(), 0);
            EXPECT_EQ(leggi(QLatin1String(righe[modo])).size(), 0);

            sconto(QStringLiteral("10"), true);
            page->BSalva->click();
            ASSERT_TRUE(page->isHidden());
            const QJsonArray h = leggi(QLatin1String(testate[modo]));
            ASSERT_EQ(h.size(), 1);
            EXPECT_DOUBLE_EQ(h[0].toObject()["SCONTO"].toDouble(), c.testa ? 10 : 0);
            EXPECT_DOUBLE_EQ(h[0].toObject()["IMPONIBILE"].toDouble(), 9);
            EXPECT_DOUBLE_EQ(h[0].toObject()["IMPOSTA"].toDouble(), 1.98);
            EXPECT_DOUBLE_EQ(h[0].toObject()["TOTALE"].toDouble(), 10.98);
            EXPECT_DOUBLE_EQ(leggi(QLatin1String(righe[modo]))[0].toObject()["SCONTO"].toDouble(),
                             c.testa ? 0 : 10);
            for (const char *t : {testate[modo], righe[modo]}) {
                db::Table tabella(&FDB->Database, QLatin1String(t));
                tabella.open();
                tabella.emptyTable();
            }
        }
    }
}

// A barcode mistyped and Enter: "Articolo inesistente!", and the barcode entry keeps the focus with
// its text selected, so the next scan replaces it and makes the right line; no line is left with a
// barcode and no article.
TEST_F(VendpageTastiTest, AfterAnUnknownBarcodeTheNextScanLandsInTheBarcodeEntry)
{
    fatturaConUnaRiga({}, cQuantita);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(1, cBarcode));
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("800123456789"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    invio();
    dialogs.checkAllUsed();
    ASSERT_EQ(QApplication::focusWidget(), page->LookUpCodice);
    EXPECT_EQ(page->LookUpCodice->text(), QStringLiteral("800123456789"));
    EXPECT_EQ(page->LookUpCodice->selectedText(), page->LookUpCodice->text());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8009999999990"));
    invio();
    QCoreApplication::processEvents();
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    const QJsonArray righe = leggi(QStringLiteral("ARCART_V"));
    ASSERT_EQ(righe.size(), 2);
    EXPECT_EQ(righe[1].toObject()["DESCRIZION"].toString(), QStringLiteral("DADO 5 MM"));
    EXPECT_EQ(righe[1].toObject()["BARCODE"].toString(), QStringLiteral("8009999999990"));
}

// The price combo just placed, nothing typed: the arrows move between the cells as on the grid
// (three Lefts reach the description, the price stays 10,00); once a price is typed, Left moves
// in the text.
TEST_F(VendpageTastiTest, ArrowsMoveBetweenCellsUntilTheOwnerTypesInTheCell)
{
    fatturaConUnaRiga({QStringLiteral("8009999999990")});
    const auto cella = [&] { return page->gvendita->currentIndex(); };
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(cella().column(), int(cQuantita));
    EXPECT_FALSE(page->dbprezzo->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    ASSERT_TRUE(page->dbprezzo->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(cella().row(), 1);
    EXPECT_EQ(cella().column(), int(cPrezzo));
    ASSERT_TRUE(page->dbprezzo->isVisible());
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("2,50")); // DADO 5 MM's price
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(cella().row(), 0);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(cella().column(), int(cDescrizione));
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 10);

    page->gvendita->setCurrentIndex(page->gvendita->model()->index(0, cPrezzo));
    digitaPrezzo(QStringLiteral("12"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    EXPECT_EQ(cella().column(), int(cPrezzo));
    EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("152"));
    invio();
    EXPECT_DOUBLE_EQ(prezzoRiga1(), 152);
}

// A barcode no article has, typed and left open at "Salva": the save stops with "Articolo
// inesistente!" and stores nothing; the text stays, selected, for the owner to mend or drop.
TEST_F(VendpageTastiTest, AnUnknownBarcodeLeftTypedStopsTheSave)
{
    fatturaConUnaRiga({}, cQuantita);
    page->gvendita->setCurrentIndex(page->gvendita->model()->index(1, cBarcode));
    QCoreApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("800123456789"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    page->BSalva->click();
    dialogs.checkAllUsed();
    EXPECT_FALSE(page->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
    EXPECT_TRUE(page->LookUpCodice->isVisible());
    EXPECT_EQ(page->LookUpCodice->text(), QStringLiteral("800123456789"));
    EXPECT_EQ(page->LookUpCodice->selectedText(), page->LookUpCodice->text());
}
