// The supplier order and the return printed to PDF files read back with pdftotext -bbox against
// golden files; the order previewed page by page and mailed to a capturing sendmail whose message
// Python's email module parses. Printing and mailing end by saving the document.

#include "purchases/ordini/StampaOrdine.h"
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "MailPeer.h"
#include "OrdineFixture.h"
#include "PageText.h"
#include "Peers.h"
#include "PostaCatturata.h"
#include "foundation/printing/Send.h"
#include "platform/DBEdit.h"
#include "platform/DBGrid.h"
#include "platform/ImageCanvas.h"
#include "platform/Mail.h"
#include "platform/Pictures.h"
#include "platform/PrintJob.h"
#include "sales/editor/GrigliaRighe.h"
#include "sales/prints/Paint.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Takes supplier orders and returns through their three ways out, which are printing to a PDF,
// previewing on screen and mailing, and then checks what was stored. The fixture writes the
// company lines and the supplier's contact data before an editor opens, since the documents and
// the mail draw on them. For preview and mail the tests paint the expected pages themselves with
// PaintOrdine from the editor's own print data and compare images or bytes. Mode 1 is an order,
// kept in ORDINI and ARCART_O; mode 2 is a return, kept in ACQUISTI and ARCART_R. Dialog answers
// are queued before the action that raises the dialog.
class StampaOrdine : public OrdineFixture {
  protected:
    void SetUp() override
    {
        OrdineFixture::SetUp();
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("EDILIZIA ROSSI")},
                   {QStringLiteral("RAGION2"), QStringLiteral("di Rossi Mario")},
                   {QStringLiteral("CITTA"), QStringLiteral("ROMA")}});
        delete FConfig; // made again: the company lines are read when it is made
        makeConfig();
        {
            // Supplier 11 is the one the tests choose by name: its phone number is looked for on
            // the printed order, and its mail address must come out as the recipient. If the key
            // is missing, the fatal failure in SetUp keeps the test body from running. The block
            // closes the table's scope before an editor is opened.
            db::Table f(&FDB->Database, QStringLiteral("FORNITOR"), QStringLiteral("CODICE"));
            f.open();
            ASSERT_TRUE(f.findKey(11.0));
            f.edit();
            f["TELEFONO"].setString(QStringLiteral("02 1234567"));
            f["FAX"].setString(QStringLiteral("02 7654321"));
            f["EMAIL"].setString(QStringLiteral("ordini@ferramentanord.it"));
            f.post();
        }
        pdf = dir.file(QStringLiteral("ordine.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        chiudiStampaEPosta();
        OrdineFixture::TearDown();
    }
    // An order or return of `righe` rows: articles, or rows of their own whose descriptions run
    // over two or three printed lines.
    void documento(int modo, int righe, bool lunghe)
    {
        apriOrdine(modo);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        if (!lunghe) {
            for (int i = 0; i < righe; ++i)
                page->AddPicked(1 + i % 3);
        } else {
            // Quantities repeat every three rows and prices every four, with price 0 on rows 0, 4,
            // 8 and so on. Row 0 is 2.5 at 0, row 2 is 0 at 1.5, row 8 is 0 at 0. Sixty rows thus
            // hold each of the twelve pairings five times. The lambda refers to this local array,
            // so it may be called only while righeLunghe runs.
            const double quantita[] = {2.5, 3, 0};
            righeLunghe(
                righe, [&](int i) { return quantita[i % 3]; }, [](int i) { return i % 4 == 0 ? 0 : 1.5; });
        }
    }
    // Queues the reply to the question asked when an order is printed or previewed; call it before
    // the click. Yes prints with prices and No without them, while Cancel skips the print. Returns
    // do not ask, so queueing a reply for one would leave it pending.
    void prezzi(plat::Answer risposta)
    {
        dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Stampare i prezzi?"), risposta);
    }
    QString pdf;
};

} // namespace

