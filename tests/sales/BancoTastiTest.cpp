// The till's grid driven by real key presses.

#include "BancoFixture.h"
#include "TotaliSchermo.h"
#include "foundation/shared/Counters.h"
#include "platform/DBLookupCombo.h"

#include <QApplication>
#include <QTest>

namespace {

class BancoTastiTest : public BancoFixture {
  protected:
    // A counter sale, or a receipt for ROSSI MARIO, opened as the sales menu does at 800 x 600,
    // with a LATTE INTERO 1L scanned.
    void latteVenduto(bool ricevuta)
    {
        if (ricevuta) {
            auto *r = apriBanco<TFRicepage>();
            const int i = r->DBCliente->findText(QStringLiteral("ROSSI MARIO"));
            ASSERT_GE(i, 0);
            r->DBCliente->setCurrentIndex(i);
            emit r->DBCliente->activated(i);
        } else {
            apriBanco();
        }
        pannello.resize(800, 600);
        banco->resize(pannello.size());
        QApplication::setActiveWindow(&pannello);
        scansiona(QStringLiteral("8000000000010"));
        QCoreApplication::processEvents();
    }
    // `testo` typed into column `colonna` of the first line and taken with Enter.
    // Typed into the first line's cell and, with `conferma`, confirmed by Enter (else left open).
    void cellaDigitata(int colonna, const QString &testo, bool conferma = true)
    {
        banco->gvendita->setFocus();
        banco->gvendita->setCurrentIndex(banco->gvendita->model()->index(0, colonna));
        QTest::keyClicks(banco->gvendita, testo.left(1)); // opens the cell's editor
        QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
        if (conferma)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents(); // the grid's editor commits from the queue
    }
    // The till open as the menu opens it, its window active, the grid focused.
    void apriATasti()
    {
        apriBanco();
        QApplication::setActiveWindow(&pannello);
        QCoreApplication::processEvents();
        banco->gvendita->setFocus();
    }
    // A code typed as a scanner types it: the first key on the grid opens the barcode entry,
    // which takes the rest.
    void digita(const QString &codice)
    {
        QTest::keyClicks(banco->gvendita, codice.left(1));
        QTest::keyClicks(QApplication::focusWidget(), codice.mid(1));
    }
};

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

// A counter sale and a receipt of a thousand billion pieces at 80.000,00: a total the header cannot
// hold to the cent stops the save with one message, nothing stored, while the boxes show the whole
// figures (the till's prices include VAT: 80.000.000.000.000.000,00) and "Numero Pezzi" the
// pieces, each box with its share of the row; a thousand million pieces at 800,00 fit, the total
// box shows its whole figure and the save stores it.
TEST_F(BancoTastiTest, TotalsTheHeaderCannotHoldStopTheSaveAndTheBoxesShowWholeFigures)
{
    for (const bool ricevuta : {false, true}) {
        SCOPED_TRACE(ricevuta ? "receipt" : "counter sale");
        const QString tabella = ricevuta ? QStringLiteral("RICEVUTE") : QStringLiteral("BANCO");
        latteVenduto(ricevuta);
        cellaDigitata(TFBanco::cQuantita, QStringLiteral("1.000.000.000.000"));
        cellaDigitata(TFBanco::cPrezzo, QStringLiteral("80.000"));
        EXPECT_EQ(banco->dbtotale->text(), QStringLiteral("80.000.000.000.000.000,00"));
        EXPECT_EQ(banco->dbpezzi->text(), QStringLiteral("1000000000000"));
        // Whole as they came on a screen of 800 x 600, and at 1000 and 800 pixels again.
        for (QLineEdit *e : {banco->dbtotale, banco->dbutile, banco->dbpezzi})
            EXPECT_TRUE(TotaleIntero(e)) << e->objectName().toStdString();
        EXPECT_EQ(TotaliNonInteri(&pannello, banco, {banco->dbtotale, banco->dbutile, banco->dbpezzi}), "");
        SalvataggioRifiutato(dialogs, [&] { banco->BUscita->click(); });
        EXPECT_FALSE(banco->isHidden());
        EXPECT_TRUE(leggi(tabella).isEmpty());

        cellaDigitata(TFBanco::cQuantita, QStringLiteral("1.000.000.000"));
        cellaDigitata(TFBanco::cPrezzo, QStringLiteral("800"));
        EXPECT_EQ(banco->dbtotale->text(), QStringLiteral("800.000.000.000,00"));
        EXPECT_EQ(banco->dbpezzi->text(), QStringLiteral("1000000000"));
        ASSERT_TRUE(banco->dbutile->isVisible()); // "Visualizza Utile"
        EXPECT_EQ(TotaliNonInteri(&pannello, banco, {banco->dbtotale, banco->dbutile}), "");
        banco->BUscita->click();
        EXPECT_TRUE(banco->isHidden());
        const QJsonArray teste = leggi(tabella);
        ASSERT_EQ(teste.size(), 1);
        const QJsonObject h = teste[0].toObject();
        EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 800000000000.0);
        EXPECT_NEAR(h["IMPONIBILE"].toDouble() + h["IMPOSTA"].toDouble(), 800000000000.0, 0.011);
        EXPECT_DOUBLE_EQ(h["PEZZI"].toDouble(), 1000000000.0);
    }
}

