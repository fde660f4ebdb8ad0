// The till: entry by barcode, shop price labels, user code, picker and free lines; totals; the
// save into BANCO and ARCART_D; the permanent mode and the numbering by year.
#include "BancoFixture.h"
#include "sales/till/BancoRighe.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QScrollBar>

namespace {

class BancoTest : public BancoFixture {};

} // namespace

TEST(BancoRighe, ShopPriceLabelsAreReadOnlyWithDigitsInThePricePlace)
{
    struct Case {
        const char *codice;
        const char *barcode; // empty: not a price label
        double prezzo;
    };
    // The first six characters are the barcode, the seventh is skipped and the next five are the
    // price in cents: in 2001234123459 the "12345" after the 4 gives 123.45. The last case has
    // only 12 characters and is still read, with price 0. The refused ones have letters in the
    // price, start with 8 or are too short.
    const Case cases[] = {
        {"2001234123459", "200123", 123.45}, {"2001234ABCDE9", "", 0}, {"8001234123459", "", 0},
        {"2001230004509", "200123", 4.50},   {"20012", "", 0},         {"200123400000", "200123", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codice);
        const std::optional<CodicePrezzo> p = LeggiCodicePrezzo(QLatin1String(c.codice));
        // True when the case names a barcode. The assertion also stops the test before a missing
        // result could be read.
        ASSERT_EQ(p.has_value(), *c.barcode != 0);
        if (p) {
            EXPECT_EQ(p->barcode, QLatin1String(c.barcode));
            EXPECT_DOUBLE_EQ(p->prezzo, c.prezzo);
        }
    }
}

TEST(BancoRighe, FreeLineWithoutRateTakesTheCompanyRate)
{
    // 3 x 12.20 less 10 % = 32.94 at 22 %; a free line of 10.00 without rate at the company's 10 %.
    const std::vector<RigaBanco> righe = {{ImportoRiga(3, 12.20, 10, 2), 3, 22, true, 5},
                                          {ImportoRiga(1, 10, 0, 2), 1, 0, false, 0},
                                          {ImportoRiga(0.4, 2.5, 0, 2), 0.4, 4, true, 1}};
    const TotaliBanco t = CalcolaTotaliBanco(righe, 10, 2);
    // 3 x 12.20 = 36.60, less 10 % = 32.94. With 10.00 and 0.4 x 2.50 = 1.00 the total is 43.94,
    // VAT included.
    EXPECT_DOUBLE_EQ(*righe[0].importo, 32.94);
    EXPECT_DOUBLE_EQ(t.totale, 43.94);
    // VAT 5.94 + 0.909 + 0.038
    EXPECT_DOUBLE_EQ(t.imposta, 6.89);
    // The net amount is total less rounded VAT, 37.05, so the two parts add up to the total.
    EXPECT_DOUBLE_EQ(t.imponibile, 43.94 - 6.89);
    EXPECT_EQ(t.pezzi, 4); // 0.4 rounds to no piece
    // Net amounts less purchase cost: 27.00 - 3 x 5, then 10 / 1.1 with no cost for the free line,
    // then 1 / 1.04 - 0.4 x 1. The sum is rounded only at the end, to 21.65.
    EXPECT_DOUBLE_EQ(t.utile, Arrotonda(27.0 - 15 + 10 / 1.1 + 1 / 1.04 - 0.4, 2));
}

TEST_F(BancoTest, NumberProposedFromTheYearsHighestSale)
{
    db::Table b(&FDB->Database, QStringLiteral("BANCO"));
    b.open();
    EXPECT_EQ(ProssimoNumeroAnno(FDB->Database, QStringLiteral("BANCO"), 2024), 1);
    // NUMANNO is the year followed by 100000 + number, so 2024100041 is number 41 of 2024. The
    // last row added has the lower number 7, which shows that the highest counts and not the
    // latest; the 77 of 2023 must not leak into 2024.
    for (double numanno : {2023100077.0, 2024100041.0, 2024100007.0}) {
        b.append();
        b["NUMANNO"].setFloat(numanno);
        b.post();
    }
    EXPECT_EQ(ProssimoNumeroAnno(FDB->Database, QStringLiteral("BANCO"), 2024), 42);
    EXPECT_EQ(ProssimoNumeroAnno(FDB->Database, QStringLiteral("BANCO"), 2025), 1);
}