TEST_F(StampaOrdine, OrderWithPricesPrintsOnePageAndIsSaved)
{
    documento(1, 3, false);
    prezzi(plat::Answer::Yes);
    ordine->RxSpeedButton1Click();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(page->isHidden());
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    expectGolden(QStringLiteral("purchases/ordini/ordine.txt"), pdfBoxesText(pages));
    const QString t = pdfPageWords(pages, 0);
    for (const char *s : {"DESTINATARIO", "FERRAMENTA", "TEL:", "02 1234567", "OGGETTO", "ORDINE DI ACQUISTO",
                          "PAGINA", "PREZZO", "IMPONIBILE", "IMPOSTE", "EURO", "20100"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(t.contains(QStringLiteral("SEGUE")));
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_O")).size(), 3);
}

TEST_F(StampaOrdine, OrderWithoutPricesAcrossPagesCarriesNoTotals)
{
    documento(1, 60, true);
    prezzi(plat::Answer::No);
    ordine->RxSpeedButton1Click();
    ASSERT_TRUE(page->isHidden());
    const auto pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 2u);
    // The heading must be repeated on each page, while prices and totals must be absent from all
    // of them, the last included, because the question was answered No.
    for (size_t p = 0; p < pages.size(); ++p) {
        const QString t = pdfPageWords(pages, p);
        EXPECT_TRUE(t.contains(QStringLiteral("ORDINE DI ACQUISTO"))) << p;
        EXPECT_FALSE(t.contains(QStringLiteral("PREZZO"))) << p;
        EXPECT_FALSE(t.contains(QStringLiteral("IMPONIBILE"))) << p;
    }
    // 2.5 with decimals, 3 without, 0 not at all.
    EXPECT_TRUE(pdfPageWords(pages, 0).contains(QStringLiteral("2,50")));
    EXPECT_EQ(leggi(QStringLiteral("ARCART_O")).size(), 60);
}

TEST_F(StampaOrdine, ReturnIsATransportDocumentWithItsValuesOnTheLastPage)
{
    setOpzione(&TFConfig::PrezzoDDT, true);
    documento(2, 60, true);
    ordine->ecausale->setText(QStringLiteral("RESO PER DIFETTO"));
    ordine->RxSpeedButton1Click(); // prices as the configuration says: no question
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(page->isHidden());
    const auto pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 2u);
    expectGolden(QStringLiteral("purchases/ordini/reso.txt"), pdfBoxesText(pages));
    for (size_t p = 0; p < pages.size(); ++p) {
        const QString t = pdfPageWords(pages, p);
        // The captions, such as the one for the transport reason, are on every page, but the
        // reason typed above and the sender belong to the last page alone. Comparing with this
        // flag also fails if they turn up earlier.
        const bool ultima = p + 1 == pages.size();
        EXPECT_TRUE(t.contains(QStringLiteral("DOCUMENTO DI TRASPORTO"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("CAUSALE DEL TRASPORTO"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("FIRMA DEL VETTORE"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("PREZZO"))) << p;
        EXPECT_FALSE(t.contains(QStringLiteral("TEL:"))) << p;
        EXPECT_EQ(t.contains(QStringLiteral("RESO PER DIFETTO")), ultima) << p;
        EXPECT_EQ(t.contains(QStringLiteral("Mittente")), ultima) << p;
    }
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_R")).size(), 60);
}

TEST_F(StampaOrdine, CancellingThePricesQuestionPrintsNothingButSaves)
{
    documento(1, 2, false);
    // Cancel differs from No: no PDF is written at all, yet the handler goes on to save and close
    // the order. When mailing, the same answer leaves the order open and unsaved.
    prezzi(plat::Answer::Cancel);
    ordine->RxSpeedButton1Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 1);
}

TEST_F(StampaOrdine, ChecksComeBeforeThePrinter)
{
    apriOrdine(1);
    perBarcode(QStringLiteral("8001234567890"));
    // The print, preview and mail buttons must all stop at the same supplier check. The order
    // already has a line, so the missing supplier is what is reported, and since each refusal
    // leaves the page open the next button can be tried on the same order.
    for (QToolButton *b : {ordine->RxSpeedButton1, ordine->bantep, ordine->bemail}) {
        SCOPED_TRACE(b->objectName().toStdString());
        dialogs.expectError(QStringLiteral("Devi scegliere un Fornitore!"));
        b->click();
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_FALSE(page->isHidden());
    }
    // The refused order still holds an unsaved line, so leaving asks about it; No discards it.
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}

TEST_F(StampaOrdine, PreviewShowsEveryPageAndLeavesTheOrderOpen)
{
    FPaint = new TFPaint;
    documento(1, 60, true);
    prezzi(plat::Answer::Yes);
    // Just the number of entries matters: one is added for each click on the next-page button.
    std::vector<bool> visibile;
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, FPaint, [&] {
        // Once per page: after the click the preview stops waiting, though the button stays shown
        // until the waiting loop has ended.
        if (!FPaint->bsucc->isVisible() || !FPaint->InAttesa)
            return;
        visibile.push_back(true);
        FPaint->bsucc->click();
    });
    // The preview waits in an event loop inside bantepClick, so the test cannot act after the
    // call. Timers with interval 0 fire within that loop and play the user.
    utente.start(0);
    QTimer chiudi;
    // Closes the preview once drawing has finished. The check on visibile keeps it from closing
    // before the first page has been turned, which also means the document must have at least two
    // pages: with one, nothing would ever be clicked and the preview would stay open.
    QObject::connect(&chiudi, &QTimer::timeout, FPaint, [&] {
        if (!visibile.empty() && !FPaint->disegnando() && FPaint->isVisible())
            FPaint->accept();
    });
    chiudi.start(0);
    ordine->bantepClick();
    utente.stop();
    chiudi.stop();
    EXPECT_EQ(dialogs.pending(), 0);
    std::vector<QImage> attese;
    // Paints the same data again to get the expected pages. copy() makes a deep copy, so the kept
    // images do not depend on the one handed to the callback.
    PaintOrdine(ordine->DatiStampa(true), [&](const QImage &p, bool) { attese.push_back(p.copy()); });
    ASSERT_GE(attese.size(), 2u);
    // A document of three pages, for instance, needs two clicks, as nothing follows the last page.
    EXPECT_EQ(visibile.size(), attese.size() - 1); // the next-page button between pages only
    EXPECT_FALSE(FPaint->bsucc->isVisible());
    EXPECT_EQ(FPaint->pagina(), attese.back());
    // Nothing saved, the editor working.
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->Caricamento, 0);
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 0);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}

