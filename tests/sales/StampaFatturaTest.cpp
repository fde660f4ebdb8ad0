// The deferred invoice's page: printed to PDF from the editor and read back with pdftotext, and the
// preview's pages from the same routine.

#include "sales/deferred/StampaFattura.h"
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "DifferitaFixture.h"
#include "PageText.h"
#include "SfogliaAnteprima.h"
#include "foundation/shared/Counters.h"
#include "foundation/shared/Routines.h"
#include "foundation/printing/Send.h"
#include "platform/ImageCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "sales/prints/Paint.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// The y of each delivery-note heading, page by page, with the note's number.
QList<QPair<int, QString>> intestazioni(const std::vector<std::vector<PdfWord>> &pages)
{
    // One entry per heading, in page order and then in word order, so the callers can check both
    // how many headings there are and how they follow one another.
    QList<QPair<int, QString>> out;
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::vector<PdfWord> &w = pages[p];
        // Stopping one word early keeps w[i + 1] in range. The bound is written as i + 1 < size
        // because size() - 1 would wrap around on a page with no words.
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            if (w[i].text != QLatin1String("DDT") || w[i + 1].text != QStringLiteral("N°"))
                continue;
            // The number is the next word on the heading's line.
            const PdfWord *numero = nullptr;
            // The number is found by position, not as word i + 2, so it doesn't depend on the
            // order pdftotext gives. Among the words less than 1 unit away in y and right of "N°",
            // the leftmost wins: with "N°" ending at 90 and words starting at 100 and 300, the one
            // at 100 is taken.
            for (const PdfWord &x : w)
                if (std::abs(x.yMin - w[i].yMin) < 1 && x.xMin > w[i + 1].xMax &&
                    (!numero || x.xMin < numero->xMin))
                    numero = &x;
            // Pages count from 1. A heading with no number beside it still goes in, with an empty
            // string, so a missing number shows up as a wrong value and not as a missing heading.
            out << qMakePair(int(p + 1), numero ? numero->text : QString());
        }
    }
    return out;
}