TEST_F(BancoTest, SaleRungUpEveryWayIsStoredNetWithDepartments)
{
    TFBanco *f = apriBanco();
    EXPECT_EQ(f->lname->text(), QStringLiteral("VENDITA AL BANCO"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Nuova Vendita"));
    // The grid's table is filled with empty rows in advance, so tests move to a free row instead
    // of appending one.
    EXPECT_EQ(f->TElementi.recordCount(), 250);
    EXPECT_EQ(f->NumFat->text(), QStringLiteral("1"));
    EXPECT_EQ(f->datafat->text(), QStringLiteral("10/03/2026"));

    // Ten scans: one shop price label, one typed VAT-inclusive price.
    for (const char *c :
         {"8001234567890", "8009999999990", "PENN01", "8000000000010", "2001230004509", "8000000000027",
          "8000000000034", "8000000000041", "8000000000058", "8000000000065"})
        scansiona(QLatin1String(c));
    // A dialog has to be announced before the action that raises it.
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    scansiona(QStringLiteral("2001234ABCDE9")); // not a price: looked up whole, and missing
    EXPECT_EQ(f->LookUpCodice->selectedText(), QStringLiteral("2001234ABCDE9")); // for the next scan
    perCodiceBanco(QStringLiteral("COLLA"));
    // Article 3 is the COLLA just entered by user code, so its line goes to quantity 2 and no new
    // line appears.
    f->AddPicked(3);   // the picker adds to the line of the same article
    f->AddPicked(99);  // unknown: nothing
    primaRigaLibera(); // a free line
    f->IM->setChecked(true);
    f->IMClick();
    cellaBanco(TFBanco::cDescrizione, QStringLiteral("RIPARAZIONE"));
    cellaBanco(TFBanco::cQuantita, 1);
    cellaBanco(TFBanco::cPrezzo, 10);
    f->TElementi.post();
    // Back to the first scanned line: 3 x 12.20 less 10 % = 32.94.
    f->TElementi.first(); // three screws less 10 %
    cellaBanco(TFBanco::cQuantita, 3);
    cellaBanco(TFBanco::cSconto, 10);
    f->TElementi.post();
    f->RecalcTable();

    // 32.94 + 2.75 + 4.88 + 1.25 + 4.50 + 18.30 + 4.50 + 10.00 + 1.34 + 3.19 + 2 x 8.91 + 10.00
    EXPECT_DOUBLE_EQ(f->SaleTotal, 111.47);
    // The pieces are already in the header table before the save: 3 screws, 9 other scans, 2 COLLA
    // and 1 free line.
    EXPECT_EQ((*testata)["PEZZI"].asInteger(), 15);

    f->BUscitaClick();
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(dialogs.pending(), 0);

    const QJsonArray teste = leggi(QStringLiteral("BANCO"));
    ASSERT_EQ(teste.size(), 1);
    const QJsonObject h = teste[0].toObject();
    EXPECT_EQ(h["NUMREG"].toInt(), 1);
    EXPECT_EQ(h["NUMERO"].toInt(), 1);
    EXPECT_EQ(h["DATA"].toString(), QStringLiteral("10/03/2026"));
    EXPECT_EQ(h["MYDATA"].toString(), QStringLiteral("20260310"));
    // Year 2026, then 100000 + number 1.
    EXPECT_EQ(h["NUMANNO"].toDouble(), 2026100001.0);
    EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 111.47);
    // The two parts are added as doubles, hence the tolerance.
    EXPECT_NEAR(h["IMPONIBILE"].toDouble() + h["IMPOSTA"].toDouble(), 111.47, 1e-9);
    EXPECT_EQ(h["PEZZI"].toInt(), 15);
    EXPECT_FALSE(h["ISBANCA"].toBool());

    const QList<QJsonObject> r = righeDi(QStringLiteral("ARCART_D"), 1);
    // Ten scanned lines, COLLA and the free line, in order of entry; the indexes below rely on
    // that order.
    ASSERT_EQ(r.size(), 12);
    const QJsonObject &viti = r[0];
    EXPECT_EQ(viti["DESCRIZION"].toString(), QStringLiteral("VITE 10 MM"));
    EXPECT_DOUBLE_EQ(viti["PREZZOIVA"].toDouble(), 12.20);
    // The till works with VAT included, while the stored row also carries net figures: 12.20 /
    // 1.22 = 10.00 and 32.94 / 1.22 = 27.00.
    EXPECT_DOUBLE_EQ(viti["PREZZO"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(viti["IMPORTIVA"].toDouble(), 32.94);
    EXPECT_DOUBLE_EQ(viti["IMPORTO"].toDouble(), 27.0);
    EXPECT_DOUBLE_EQ(viti["IVA"].toDouble(), 22);
    EXPECT_DOUBLE_EQ(viti["SCONTO"].toDouble(), 10);
    EXPECT_EQ(viti["REPARTO"].toInt(), 2);
    EXPECT_EQ(viti["DATAREG"].toString(), QStringLiteral("10/03/2026"));
    const QJsonObject &pane = r[4];
    EXPECT_EQ(pane["CODICE"].toInt(), 11);
    // The label's price wins over the list price, which would be 3.00 + 4 % = 3.12.
    EXPECT_DOUBLE_EQ(pane["PREZZOIVA"].toDouble(), 4.50);
    EXPECT_NEAR(pane["PREZZO"].toDouble(), 4.50 / 1.04, 1e-5);
    EXPECT_EQ(pane["IVA"].toDouble(), 4);
    const QJsonObject &martello = r[5];
    // Stored with the purchase discount already taken off: 6.00 less 10 % = 5.40.
    EXPECT_DOUBLE_EQ(martello["PREZZOACQ"].toDouble(), 6 * 0.9);
    EXPECT_DOUBLE_EQ(r[6]["PREZZOIVA"].toDouble(), 4.50); // typed VAT-inclusive list price
    EXPECT_EQ(r[10]["CODEDUE"].toString(), QStringLiteral("COLLA"));
    EXPECT_EQ(r[10]["QUANTITA"].toDouble(), 2);
    const QJsonObject &libera = r[11];
    // A line without an article is stored under code 30000.
    EXPECT_EQ(libera["CODICE"].toInt(), 30000);
    EXPECT_DOUBLE_EQ(libera["IVA"].toDouble(), 22); // the company's rate
    EXPECT_NEAR(libera["IMPORTO"].toDouble(), 10 / 1.22, 1e-5);
    // Rows of a counter sale carry no type and no customer.
    for (const QJsonObject &l : r) {
        EXPECT_TRUE(l["TIPO"].toString().isEmpty());
        EXPECT_TRUE(l["NUMCLI"].toString().isEmpty());
    }

    // The stored sale opens with its lines and total; "Annulla" leaves it as it was.
    TFBanco *m = apriBanco(0, 1);
    // `f` was deleted when this form was opened; only `m` may be used from here on.
    EXPECT_EQ(m->windowTitle(), QStringLiteral("Modifica Vendita"));
    EXPECT_DOUBLE_EQ(m->SaleTotal, 111.47);
    m->bannullaClick();
    EXPECT_TRUE(m->isHidden());
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 12);
}

TEST_F(BancoTest, EmptySaleOrBadDateSavesNothing)
{
    TFBanco *f = apriBanco();
    f->BUscitaClick(); // no line: nothing, no message
    EXPECT_FALSE(f->isHidden());
    scansiona(QStringLiteral("8001234567890"));
    // As typed by the user: setText alone does not emit textEdited.
    f->datafat->setText(QStringLiteral("32/13/2026"));
    emit f->datafat->textEdited(f->datafat->text());
    dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
    f->BUscitaClick();
    EXPECT_FALSE(f->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 0);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_D")).size(), 0);
    // Called directly, the cancel drops the line without a question; no dialog is expected here.
    f->bannullaClick();
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("BANCO")).size(), 0);
}

