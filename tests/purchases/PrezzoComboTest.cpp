// The purchase editors driven by keys as a user types: the price combo over "Prezzo" (a price passed
// over with Enter is stored as it was proposed, a typed price as it was typed, never completed to
// a list price) and totals that the header cannot hold to the cent (the save stops with one
// message; the totals boxes show their whole figure). What was stored is read back with dbfread.

#include "GridFit.h"
#include "OrdineFixture.h"
#include "TotaliSchermo.h"
#include "foundation/startup/Config.h"
#include "platform/DBEdit.h"
#include "platform/PrintJob.h"
#include "platform/WholeFigureDelegate.h"
#include "sales/editor/GrigliaRighe.h"

#include <QApplication>
#include <QFile>
#include <QJsonObject>
#include <QTest>
#include <QToolButton>

namespace {

// The two editors of the price update's kinds: the purchase invoice and the supplier order.
enum class Editore { Fattura, Ordine, Ddt, Reso };

const char *nome(Editore e)
{
    switch (e) {
    case Editore::Fattura:
        return "purchase invoice";
    case Editore::Ordine:
        return "supplier order";
    case Editore::Ddt:
        return "supplier delivery note";
    case Editore::Reso:
        return "return";
    }
    return "";
}

class PrezzoCombo : public OrdineFixture {
  protected:
    void SetUp() override
    {
        OrdineFixture::SetUp();
        // OLIO 1 L costs 8,66715 with no discount; list 1 is 3,20 (25 % over an older cost).
        articoli({{4, QStringLiteral("OLIO"), QStringLiteral("8004444444440"), QStringLiteral("OLIO 1 L"), 22,
                   8.66715, 0, 0, 25, 3.2, 3.2, false, 11}});
    }

    void apriEditore(Editore e)
    {
        switch (e) {
        case Editore::Fattura:
            apri(0);
            break;
        case Editore::Ddt:
            apri(1);
            break;
        case Editore::Ordine:
            apriOrdine(1);
            break;
        case Editore::Reso:
            apriOrdine(2);
            break;
        }
        QApplication::setActiveWindow(&pannello);
    }
    // The header and line tables each editor stores into.
    static QString tabellaTestate(Editore e)
    {
        return e == Editore::Ddt      ? QStringLiteral("BOLLEACQ")
               : e == Editore::Ordine ? QStringLiteral("ORDINI")
                                      : QStringLiteral("ACQUISTI");
    }
    static QString tabellaRighe(Editore e)
    {
        return e == Editore::Fattura  ? QStringLiteral("ARCART_A")
               : e == Editore::Ddt    ? QStringLiteral("ARCART_C")
               : e == Editore::Ordine ? QStringLiteral("ARCART_O")
                                      : QStringLiteral("ARCART_R");
    }