// A line discount outside 0-100 typed into "Sc." of a counter sale or a receipt stops the save
// with one message; nothing is stored. Typed as 10, a LATTE INTERO 1L of 1,20 at 4 % is stored
// as 1,08 + 0,04 = 1,12.
TEST_F(BancoTastiTest, DiscountOutsideZeroToHundredIsRefused)
{
    for (const bool ricevuta : {false, true}) {
        SCOPED_TRACE(ricevuta ? "receipt" : "counter sale");
        const QString tabella = ricevuta ? QStringLiteral("RICEVUTE") : QStringLiteral("BANCO");
        latteVenduto(ricevuta);
        for (const char *sconto : {"110", "-5"}) {
            SCOPED_TRACE(sconto);
            // Left in its open cell: "Uscita" hands it over, the cell refuses it in its own words.
            const QString detto =
                QStringLiteral("Lo sconto della riga 1 (LATTE INTERO 1L) è %1 %").arg(QLatin1String(sconto));
            const QString prima = banco->gvendita->cellText(0, TFBanco::cSconto);
            cellaDigitata(TFBanco::cSconto, QLatin1String(sconto), false);
            SalvataggioRifiutato(dialogs, [&] { banco->BUscita->click(); }, detto);
            EXPECT_TRUE(UltimoDetto(dialogs).contains(detto)) << UltimoDetto(dialogs).toStdString();
            // Confirmed by Enter: the cell refuses it and keeps what it held.
            dialogs.expectError(detto);
            cellaDigitata(TFBanco::cSconto, QLatin1String(sconto));
            EXPECT_EQ(dialogs.pending(), 0);
            EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cSconto), prima);
            EXPECT_FALSE(banco->isHidden());
            EXPECT_TRUE(leggi(tabella).isEmpty());
        }
        cellaDigitata(TFBanco::cSconto, QStringLiteral("10"));
        banco->BUscita->click();
        EXPECT_TRUE(banco->isHidden());
        const QJsonArray teste = leggi(tabella);
        ASSERT_EQ(teste.size(), 1);
        EXPECT_DOUBLE_EQ(teste[0].toObject()["IMPONIBILE"].toDouble(), 1.08);
        EXPECT_DOUBLE_EQ(teste[0].toObject()["IMPOSTA"].toDouble(), 0.04);
        EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 1.12);
    }
}