// Adds a company name and a privacy text to the base fixture's configuration, and builds the one
// invoice that most of the tests print, preview or mail. The invoice is left open and unsaved in
// the editor, so each test decides which button ends it.
class StampaFatturaTest : public DifferitaFixture {
  protected:
    void SetUp() override
    {
        DifferitaFixture::SetUp();
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("FERRAMENTA VORTANO")},
                   {QStringLiteral("PRIVACY"), QStringLiteral("Informativa privacy")}});
        // The configuration object is replaced after the two values are set, because one built
        // earlier could still hold the old ones.
        delete FConfig;
        makeConfig();
    }
    void TearDown() override
    {
        // The print destination is shared by the whole process. Without this reset a PDF path set
        // by one test would still be current in the next.
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        DifferitaFixture::TearDown();
    }

    // A delivery note written straight into the tables, with `righe` lines.
    int bollaDiretta(int numfat, const QString &data, int righe, double prezzo)
    {
        // This number ties the note's header in BOLLE to its rows in ARCART_B; both tables get the
        // same NUMREG.
        const int numReg = NextCounter(FDB->Database, QStringLiteral("VENDITE"), 1);
        db::Table b(&FDB->Database, QStringLiteral("BOLLE"));
        b.open();
        b.append();
        b["NUMREG"].setInteger(numReg);
        b["NUMFAT"].setInteger(numfat);
        b["DATAFAT"].setString(data);
        b["NUMCLI"].setString(QStringLiteral("5"));
        b["CLIENTE"].setString(QStringLiteral("ROSSI MARIO"));
        b["TIPO"].setString(QStringLiteral("B"));
        // Zero means the note is on no invoice yet. Saving the invoice puts its NUMREG here, which
        // the print error test checks.
        b["NRIFPERBOL"].setInteger(0);
        // Agrees with the rows below, which all have quantity 1: 40 rows at 2.5 give 100.
        b["TOTALE"].setFloat(righe * prezzo);
        b.post();
        db::Table a(&FDB->Database, QStringLiteral("ARCART_B"));
        a.open();
        for (int i = 0; i < righe; ++i) {
            a.append();
            a["NUMREG"].setInteger(numReg);
            a["CODEDUE"].setString(QStringLiteral("ART%1").arg(i + 1));
            // The second row has a description too long for one line, so any note with at least
            // two rows also exercises the wrapping.
            a["DESCRIZION"].setString(
                i == 1 ? QStringLiteral("TUBO IN RAME DA DIECI MILLIMETRI PER IMPIANTI DI "
                                        "RISCALDAMENTO E CONDIZIONAMENTO, ROTOLO DA 25 M")
                       : QStringLiteral("ARTICOLO %1 DELLA BOLLA %2").arg(i + 1).arg(numfat));
            a["MISURA"].setString(QStringLiteral("PZ"));
            a["QUANTITA"].setFloat(1);
            a["PREZZO"].setFloat(prezzo);
            a["IMPORTO"].setFloat(prezzo);
            // Rows 0, 3, 6 and so on take 10 and the others 22, so even the three-row note mixes
            // two VAT rates (10, 22, 22).
            a["IVA"].setFloat(i % 3 == 0 ? 10 : 22);
            a.post();
        }
        return numReg;
    }

    // The invoice of three notes (the middle one long enough for a page break) and two extra lines.
    void fatturaTreBolle()
    {
        // The notes are worth 30, 100 and 200. They are written before the editor opens, under the
        // same customer name that is chosen in it.
        bollaDiretta(7, QStringLiteral("01/03/2026"), 3, 10);
        bollaDiretta(8, QStringLiteral("03/03/2026"), 40, 2.5);
        bollaDiretta(9, QStringLiteral("05/03/2026"), 2, 100);
        clienti({{11, QStringLiteral("CON SPESE SPA"), QStringLiteral("RIBA 30 60 GG"), 1, false, 0, 2, 8}});
        apriFattura();
        scegliClienteFattura(QStringLiteral("ROSSI MARIO"));
        for (int i = 0; i < 3; ++i)
            semplice->b1->click();
        (*fatture)["SPESEI"].setFloat(2);
        (*fatture)["SPESET"].setFloat(8);
        (*fatture)["PAGAMENTO"].setString(QStringLiteral("RIBA 30 60 GG"));
        (*fatture)["ANNOTAZ"].setString(QStringLiteral("CONSEGNA AL MAGAZZINO"));
        // Quantity, price and VAT rate: the two extra lines add 15 and 2 x 20 = 40 to the taxable
        // amount.
        voce(QStringLiteral("TRASPORTO"), 1, 15, 22);
        voce(QStringLiteral("MONTAGGIO"), 2, 20, 4);
        // Comes last, so that the totals take in the expenses, the payment terms and the extra
        // lines set above.
        semplice->CalcoloFattura();
    }
};

} // namespace