    void vaiA(int riga, int colonna)
    {
        page->gvendita->setFocus();
        page->gvendita->setCurrentIndex(page->gvendita->model()->index(riga, colonna));
    }
    void invio()
    {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // The supplier chosen, the supplier's number typed, OLIO entered by its barcode typed key by
    // key, and `quantita` typed into its quantity: Enter leaves the cursor on "Prezzo", its
    // combo open and focused.
    void olioFinoAlPrezzo(const QString &quantita)
    {
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        if (page->numfat->isVisible())
            QTest::keyClicks(page->numfat, QStringLiteral("A1"));
        vaiA(0, cBarcode);
        ASSERT_TRUE(page->LookUpCodice->isVisible());
        QTest::keyClicks(page->LookUpCodice, QStringLiteral("8004444444440"));
        QTest::keyClick(page->LookUpCodice, Qt::Key_Return);
        QCoreApplication::processEvents();
        vaiA(0, cQuantita);
        QTest::keyClicks(page->gvendita, quantita.left(1));
        QTest::keyClicks(QApplication::focusWidget(), quantita.mid(1));
        invio();
        ASSERT_EQ(page->gvendita->currentIndex().column(), int(cPrezzo));
        ASSERT_TRUE(page->dbprezzo->isVisible());
        QWidget *f = QApplication::focusWidget();
        ASSERT_TRUE(f == page->dbprezzo || f == page->dbprezzo->lineEdit());
    }
    // Types into the combo key by key as it opened, and returns what it shows then.
    QString digitaPrezzo(const QString &testo)
    {
        QTest::keyClicks(QApplication::focusWidget(), testo);
        return page->dbprezzo->currentText();
    }
    QJsonObject rigaSalvata(Editore e)
    {
        const QJsonArray righe = leggi(tabellaRighe(e));
        EXPECT_EQ(righe.size(), 1);
        return righe.isEmpty() ? QJsonObject() : righe.last().toObject();
    }
    void svuota(const QString &tabella)
    {
        db::Table t(&FDB->Database, tabella);
        t.open();
        t.emptyTable();
    }
    QJsonObject articoloOlio()
    {
        for (const QJsonValue &v : leggi(QStringLiteral("ARTICOLI")))
            if (v.toObject()["CODICE"].toString() == QLatin1String("4"))
                return v.toObject();
        ADD_FAILURE() << "OLIO missing";
        return {};
    }
};

} // namespace

// The cost proposed from the article, passed over with Enter, is stored to its last decimal, and
// the article, bought at its own price and discount, is left as it was by the price update.
TEST_F(PrezzoCombo, PricePassedOverWithEnterIsStoredAsProposedAndLeavesTheArticleAlone)
{
    setOpzione(&TFConfig::AGGPRZACQ, true);
    setOpzione(&TFConfig::CalcPrzVnd, true);
    for (const Editore e : {Editore::Ordine, Editore::Fattura}) {
        SCOPED_TRACE(nome(e));
        apriEditore(e);
        olioFinoAlPrezzo(QStringLiteral("3"));
        EXPECT_EQ(page->dbprezzo->currentText(), QStringLiteral("8,67"));
        EXPECT_EQ(page->dbprezzo->lineEdit()->selectedText(), QStringLiteral("8,67")); // typing replaces it
        invio();
        EXPECT_FALSE(page->dbprezzo->isVisible());
        EXPECT_EQ(page->gvendita->cellText(0, cPrezzo), QStringLiteral("8,67"));
        EXPECT_EQ(page->gvendita->cellText(0, cImporto), QStringLiteral("26,00"));
        EXPECT_EQ(page->DBTotale->text(), QStringLiteral("31,72"));
        page->BSalva->click();
        ASSERT_TRUE(page->isHidden());

        const QJsonObject r = rigaSalvata(e);
        EXPECT_DOUBLE_EQ(r["QUANTITA"].toDouble(), 3);
        EXPECT_DOUBLE_EQ(r["PREZZO"].toDouble(), 8.66715);
        EXPECT_DOUBLE_EQ(r["IMPORTO"].toDouble(), 26.00); // 26,00145 at two decimals
        const QJsonObject a = articoloOlio();
        EXPECT_DOUBLE_EQ(a["PREZZOACQ"].toDouble(), 8.66715);
        EXPECT_DOUBLE_EQ(a["SCOACQ"].toDouble(), 0);
        EXPECT_DOUBLE_EQ(a["PREZZO1"].toDouble(), 3.2);
        EXPECT_DOUBLE_EQ(a["PRZBASE1"].toDouble(), 3.2);
        EXPECT_DOUBLE_EQ(a["RICARICO"].toDouble(), 25);
    }
}

// "3" typed over the cost proposed, whose list price 1 is 3,20, stays 3: the typing replaces the
// proposed cost, the combo offers the list prices and completes nothing, and the article's cost
// follows what was typed.
TEST_F(PrezzoCombo, TypedPriceIsNeverCompletedToAListPrice)
{
    setOpzione(&TFConfig::AGGPRZACQ, true);
    for (const Editore e : {Editore::Ordine, Editore::Fattura}) {
        SCOPED_TRACE(nome(e));
        apriEditore(e);
        olioFinoAlPrezzo(QStringLiteral("2"));
        const QStringList offerti = {page->dbprezzo->itemText(0), page->dbprezzo->itemText(1),
                                     page->dbprezzo->itemText(2)};
        EXPECT_EQ(page->dbprezzo->count(), 3);
        EXPECT_EQ(offerti.first(), QStringLiteral("Listino 1: 3,20"));
        EXPECT_EQ(digitaPrezzo(QStringLiteral("3")), QStringLiteral("3"));
        EXPECT_TRUE(page->dbprezzo->lineEdit()->selectedText().isEmpty());
        invio();
        EXPECT_EQ(page->gvendita->cellText(0, cPrezzo), QStringLiteral("3,00"));
        EXPECT_EQ(page->DBText2->text(), QStringLiteral("6,00"));
        page->BSalva->click();
        ASSERT_TRUE(page->isHidden());
        EXPECT_DOUBLE_EQ(rigaSalvata(e)["PREZZO"].toDouble(), 3);
        EXPECT_DOUBLE_EQ(rigaSalvata(e)["IMPORTO"].toDouble(), 6);
    }
    // Only the invoice updates the article: its cost is what was typed, and with the list prices
    // kept the mark-up follows, (3,20 / 3 - 1) x 100 at two decimals.
    const QJsonObject a = articoloOlio();
    EXPECT_DOUBLE_EQ(a["PREZZOACQ"].toDouble(), 3);
    EXPECT_DOUBLE_EQ(a["PREZZO1"].toDouble(), 3.2);
    EXPECT_DOUBLE_EQ(a["RICARICO"].toDouble(), 6.67);
}

// A thousand billion pieces: totals the header cannot hold to the cent stop the save with one
// message and nothing stored, in every purchase editor, while the boxes show their whole figures
// (at 2,83333: 2.833.330.000.000,00, VAT at 22 % 623.332.600.000,00); typed down to a hundred
// billion, the totals fit, every box shows its whole figure and the save stores what the boxes
// show.
TEST_F(PrezzoCombo, TotalsTheHeaderCannotHoldStopTheSaveAndTheBoxesShowWholeFigures)
{
    for (const Editore e : {Editore::Fattura, Editore::Ddt, Editore::Ordine, Editore::Reso}) {
        SCOPED_TRACE(nome(e));
        apriEditore(e);
        olioFinoAlPrezzo(QStringLiteral("1.000.000.000.000"));
        const size_t detti = dialogs.shown().size();
        digitaPrezzo(QStringLiteral("2,83333"));
        invio();
        EXPECT_EQ(dialogs.shown().size(), detti); // typing goes on without a message at each key
        // The boxes show the figures of what was typed.
        EXPECT_EQ(page->DBText2->text(), QStringLiteral("2.833.330.000.000,00"));
        EXPECT_EQ(page->DBText3->text(), QStringLiteral("623.332.600.000,00"));
        EXPECT_EQ(page->DBTotale->text(), QStringLiteral("3.456.662.600.000,00"));
        EXPECT_EQ(TotaliNonInteri(&pannello, page, {page->DBText2, page->DBText3, page->DBTotale}), "");
        SalvataggioRifiutato(dialogs, [&] { page->BSalva->click(); });
        EXPECT_FALSE(page->isHidden());
        EXPECT_EQ(leggi(tabellaTestate(e)).size(), 0);
        EXPECT_EQ(leggi(tabellaRighe(e)).size(), 0);
        for (const QJsonValue &c : leggi(QStringLiteral("COUNTERS")))
            EXPECT_EQ(c.toObject()["ACQUISTI"].toInt(), 0);

        // 100.000.000.000 at 8,00 and 22 %: 800.000.000.000,00 + 176.000.000.000,00.
        vaiA(0, cQuantita);
        QTest::keyClicks(page->gvendita, QStringLiteral("1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00.000.000.000"));
        invio();
        digitaPrezzo(QStringLiteral("8"));
        invio();
        EXPECT_EQ(page->DBText2->text(), QStringLiteral("800.000.000.000,00"));
        EXPECT_EQ(page->DBText3->text(), QStringLiteral("176.000.000.000,00"));
        EXPECT_EQ(page->DBTotale->text(), QStringLiteral("976.000.000.000,00"));
        EXPECT_EQ(TotaliNonInteri(&pannello, page, {page->DBText2, page->DBText3, page->DBTotale}), "");
        page->BSalva->click();
        ASSERT_TRUE(page->isHidden());
        const QJsonArray testate = leggi(tabellaTestate(e));
        ASSERT_EQ(testate.size(), 1);
        EXPECT_DOUBLE_EQ(testate[0].toObject()["IMPONIBILE"].toDouble(), 800000000000.0);
        EXPECT_DOUBLE_EQ(testate[0].toObject()["IMPOSTA"].toDouble(), 176000000000.0);
        EXPECT_DOUBLE_EQ(testate[0].toObject()["TOTALE"].toDouble(), 976000000000.0);
        EXPECT_DOUBLE_EQ(rigaSalvata(e)["QUANTITA"].toDouble(), 100000000000.0);

        // The next editor starts from empty tables.
        for (const QString &t : {tabellaTestate(e), tabellaRighe(e)}) {
            db::Table d(&FDB->Database, t);
            d.open();
            d.emptyTable();
        }
        db::Table c(&FDB->Database, QStringLiteral("COUNTERS"));
        c.open();
        c.first();
        c.edit();
        c["ACQUISTI"].setInteger(0);
        c.post();
    }
}

// A discount outside 0-100, typed into "Sconto %" of the document or into a line's "Sc.", stops
// the save (and the order's print, which stores it) with one message saying which discount and
// why, in every purchase editor (a delivery note has only the lines'); nothing is stored. Typed
// again as 10, the document is stored: 2 x 2,50 less 10 % is 4,50, with VAT at 22 % 0,99, 5,49
// in all.
TEST_F(PrezzoCombo, DiscountOutsideZeroToHundredIsRefused)
{
    struct Caso {
        const char *dove; // "testa" the document's discount, "riga" the line's
        const char *sconto;
        const char *detto;
    };
    const Caso casi[] = {{"testa", "150", "lo \"Sconto %\" del documento è 150 %"},
                         {"testa", "-5", "lo \"Sconto %\" del documento è -5 %"},
                         {"riga", "150", "Lo sconto della riga 1 (OLIO 1 L) è 150 %"},
                         {"riga", "100,5", "Lo sconto della riga 1 (OLIO 1 L) è 100,50 %"}};
    const QString pdf = dir.file(QStringLiteral("ordine.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    for (const Editore e : {Editore::Fattura, Editore::Ddt, Editore::Ordine, Editore::Reso}) {
        for (const Caso &c : casi) {
            const bool testa = QLatin1String(c.dove) == QLatin1String("testa");
            SCOPED_TRACE(std::string(nome(e)) + ", " + c.dove + " " + c.sconto);
            apriEditore(e);
            if (testa && !page->dbsconto->isEnabled()) {
                EXPECT_EQ(e, Editore::Ddt); // a delivery note has no discount of its own
                page->BUscita->click();
                continue;
            }
            olioFinoAlPrezzo(QStringLiteral("2"));
            digitaPrezzo(QStringLiteral("2,5"));
            invio();
            // A line's discount is left in its open cell: "Salva" and the print hand it over, and
            // the cell refuses it in its own words.
            const auto sconto = [&](const QString &testo, bool conferma) {
                if (testa) {
                    page->dbsconto->setFocus();
                    page->dbsconto->selectAll();
                    QTest::keyClicks(page->dbsconto, testo);
                } else {
                    vaiA(0, cSconto);
                    QTest::keyClicks(page->gvendita, testo.left(1));
                    QTest::keyClicks(QApplication::focusWidget(), testo.mid(1));
                    if (conferma)
                        invio();
                }
            };
            const QString detto = testa ? QStringLiteral("non è stato salvato") : QString::fromUtf8(c.detto);
            sconto(QLatin1String(c.sconto), false);
            SalvataggioRifiutato(dialogs, [&] { page->BSalva->click(); }, detto);
            EXPECT_TRUE(UltimoDetto(dialogs).contains(QString::fromUtf8(c.detto)))
                << UltimoDetto(dialogs).toStdString();
            EXPECT_TRUE(UltimoDetto(dialogs).contains(QStringLiteral("tra 0 e 100")));
            EXPECT_FALSE(page->isHidden());
            if (e == Editore::Ordine) {
                if (!testa)
                    sconto(QLatin1String(c.sconto), false);
                SalvataggioRifiutato(dialogs, [&] { page->RxSpeedButton1->click(); }, detto);
                EXPECT_FALSE(QFile::exists(pdf));
                EXPECT_FALSE(page->isHidden());
            }
            EXPECT_EQ(leggi(tabellaTestate(e)).size(), 0);
            EXPECT_EQ(leggi(tabellaRighe(e)).size(), 0);

            sconto(QStringLiteral("10"), true);
            page->BSalva->click();
            ASSERT_TRUE(page->isHidden());
            const QJsonArray teste = leggi(tabellaTestate(e));
            ASSERT_EQ(teste.size(), 1);
            const QJsonObject h = teste[0].toObject();
            EXPECT_DOUBLE_EQ(h["SCONTO"].toDouble(), testa ? 10 : 0);
            EXPECT_DOUBLE_EQ(h["IMPONIBILE"].toDouble(), 4.5);
            EXPECT_DOUBLE_EQ(h["IMPOSTA"].toDouble(), 0.99);
            EXPECT_DOUBLE_EQ(h["TOTALE"].toDouble(), 5.49);
            EXPECT_DOUBLE_EQ(rigaSalvata(e)["SCONTO"].toDouble(), testa ? 0 : 10);
            for (const QString &t : {tabellaTestate(e), tabellaRighe(e)})
                svuota(t);
        }
    }
    plat::PrintJob::setCurrent(plat::PrintDestination{});
}

// A thousand billion pieces typed into the order's grid at 800 x 600: the quantity and the line's
// amount show whole in the list's type (the description gives way), as in every purchase editor.
TEST_F(PrezzoCombo, AThousandBillionPiecesShowWholeInTheGrid)
{
    for (const Editore e : {Editore::Ordine, Editore::Fattura}) {
        SCOPED_TRACE(nome(e));
        apriEditore(e);
        pannello.resize(800, 600);
        page->resize(800, 600);
        olioFinoAlPrezzo(QStringLiteral("1.000.000.000.000"));
        digitaPrezzo(QStringLiteral("5"));
        invio();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        plat::DBGrid *g = page->gvendita;
        EXPECT_EQ(g->cellText(0, cQuantita), QStringLiteral("1.000.000.000.000"));
        EXPECT_EQ(g->cellText(0, cImporto), QStringLiteral("5.000.000.000.000,00"));
        for (const int c : {int(cQuantita), int(cPrezzo), int(cImporto)})
            EXPECT_GE(g->columnWidth(c),
                      g->fontMetrics().horizontalAdvance(g->cellText(0, c)) + plat::cellMargins(g))
                << g->cellText(0, c).toStdString();
        EXPECT_LE(FineColonne(g), g->viewport()->width());
    }
}