// A sale rung up by keys, then Esc as a cashier presses it to close a list: the entry the next
// scan waits in closes first, then Esc asks before the sale is dropped. Cancel keeps it; No drops
// it (nothing stored, no number used); Yes stores it.
TEST_F(BancoTastiTest, EscAsksBeforeASaleWithLinesIsDropped)
{
    for (const plat::Answer risposta : {plat::Answer::No, plat::Answer::Yes}) {
        SCOPED_TRACE(risposta == plat::Answer::No ? "No" : "Yes");
        apriATasti();
        digita(QStringLiteral("8000000000010")); // LATTE INTERO 1L
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(banco->gvendita->cellText(0, TFBanco::cDescrizione), QStringLiteral("LATTE INTERO 1L"));
        const auto esc = [] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        };
        ASSERT_TRUE(banco->LookUpCodice->isVisible());
        const size_t chiesti = dialogs.shown().size();
        esc();
        EXPECT_EQ(dialogs.shown().size(), chiesti);
        EXPECT_FALSE(banco->LookUpCodice->isVisible());
        ASSERT_FALSE(banco->isHidden());

        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                       plat::Answer::Cancel);
        esc();
        EXPECT_FALSE(banco->isHidden());
        EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cDescrizione), QStringLiteral("LATTE INTERO 1L"));

        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"), risposta);
        esc();
        dialogs.checkAllUsed();
        EXPECT_TRUE(banco->isHidden());
        const QJsonArray teste = leggi(QStringLiteral("BANCO"));
        if (risposta == plat::Answer::No) {
            EXPECT_TRUE(teste.isEmpty());
            EXPECT_EQ(NextCounter(FDB->Database, QStringLiteral("VENDITE"), 0), 1);
        } else {
            ASSERT_EQ(teste.size(), 1);
            EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 1.25); // 1,20 net + 4 % VAT
        }
        dialogs.clear();
    }
}

// A code no article has, scanned: "Articolo inesistente!", the barcode entry keeps the focus with
// the code selected, and the next scan replaces it.
TEST_F(BancoTastiTest, AfterAnUnknownBarcodeTheNextScanLandsInTheBarcodeEntry)
{
    apriATasti();
    digita(QStringLiteral("8000000000099"));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    dialogs.checkAllUsed();
    ASSERT_EQ(QApplication::focusWidget(), banco->LookUpCodice);
    EXPECT_EQ(banco->LookUpCodice->selectedText(), QStringLiteral("8000000000099"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8000000000010"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cDescrizione), QStringLiteral("LATTE INTERO 1L"));
    EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cBarcode), QStringLiteral("8000000000010"));
    EXPECT_TRUE(banco->gvendita->cellText(1, TFBanco::cBarcode).isEmpty());
}

// A code scanned and not confirmed when "Salva" is pressed is handed over as Enter would: with a
// date that refuses the save, the screen shows the line and its total; the next "Salva" stores
// what the screen shows.
TEST_F(BancoTastiTest, AScanLeftTypedAtSalvaIsShownThenStored)
{
    apriATasti();
    type(banco->datafat, QStringLiteral("31/02/2026"));
    banco->gvendita->setFocus();
    digita(QStringLiteral("8000000000010")); // LATTE INTERO 1L
    ASSERT_TRUE(banco->LookUpCodice->isVisible());
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    banco->BUscita->click();
    dialogs.checkAllUsed();
    ASSERT_FALSE(banco->isHidden());
    EXPECT_TRUE(leggi(QStringLiteral("BANCO")).isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cDescrizione), QStringLiteral("LATTE INTERO 1L"));
    EXPECT_EQ(banco->gvendita->cellText(0, TFBanco::cQuantita), QStringLiteral("1"));
    EXPECT_EQ(banco->dbtotale->text(), QStringLiteral("1,25")); // 1,20 net + 4 % VAT

    type(banco->datafat, QStringLiteral("10/03/2026"));
    banco->BUscita->click();
    ASSERT_TRUE(banco->isHidden());
    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    EXPECT_DOUBLE_EQ(teste[0].toObject()["TOTALE"].toDouble(), 1.25);
    const QJsonArray righe = leggi(QStringLiteral("ARCART_D"));
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe[0].toObject()["DESCRIZION"].toString(), QStringLiteral("LATTE INTERO 1L"));
}