TEST_F(StampaFatturaTest, PrintedToPdfWithNotesGroupedAndTheFootOnTheLastPage)
{
    fatturaTreBolle();
    const QString pdf = dir.file(QStringLiteral("fattura.pdf"));
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    // The answer has to be queued before the click, which runs the whole print, question included,
    // before it returns.
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
    semplice->RxSpeedButton6->click();
    // The print ends by saving the invoice.
    EXPECT_FALSE(semplice->isVisible());
    const QJsonArray v = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(v.size(), 1);
    // The three notes, the two extra lines and the expenses (2 + 8 = 10) make 395.
    EXPECT_DOUBLE_EQ(v[0].toObject()["IMPONIBILE"].toDouble(), 30 + 100 + 200 + 15 + 40 + 10);

    const auto words = pdfWords(pdf);
    ASSERT_GE(words.size(), 2u);
    // The notes' headings in order; the long note goes on without a second heading.
    const auto h = intestazioni(words);
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].second, QStringLiteral("7"));
    EXPECT_EQ(h[1].second, QStringLiteral("8"));
    EXPECT_EQ(h[2].second, QStringLiteral("9"));
    EXPECT_EQ(h[0].first, 1);
    EXPECT_GT(h[2].first, 1);
    // Covers every page but the last: each must announce a following page and leave the closing
    // notes out. The last page is checked the other way round below.
    for (size_t p = 0; p + 1 < words.size(); ++p) {
        EXPECT_TRUE(findWord(words[p], QStringLiteral("SEGUE"))) << "page " << p + 1;
        EXPECT_FALSE(pageText(words[p]).contains(QStringLiteral("CONSEGNA AL MAGAZZINO")));
    }
    const std::vector<PdfWord> &ultima = words.back();
    EXPECT_FALSE(findWord(ultima, QStringLiteral("SEGUE")));
    const QString testo = pageText(ultima);
    EXPECT_TRUE(testo.contains(QStringLiteral("TRASPORTO")));
    EXPECT_TRUE(testo.contains(QStringLiteral("CONSEGNA AL MAGAZZINO")));
    // The total, the expenses' row in the VAT grid and both instalments.
    const double totale = v[0].toObject()["TOTALE"].toDouble();
    EXPECT_TRUE(findWord(ultima, FormatImporto(false, totale)));
    EXPECT_TRUE(findWord(ultima, QStringLiteral("10,00")));
    // DRATA columns are dates: dbfread gives them as yyyy-mm-dd.
    for (const char *k : {"DRATA1", "DRATA2"}) {
        // The stored date is parsed and written again the way the page shows it, for example
        // 2026-04-30 as 30/04/2026.
        const QDate d = QDate::fromString(v[0].toObject()[QLatin1String(k)].toString(), Qt::ISODate);
        EXPECT_TRUE(findWord(ultima, d.toString(QStringLiteral("dd/MM/yyyy")))) << k;
    }
    EXPECT_TRUE(findWord(ultima, FormatImporto(false, v[0].toObject()["PRATA1"].toDouble())));
    expectGolden(QStringLiteral("sales/golden/fattura-differita-pdf.txt"), pdfWordsText(words, 0));
}

TEST_F(StampaFatturaTest, ThePreviewDrawsTheSamePages)
{
    fatturaTreBolle();
    semplice->PP->RecalcRate();
    // Taken once from the open editor and used for both the recorded drawing and the page images,
    // so their page counts can be compared.
    const DatiFatturaDifferita dati = semplice->DatiStampa();
    plat::RecordingCanvas c(QSize(plat::ImageCanvas::PreviewWidth, plat::ImageCanvas::PreviewHeight),
                            plat::ImageCanvas::ScreenDpi);
    const PageStyle style = PageStyle::preview();
    DisegnaFatturaDifferita(c, style, ConfigStampaCorrente(style), dati);
    ASSERT_GE(c.pages().size(), 2u);
    EXPECT_TRUE(c.pages()[0].contains(QStringLiteral("SEGUE")));
    EXPECT_FALSE(c.pages().back().contains(QStringLiteral("SEGUE")));
    EXPECT_TRUE(c.pages()[0].contains(QStringLiteral("PAGINA N°")));
    expectGolden(QStringLiteral("sales/golden/fattura-differita-anteprima.txt"), recordedText(c.pages()));
    // The page images of the preview and of the mail.
    const QList<QImage> immagini = PaintFattura(dati);
    EXPECT_EQ(size_t(immagini.size()), c.pages().size());
    EXPECT_EQ(immagini[0].size(), QSize(776, 1150));
}