TEST_F(StampaOrdine, MailedOrderCarriesItsPagesAndIsSaved)
{
    FSend = new TFSend;
    FPaint = new TFPaint;
    // Sets up the capturing sendmail and the message text before the mail button is used. The
    // wrapper is needed because a fatal failure inside a helper ends only the helper, not the
    // test.
    ASSERT_NO_FATAL_FAILURE(sendmailCheTrattiene(dir, "In allegato il nostro ordine.\r\n"));

    documento(1, 60, true);
    std::vector<QByteArray> attese;
    // The expected bitmaps are painted in this callback and not after bemailClick, because by then
    // the order has been saved and its page closed. The object has to outlive the click, as the
    // attachment names are read from it afterwards.
    const InvioDalModulo invio([&] {
        PaintOrdine(
            ordine->DatiStampa(true),
            [&](const QImage &p, bool) { attese.push_back(plat::Pictures::monochromeBmp(p)); }, true);
    });
    const QStringList &allegati = invio.allegati;
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Riportare i prezzi?"), plat::Answer::Yes);
    dialogs.expectInformation(QStringLiteral("la posta è stata inviata!"));
    ordine->bemailClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden()); // saved when the mail form closed
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 1);
    ASSERT_GE(attese.size(), 2u);
    QStringList nomi;
    // Page numbers in the names start at 1, so index 0 gives O1_1.bmp.
    for (size_t i = 0; i < attese.size(); ++i)
        nomi << QStringLiteral("O1_%1.bmp").arg(i + 1);
    EXPECT_EQ(allegati, nomi);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());
    // With -t sendmail takes the recipients from the message headers, so the address checked below
    // decides where the mail goes; -oi keeps a line holding a single dot from ending the message.
    EXPECT_TRUE(readAll(dir.file(QStringLiteral("mailbox/args"))).contains("-t -oi"));

    const peers::Result py = peers::readMail(dir.file(QStringLiteral("mailbox/message")));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.out).object();
    EXPECT_EQ(o["to"].toString(), QStringLiteral("ordini@ferramentanord.it"));
    EXPECT_EQ(o["subject"].toString(), QStringLiteral("ORDINE N. 1 DEL 10/03/2026"));
    // The body is the salutation, a line with one space, the message text and the two company
    // lines from the configuration. The text was written with CR LF but is compared after parsing,
    // with plain line feeds.
    EXPECT_EQ(o["body"].toString().toStdString(),
              "Spett.le FERRAMENTA NORD\n \nIn allegato il nostro ordine.\nEDILIZIA ROSSI\ndi Rossi Mario");
    const QJsonArray files = o["files"].toArray();
    ASSERT_EQ(files.size(), int(attese.size()));
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].toArray()[0].toString(), nomi[i]);
        // Each entry is a pair of file name and base64 content. The bytes are compared inside
        // EXPECT_TRUE, so a difference reports the page index instead of dumping two bitmaps.
        EXPECT_TRUE(QByteArray::fromBase64(files[i].toArray()[1].toString().toLatin1()) == attese[size_t(i)])
            << i;
    }
}