TEST_F(BancoTest, PermanentTillOpensTheNextSaleAndANewYearStartsAtOne)
{
    // Written before the form is opened, so that the till starts in permanent mode.
    writeIni("[GENERALI]\r\nVENDBANCO=1\r\n");
    TFBanco *f = apriBanco();
    scansiona(QStringLiteral("8001234567890"));
    f->BUscitaClick();
    EXPECT_FALSE(f->isHidden());
    // The same form goes on after the save, emptied and with the next number, so `f` stays valid.
    EXPECT_EQ(f->NumFat->text(), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(f->SaleTotal, 0);
    scansiona(QStringLiteral("8009999999990"));
    f->BUscitaClick();
    EXPECT_EQ(f->NumFat->text(), QStringLiteral("3"));
    // The third sale is dropped with its number 3 unused.
    f->bannullaClick();

    // No sale of 2027 exists yet, so the till opened after this proposes 1 again.
    plat::Clock::setFixed(QDateTime(QDate(2027, 1, 5), QTime(8, 0)));
    f = apriBanco();
    EXPECT_EQ(f->NumFat->text(), QStringLiteral("1"));
    scansiona(QStringLiteral("8000000000010"));
    f->BUscitaClick();

    QStringList numanni;
    // Format 'f' with no decimals prints the whole number; the default format would turn ten
    // digits into an exponent. NUMREG runs on over the year change while the number inside NUMANNO
    // restarts, hence 2027100001/3.
    for (const QJsonValue &v : leggi(QStringLiteral("BANCO")))
        numanni << QString::number(v.toObject()["NUMANNO"].toDouble(), 'f', 0) + QLatin1Char('/') +
                       QString::number(v.toObject()["NUMREG"].toInt());
    EXPECT_EQ(numanni, (QStringList{"2026100001/1", "2026100002/2", "2027100001/3"}));

    // Modifying an old sale always closes the form.
    f = apriBanco(0, 1);
    // The scan goes on the first empty row, so the stored line stays and the sale ends up with 2
    // rows.
    primaRigaLibera();
    scansiona(QStringLiteral("8000000000027"));
    f->BUscitaClick();
    EXPECT_TRUE(f->isHidden());
    EXPECT_EQ(righeDi(QStringLiteral("ARCART_D"), 1).size(), 2);
}

TEST_F(BancoTest, KeysTypedOnTheGridAfterAnUnknownCodeReachTheBarcodeBox)
{
    TFBanco *f = apriBanco();
    f->gvendita->setCurrentIndex(f->gvendita->model()->index(0, TFBanco::cBarcode));
    dialogs.expectError(QStringLiteral("Articolo inesistente!"));
    scansiona(QStringLiteral("8000000000999"));
    // The box stays, its code selected: the next key replaces it.
    ASSERT_TRUE(f->LookUpCodice->isVisible());
    EXPECT_EQ(f->LookUpCodice->selectedText(), QStringLiteral("8000000000999"));
    QKeyEvent primo(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    // sendEvent delivers the key at once to the given widget, whatever has the focus, and leaves
    // the event on the stack to the test.
    QApplication::sendEvent(f->LookUpCodice, &primo);
    // Just "8": the selected code was replaced, not extended.
    EXPECT_EQ(f->LookUpCodice->text(), QStringLiteral("8"));
    // Esc closes the box; a key typed on the grid then goes to the box again.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(f->LookUpCodice, &esc);
    ASSERT_FALSE(f->LookUpCodice->isVisible());
    EXPECT_EQ(dialogs.shown().size(), size_t(1)); // the one message above, nothing asked
    QKeyEvent sullaGriglia(QEvent::KeyPress, Qt::Key_8, Qt::NoModifier, QStringLiteral("8"));
    QApplication::sendEvent(f->gvendita, &sullaGriglia);
    ASSERT_TRUE(f->LookUpCodice->isVisible());
    // The key that opened the box is also its first character. The twelve digits inserted below
    // complete 8000000000010.
    EXPECT_EQ(f->LookUpCodice->text(), QStringLiteral("8"));
    f->LookUpCodice->insert(QStringLiteral("000000000010"));
    QKeyEvent invio(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(f->LookUpCodice, &invio);
    f->TElementi.first();
    EXPECT_EQ(f->TElementi["DESCRIZION"].asString(), QStringLiteral("LATTE INTERO 1L"));
    // A command key is no text for the box.
    QKeyEvent comando(QEvent::KeyPress, Qt::Key_S, Qt::AltModifier, QStringLiteral("s"));
    f->gvendita->setCurrentIndex(f->gvendita->model()->index(1, TFBanco::cBarcode));
    // Emptied first, so that a letter passed on by the grid would show.
    f->LookUpCodice->clear();
    QApplication::sendEvent(f->gvendita, &comando);
    EXPECT_TRUE(f->LookUpCodice->text().isEmpty());
}

TEST_F(BancoTest, PriceListChoiceAndPickerPricesAndCategoryFilter)
{
    {
        // The block closes both tables before the till opens.
        db::Table cat(&FDB->Database, QStringLiteral("CATEGOR"));
        cat.open();
        cat.append();
        cat["NOME"].setString(QStringLiteral("VITERIA"));
        cat["NUMREG"].setInteger(7);
        cat.post();
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        for (a.first(); !a.eof(); a.next()) {
            a.edit();
            // Puts articles 1 and 2 in the category and the others outside it, so the filtered
            // list must count 2.
            a["NUMCAT"].setInteger(a["CODICE"].asString().toInt() <= 2 ? 7 : 1);
            a.post();
        }
    }
    TFBanco *f = apriBanco();
    scansiona(QStringLiteral("8000000000034")); // typed VAT-inclusive price of list 1
    f->TElementi.first();
    EXPECT_DOUBLE_EQ(f->TElementi["PREZZO"].asFloat(), 4.50);
    f->AddPicked(13); // the same line, quantity 2, at the price computed from the net one
    f->TElementi.first();
    // A pick reprices the line from the net price, 3.50 + 22 % = 4.27, and drops the typed 4.50.
    EXPECT_DOUBLE_EQ(f->TElementi["PREZZO"].asFloat(), 4.27);
    EXPECT_DOUBLE_EQ(f->TElementi["QUANTITA"].asFloat(), 2);
    f->CPrezzo->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for the user's choice, so the test
    // emits it.
    emit f->CPrezzo->activated(1);
    EXPECT_DOUBLE_EQ(f->TElementi["PREZZO"].asFloat(), 4.27); // lines entered keep their price
    primaRigaLibera();
    scansiona(QStringLiteral("8001234567890")); // list 2: 9.00 net
    // The scan has moved on to the next row; step back to read its line: 9.00 + 22 % = 10.98.
    f->TElementi.prior();
    EXPECT_DOUBLE_EQ(f->TElementi["PREZZO"].asFloat(), 10.98);

    const int i = f->ccategorie->findText(QStringLiteral("VITERIA"));
    // Greater than 0, not just found: entry 0 is the one that stands for no filter.
    ASSERT_GT(i, 0);
    f->ccategorie->setCurrentIndex(i);
    emit f->ccategorie->activated(i);
    EXPECT_TRUE(f->bclear->isEnabled());
    primaRigaLibera();
    // recNo counts from 1 and model rows from 0. Entering the description cell is what opens the
    // picker.
    f->gvendita->setCurrentIndex(
        f->gvendita->model()->index(f->TElementi.recNo() - 1, TFBanco::cDescrizione));
    ASSERT_TRUE(f->lookup->isVisible());
    EXPECT_EQ(f->lookup->count(), 2);
    EXPECT_EQ(f->lookup->findText(QStringLiteral("PINZA")), -1);
    QKeyEvent cancella(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    // Backspace in the category box returns to entry 0 and so removes the filter.
    QApplication::sendEvent(f->ccategorie, &cancella);
    EXPECT_EQ(f->ccategorie->currentIndex(), 0);
    EXPECT_FALSE(f->bclear->isEnabled());
    // The cell has to be left and entered again for the picker to show the unfiltered list.
    f->gvendita->setCurrentIndex(f->gvendita->model()->index(f->TElementi.recNo() - 1, TFBanco::cBarcode));
    f->gvendita->setCurrentIndex(
        f->gvendita->model()->index(f->TElementi.recNo() - 1, TFBanco::cDescrizione));
    EXPECT_EQ(f->lookup->count(), 11);
}

TEST_F(BancoTest, ArticlesWithZeroPaddedCodesAreFoundByPickerAndLists)
{
    seghettoConZeri();
    TFBanco *f = apriBanco();
    // Asked for by number: 17 must match the code stored with leading zeros. Two picks share one
    // line, while the user code adds a line of its own, so 3 pieces make 18.30.
    f->AddPicked(17);
    f->AddPicked(17);
    perCodiceBanco(QStringLiteral("SEGA"));
    f->TElementi.first();
    EXPECT_EQ(f->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(f->TElementi["QUANTITA"].asFloat(), 2);
    f->TElementi.next();
    EXPECT_EQ(f->TElementi["DESCRIZION"].asString(), QStringLiteral("SEGHETTO"));
    EXPECT_DOUBLE_EQ(f->TElementi["QUANTITA"].asFloat(), 1);
    EXPECT_DOUBLE_EQ(f->SaleTotal, 18.30);
}

TEST_F(BancoTest, EveryDescribedRowIsStoredWhereverEmptyRowsStand)
{
    TFBanco *f = apriBanco();
    f->IM->setChecked(true);
    f->IMClick();
    // Rows 3 to 7 stay empty. A save that stopped at the first gap would store three rows and lose
    // "VOCE 9".
    for (int riga : {0, 1, 2, 8}) {
        f->TElementi.first();
        // Counted from the first row each time, so `riga` is an absolute position.
        f->TElementi.moveBy(riga);
        cellaBanco(TFBanco::cDescrizione, QStringLiteral("VOCE %1").arg(riga + 1));
        cellaBanco(TFBanco::cQuantita, 1);
        cellaBanco(TFBanco::cPrezzo, 1.22);
        f->TElementi.post();
    }
    f->RecalcTable();
    EXPECT_DOUBLE_EQ(f->SaleTotal, 4.88);
    f->BUscitaClick();
    const QList<QJsonObject> r = righeDi(QStringLiteral("ARCART_D"), 1);
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[3]["DESCRIZION"].toString(), QStringLiteral("VOCE 9"));
    EXPECT_DOUBLE_EQ(leggi(QStringLiteral("BANCO"))[0].toObject()["TOTALE"].toDouble(), 4.88);
}

TEST_F(BancoTest, StockShownWhenAsked)
{
    {
        db::Table a(&FDB->Database, QStringLiteral("ARTICOLI"));
        a.open();
        // The first article is the one scanned first below, so its 5 must show on row one and the
        // second article must stay at 0.
        a.first();
        a.edit();
        a["CARICO"].setFloat(5);
        a.post();
    }
    // Set before the till is opened, since the form takes up the choice as it opens.
    FConfig->AvvScorta->setChecked(true);
    TFBanco *f = apriBanco();
    EXPECT_TRUE(f->ShowStock);
    EXPECT_FALSE(f->gvendita->isColumnHidden(TFBanco::cDeposito));
    scansiona(QStringLiteral("8001234567890"));
    scansiona(QStringLiteral("8009999999990"));
    f->TElementi.first();
    EXPECT_DOUBLE_EQ(f->TElementi["DEPOSITO"].asFloat(), 5);
    f->TElementi.next();
    EXPECT_DOUBLE_EQ(f->TElementi["DEPOSITO"].asFloat(), 0);
}

// At 1024 pixels the stock column, the last, is in view beside the scroll bar of a full grid,
// in the till and in the receipt editor alike.
TEST_F(BancoTest, StockColumnStaysInViewBesideTheScrollBar)
{
    FConfig->AvvScorta->setChecked(true);
    // Sized before the form opens, so the columns are laid out for this width.
    pannello.resize(1024, 700);
    for (const bool ricevuta : {false, true}) {
        SCOPED_TRACE(ricevuta);
        TFBanco *f = ricevuta ? apriBanco<TFRicepage>() : apriBanco();
        // Lets the pending layout and show events run; the positions measured below depend on
        // them.
        QCoreApplication::processEvents();
        ASSERT_TRUE(f->gvendita->verticalScrollBar()->isVisible()); // the padded rows need it
        const int ultima = TFBanco::cDeposito;
        // Right edge of the last column, measured in the viewport, whose width already leaves out
        // the vertical scroll bar.
        const int destra = f->gvendita->columnViewportPosition(ultima) + f->gvendita->columnWidth(ultima);
        EXPECT_LE(destra, f->gvendita->viewport()->width());
        // With a maximum of 0 the grid cannot scroll sideways, so the edge above was not measured
        // on a shifted view.
        EXPECT_EQ(f->gvendita->horizontalScrollBar()->maximum(), 0);
    }
}