TEST_F(StampaFatturaTest, DescriptionsWrapAtBlanksAndLongWordsAreCut)
{
    plat::RecordingCanvas c;
    c.setFontSize(9);
    // The limit is measured on the same canvas and font as the pieces, so the test doesn't depend
    // on how wide the font's letters are.
    const int w = c.textWidth(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    const QStringList p = stampadoc::PezziDescrizione(
        c, QStringLiteral("TUBO RAME ROTOLO VENTICINQUE METRI DIAMETRO DIECI"), w);
    ASSERT_GT(p.size(), 1);
    // Joining with nothing between the pieces gives the text back, so a blank at a break stays at
    // the end of its piece and no character is lost.
    EXPECT_EQ(p.join(QString()), QStringLiteral("TUBO RAME ROTOLO VENTICINQUE METRI DIAMETRO DIECI"));
    for (const QString &s : p)
        EXPECT_LT(c.textWidth(s), w) << s.toStdString();
    EXPECT_TRUE(p[0].endsWith(QLatin1Char(' ')));
    const QStringList lunga = stampadoc::PezziDescrizione(c, QString(60, QLatin1Char('W')), w);
    EXPECT_GT(lunga.size(), 2);
    EXPECT_EQ(lunga.join(QString()), QString(60, QLatin1Char('W')));
    // An empty description gives one empty piece, not an empty list.
    EXPECT_EQ(stampadoc::PezziDescrizione(c, QString(), w), QStringList{QString()});
}

TEST_F(StampaFatturaTest, APrintErrorIsShownAndTheInvoiceIsStillSaved)
{
    fatturaTreBolle();
    // The folder "manca" is never created, so the PDF can't be written there.
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(dir.file(QStringLiteral("manca/fattura.pdf"))));
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("3")).expectError();
    semplice->RxSpeedButton6->click();
    EXPECT_FALSE(semplice->isVisible());
    const QJsonArray v = leggi(QStringLiteral("VENDITE"));
    ASSERT_EQ(v.size(), 1);
    // The notes must point to the stored invoice even though nothing was printed; otherwise they
    // could be invoiced again.
    for (const QJsonValue &b : leggi(QStringLiteral("BOLLE")))
        EXPECT_EQ(b.toObject()["NRIFPERBOL"].toInt(), v[0].toObject()["NUMREG"].toInt());
}

TEST_F(StampaFatturaTest, MailedWithItsPagesAsImages)
{
    writeAll(dir.file(QStringLiteral("SendText.txt")), "Cordiali saluti.\r\n");
    FSend = new TFSend;
    fatturaTreBolle();
    QStringList allegati;
    QString oggetto;
    // Once the e-mail form is up: what it carries, then "Annulla".
    QTimer attesa;
    attesa.setInterval(10);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        // The timer starts before the click and fires while the click is still running, so early
        // ticks can find the form not yet shown.
        if (!FSend->isVisible())
            return;
        // Stopped before the form is read and closed, so a further tick can't add the attachments
        // a second time.
        attesa.stop();
        for (int i = 0; i < FSend->Attach->count(); ++i)
            allegati << FSend->Attach->item(i)->text();
        oggetto = FSend->MessageSubject->text();
        FSend->BtnCloseClick();
    });
    attesa.start();
    semplice->RxSpeedButton14->click();
    EXPECT_EQ(allegati, (QStringList{QStringLiteral("D1_1.bmp"), QStringLiteral("D1_2.bmp")}));
    EXPECT_EQ(oggetto, QStringLiteral("FATTURA N. 1 DEL 10/03/2026"));
    // The mail ends with the save, and the e-mail form is left as it was.
    EXPECT_FALSE(semplice->isVisible());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
    EXPECT_FALSE(TFSend::DisegnaPagine);
    delete FSend;
    // The pointer is global, so it is cleared after the delete to leave no dangling form for later
    // tests.
    FSend = nullptr;
}

TEST_F(StampaFatturaTest, ThePreviewFormShowsThePagesOneByOne)
{
    fatturaTreBolle();
    FPaint = new TFPaint;
    // The last page stays on screen without waiting: the user closes it.
    SfogliaAnteprima utente(1, [] { EXPECT_TRUE(FPaint->isVisible()); });
    semplice->RxSpeedButton7->click();
    utente.ferma();
    const std::vector<bool> &visibile = utente.visibile;
    EXPECT_EQ(visibile, std::vector<bool>{true});
    EXPECT_FALSE(FPaint->bsucc->isVisible());
    EXPECT_EQ(FPaint->Modo, 3);
    // The expected pages are drawn again from the editor, which still holds the invoice because
    // the preview left it open. The form must end on the second of the two, with identical pixels.
    const QList<QImage> attese = PaintFattura(semplice->DatiStampa());
    ASSERT_EQ(attese.size(), 2);
    EXPECT_EQ(FPaint->pagina(), attese[1]);
    // The preview neither saves nor closes the editor.
    EXPECT_TRUE(semplice->isVisible());
    EXPECT_TRUE(leggi(QStringLiteral("VENDITE")).isEmpty());
    delete FPaint;
    FPaint = nullptr;
}