TEST_F(StampaOrdine, MissingMessageTextLeavesTheOrderOpenAndWorking)
{
    // No message text is set up here, unlike in the mailing test above, so the attempt ends in an
    // error after the prices question has been answered.
    FSend = new TFSend;
    documento(1, 2, false);
    // Kept for comparison: a line added after the failed mailing must still raise the total, which
    // shows that the editor goes on recalculating.
    const double totale = ordine->Totale;
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Riportare i prezzi?"), plat::Answer::No);
    dialogs.expectError();
    ordine->bemailClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->Caricamento, 0);
    EXPECT_EQ(ordine->Stampato, 0);
    EXPECT_EQ(leggi(QStringLiteral("ORDINI")).size(), 0);
    // Totals still follow the lines.
    page->AddPicked(1);
    EXPECT_GT(ordine->Totale, totale);
    // Cancelling the prices question changes nothing either.
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Riportare i prezzi?"),
                   plat::Answer::Cancel);
    ordine->bemailClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(page->isHidden());
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}

namespace {

// The figure printed in the box captioned "N° COLLI": the word inside the box, under its caption.
QString colliStampati(const std::vector<PdfWord> &parole)
{
    // The two captions serve as anchors. If either is missing, the function returns a question
    // mark, which fails the caller's comparison with a count instead of dereferencing a null
    // pointer.
    const PdfWord *colli = findWord(parole, QStringLiteral("COLLI"));
    const PdfWord *peso = findWord(parole, QStringLiteral("PESO"));
    if (!colli || !peso)
        return QStringLiteral("?");
    QStringList dentro;
    // Vertical positions grow downwards, so the figure starts below the caption's lower edge and
    // less than 15 units from it. The 12 units to the left allow for the "N°" that precedes COLLI,
    // and the left edge of PESO keeps the neighbouring box's figure out.
    for (const PdfWord &w : parole)
        if (w.yMin > colli->yMax && w.yMin < colli->yMax + 15 && w.xMin >= colli->xMin - 12 &&
            w.xMax <= peso->xMin)
            dentro << w.text;
    return dentro.join(QLatin1Char(' '));
}

} // namespace

// VITE packed by 6 and DADO by 4: 13 + 1 pieces are 3 + 1 packages. A document saved again
// without a change, by "Salva", "Stampa" or "Invia", keeps them, also after the card's pack size
// of VITE changed to 4: it counts its packages as when it was made.
TEST_F(StampaOrdine, PackagesAreCountedOnReopeningAsWhenTheDocumentWasMade)
{
    FSend = new TFSend;
    ASSERT_NO_FATAL_FAILURE(sendmailCheTrattiene(dir, "In allegato il nostro ordine.\r\n"));
    setOpzione(&TFConfig::CalcPeso, true);
    struct Caso {
        int modo;
        const char *azione;
    };
    const Caso casi[] = {{1, "Salva"}, {1, "Stampa"}, {1, "Invia"}, {2, "Salva"}, {2, "Stampa"}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(std::string(c.modo == 1 ? "order, " : "return, ") + c.azione);
        const QString testate = c.modo == 1 ? QStringLiteral("ORDINI") : QStringLiteral("ACQUISTI");
        // Reads the table afresh at each call. The last record is the current case's document,
        // because earlier cases leave theirs in the same table; -1 marks an empty table, which
        // cannot be taken for a count.
        const auto colliSalvati = [&] {
            const QJsonArray h = leggi(testate);
            return h.isEmpty() ? -1 : h.last().toObject()[QStringLiteral("COLLI")].toInt();
        };
        // Restores the pack sizes on every round, since the round before ended with VITE at 4.
        confezioni({{1, 6, 0}, {2, 4, 0}});
        apriOrdine(c.modo);
        QApplication::setActiveWindow(&pannello);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        const auto cella = [&](int riga, int colonna) {
            page->gvendita->setFocus();
            page->gvendita->setCurrentIndex(page->gvendita->model()->index(riga, colonna));
        };
        const auto invio = [](QWidget *w) {
            QTest::keyClick(w, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        for (const auto &[riga, barcode] : {std::pair{0, "8001234567890"}, std::pair{1, "8009999999990"}}) {
            cella(riga, cBarcode);
            QTest::keyClicks(page->LookUpCodice, QLatin1String(barcode));
            invio(page->LookUpCodice);
        }
        cella(0, cQuantita);
        // The first digit goes to the grid and opens the cell's editor, which then has the focus
        // and receives the second, making 13. The later Return goes to that editor too.
        QTest::keyClicks(page->gvendita, QStringLiteral("1"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
        invio(QApplication::focusWidget());
        // 13 pieces in packs of 6 round up to 3 packages and 1 piece in a pack of 4 counts as 1,
        // hence 4.
        EXPECT_EQ(ordine->dbcolli->text(), QStringLiteral("4"));
        page->BSalva->click();
        ASSERT_TRUE(page->isHidden());
        ASSERT_EQ(colliSalvati(), 4);
        const int numReg = leggi(testate).last().toObject()[QStringLiteral("NUMREG")].toInt();

        confezioni({{1, 4, 0}, {2, 4, 0}}); // VITE in packs of 4 would make 4 + 1 packages
        apriOrdine(c.modo, 0, numReg);
        QApplication::setActiveWindow(&pannello);
        EXPECT_EQ(ordine->dbcolli->text(), QStringLiteral("4"));
        EXPECT_FALSE(ordine->dbcolli->isEnabled());
        const QString azione = QLatin1String(c.azione);
        if (azione == QLatin1String("Salva")) {
            page->BSalva->click();
        } else if (azione == QLatin1String("Stampa")) {
            if (c.modo == 1)
                prezzi(plat::Answer::Yes);
            // Removes any PDF from an earlier case, so the one read below can only come from this
            // click.
            QFile::remove(pdf);
            ordine->RxSpeedButton1->click();
            if (c.modo == 2) {
                const auto pagine = pdfWords(pdf);
                ASSERT_EQ(pagine.size(), 1u);
                EXPECT_EQ(colliStampati(pagine[0]), QStringLiteral("4"));
            }
        } else {
            // The page images are not examined here, so the callback is empty, but the object must
            // still exist while the mail button is handled.
            const InvioDalModulo invio([] {});
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Riportare i prezzi?"),
                           plat::Answer::Yes);
            dialogs.expectInformation(QStringLiteral("la posta è stata inviata!"));
            ordine->bemail->click();
        }
        EXPECT_EQ(dialogs.pending(), 0);
        ASSERT_TRUE(page->isHidden());
        EXPECT_EQ(colliSalvati(), 4);
    }
}

// A return whose lines were stored with no pack size, as the old program stored them: reopened
// and saved without a change, it keeps its 3 + 1 packages, counted by the articles' pack sizes.
TEST_F(StampaOrdine, LinesStoredWithoutAPackSizeCountByTheArticle)
{
    confezioni({{1, 6, 0}, {2, 4, 0}});
    setOpzione(&TFConfig::CalcPeso, true);
    viteEDado(2);
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    {
        // Empties the pack size on each stored line directly in the table, since the editor has
        // just saved them with one. The block ends before the document is reopened.
        db::Table r(&FDB->Database, QStringLiteral("ARCART_R"));
        r.open();
        for (r.first(); !r.eof(); r.next()) {
            r.edit();
            r["IMBALLO"].clear();
            r.post();
        }
    }
    const int numReg = leggi(QStringLiteral("ACQUISTI"))[0].toObject()[QStringLiteral("NUMREG")].toInt();
    apriOrdine(2, 0, numReg);
    // The articles' pack sizes have not changed since the first save, so counting by them must
    // give the same 4. With no size on the lines, the article is what the count can fall back on.
    EXPECT_EQ(ordine->dbcolli->text(), QStringLiteral("4"));
    page->BSalva->click();
    ASSERT_TRUE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI"))[0].toObject()[QStringLiteral("COLLI")].toInt(), 4);
}
