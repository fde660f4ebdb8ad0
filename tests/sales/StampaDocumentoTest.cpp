// The sales editor's documents on paper, on screen and by mail: documents saved in the editor,
// printed to PDF files read back with pdftotext, drawn as preview pages on the recording canvas,
// and mailed to a capturing stand-in for sendmail read back with Python's email parser.

#include "sales/prints/StampaDocumento.h"
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "FileBytes.h"
#include "MailPeer.h"
#include "PageText.h"
#include "Peers.h"
#include "VenditaFixture.h"
#include "foundation/printing/Send.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"
#include "platform/DBEdit.h"
#include "platform/ImageCanvas.h"
#include "platform/Mail.h"
#include "platform/Pictures.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"
#include "sales/prints/Paint.h"

#include <QBuffer>

#include <QCheckBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {

// The words of a page as lines of text: words on one baseline joined left to right, lines top
// to bottom, one per row of the output.
QString lines(const std::vector<PdfWord> &page)
{
    std::vector<PdfWord> w = page;
    std::sort(w.begin(), w.end(), [](const PdfWord &a, const PdfWord &b) {
        if (std::abs(a.yMax - b.yMax) > 0.5)
            return a.yMax < b.yMax;
        return a.xMin < b.xMin;
    });
    QString out;
    for (size_t i = 0; i < w.size(); ++i) {
        if (i > 0)
            out += std::abs(w[i].yMax - w[i - 1].yMax) > 0.5 ? QLatin1Char('\n') : QLatin1Char(' ');
        out += w[i].text;
    }
    return out;
}

// What an independent reader makes of a page image: Tesseract with its Italian data, on the page
// enlarged three times as a person would zoom in (one thread, so that the reading is repeatable).
QString leggiPagina(const QString &bmp)
{
    const QString grande = bmp + QStringLiteral(".png");
    const peers::Result ingrandita = peers::run(
        QStringLiteral("convert"), {bmp, QStringLiteral("-resize"), QStringLiteral("300%"), grande});
    if (ingrandita.exitCode != 0)
        return {};
    qputenv("OMP_THREAD_LIMIT", "1");
    const peers::Result letto = peers::run(
        QStringLiteral("tesseract"), {grande, QStringLiteral("stdout"), QStringLiteral("-l"),
                                      QStringLiteral("ita"), QStringLiteral("--psm"), QStringLiteral("6")});
    qunsetenv("OMP_THREAD_LIMIT");
    EXPECT_EQ(letto.exitCode, 0) << letto.err.toStdString();
    return QString::fromUtf8(letto.out);
}

class StampaDocumentoTest : public VenditaFixture {
  protected:
    void SetUp() override
    {
        VenditaFixture::SetUp();
        delete FConfig;
        FConfig = nullptr;
        setConfig({{"RAGIONE", "Ferramenta Rossi"},
                   {"RAGION2", "di Mario Rossi & C. s.n.c."},
                   {"ADDRESS", "Via Roma, 12"},
                   {"CITTA", "20121 Milano (MI)"},
                   {"PIVA", "01234567897"},
                   {"TEL", "02 1234567"},
                   {"EMAIL", "info@ferramentarossi.it"},
                   {"PRIVACY", "Dati trattati secondo il D.Lgs. 196/2003"},
                   {"INFOINFATT", "Orari: 8-12 / 15-19"},
                   {"IMPOSPE", "22"}});
        makeConfig();
        Carattere = QStringLiteral("Arial");
        MargSup = 5;
        db::Table c(&FDB->Database, QStringLiteral("CLIENTI"), QStringLiteral("CODICE"));
        c.open();
        ASSERT_TRUE(c.findKey(5));
        c.edit();
        c["CLIENT1"].setString(QStringLiteral("Ufficio acquisti"));
        c["ADDRESS"].setString(QStringLiteral("Via Appia, 7"));
        c["CAP"].setString(QStringLiteral("00184"));
        c["PROV"].setString(QStringLiteral("RM"));
        c["PIVACF"].setString(QStringLiteral("07643520567"));
        c["TELEFONO"].setString(QStringLiteral("06 5551234"));
        c["FAX"].setString(QStringLiteral("06 5554321"));
        c["EMAIL"].setString(QStringLiteral("acquisti@rossimario.it"));
        c["DESTINAZIO"].setString(QStringLiteral("Magazzino"));
        c["DESTINAZI1"].setString(QStringLiteral("Via Tiburtina, 900"));
        c.post();
        pdf = dir.file(QStringLiteral("stampa.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        plat::Mail::setDefaultCommand({});
        delete FPaint;
        FPaint = nullptr;
        delete FSend;
        FSend = nullptr;
        FVendPage = nullptr;
        VenditaFixture::TearDown();
    }

    // A document of `righe` lines: a long description every seventh line, VAT 22 and 10.
    void documento(int modo, int righe)
    {
        apri(modo);
        scegliCliente(QStringLiteral("ROSSI MARIO"));
        FVendPage = page;
        db::Table &e = page->TElementi;
        e.first();
        for (int i = 1; i <= righe; ++i) {
            e.edit();
            e["CODEDUE"].setString(QStringLiteral("ART%1").arg(i));
            e["DESCRIZION"].setString(
                i % 7 == 0
                    ? QStringLiteral("RIGA %1 CON UNA DESCRIZIONE MOLTO LUNGA CHE NON STA IN UNA SOLA RIGA "
                                     "DELLA COLONNA DESCRIZIONE DEI BENI")
                          .arg(i)
                    : QStringLiteral("RIGA %1").arg(i));
            e["MISURA"].setString(QStringLiteral("PZ"));
            e["QUANTITA"].setFloat(i % 3 + 1);
            e["PREZZO"].setFloat(1.5 * i);
            e["SCONTO"].setFloat(i % 5 == 0 ? 10 : 0);
            e["IVA"].setFloat(i % 4 == 0 ? 10 : 22);
            e.post();
            e.next();
        }
        e.first();
        page->Testata->edit();
        (*page->Testata)["ANNOTAZ"].setString(QStringLiteral("Consegna al piano terra"));
        (*page->Testata)["SPESEI"].setFloat(2);
        (*page->Testata)["SPESET"].setFloat(10);
        page->RecalcTable();
    }

    // Prints the open document to the PDF file with one copy.
    void stampa(std::optional<bool> prezzi = std::nullopt)
    {
        dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
        if (prezzi)
            dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Stampare i prezzi?"),
                           *prezzi ? plat::Answer::Yes : plat::Answer::No);
        page->BStampaClick();
        EXPECT_EQ(dialogs.pending(), 0);
    }

    // The preview pages of the open document on the recording canvas.
    std::vector<plat::RecordedPage> anteprima()
    {
        page->RecalcTable();
        page->RecalcIVA();
        plat::RecordingCanvas c(QSize(776, 1150), 96);
        const StileDocumento stile = StileDocumento::anteprima();
        DisegnaDocumento(c, stile, page->DocumentoDaStampare(stile.pagina));
        return c.pages();
    }

    void setLogo()
    {
        FConfig->TConfig.close();
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.first();
        t.edit();
        t["ISLOGO"].setBoolean(true);
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "BMP");
        t["LOGO"].setBytes(bmp);
        t.post();
    }

    QString pdf;
};

} // namespace

TEST_F(StampaDocumentoTest, DescriptionsBreakAfterABlankFromTheEleventhCharacterOrByCharacters)
{
    plat::RecordingCanvas c;
    c.setFontSize(9);
    const int w = c.textWidth(QStringLiteral("XXXXXXXXXXXXXXXXXXXX")); // twenty capitals
    struct Case {
        QString testo;
        QStringList pezzi;
    };
    const Case cases[] = {
        {QStringLiteral("CORTO"), {QStringLiteral("CORTO")}},
        {QString(), {QString()}},
        // The last blank that fits, the blank kept at the end of the piece.
        {QStringLiteral("XXXXXXXXXX XXXX XXXXXXXXX"),
         {QStringLiteral("XXXXXXXXXX XXXX "), QStringLiteral("XXXXXXXXX")}},
        // A blank before the eleventh character is no break: cut by characters at ten.
        {QStringLiteral("XXX XXXXXXXXXXXXXXXXXXXXXXX"),
         {QStringLiteral("XXX XXXXXX"), QStringLiteral("XXXXXXXXXXXXXXXXX")}},
        // A word too long for the column is cut at ten characters until the rest fits.
        {QString(45, QLatin1Char('X')),
         {QString(10, QLatin1Char('X')), QString(10, QLatin1Char('X')), QString(10, QLatin1Char('X')),
          QString(15, QLatin1Char('X'))}},
    };
    for (const Case &k : cases) {
        const QStringList pezzi = SpezzaDescrizione(c, k.testo, w);
        EXPECT_EQ(pezzi, k.pezzi) << k.testo.toStdString();
        for (const QString &p : pezzi)
            EXPECT_LT(c.textWidth(p), w) << p.toStdString();
    }
    // A column narrower than one letter still advances a letter at a time.
    EXPECT_EQ(SpezzaDescrizione(c, QStringLiteral("AB"), 1),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

TEST_F(StampaDocumentoTest, ThreePageInvoicePrintsHeadingLinesSegueAndFooterAndIsSaved)
{
    documento(0, 60);
    // Slots left by another document must not reach this print.
    AzzeraIva();
    AddIva(999, 4);
    stampa();
    EXPECT_TRUE(page->isHidden()); // saved and closed after the print
    ASSERT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_V")).size(), 60);

    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 3u);
    expectGolden(QStringLiteral("sales/stampa/fattura-3-pagine.txt"), pdfWordsText(pages, 1));
    const QString testo[] = {lines(pages[0]), lines(pages[1]), lines(pages[2])};
    for (int p = 0; p < 3; ++p) {
        for (const char *riga : {"Ferramenta Rossi", "ROSSI MARIO", "\nUfficio acquisti\n", "\nMagazzino\n"})
            EXPECT_TRUE(testo[p].contains(QString::fromUtf8(riga))) << p << riga;
        EXPECT_TRUE(testo[p].contains(QStringLiteral("\nVia Appia, 7\n"))) << p;
        EXPECT_TRUE(
            testo[p].contains(QStringLiteral("\nFATTURA IMMEDIATA Orari: 8-12 / 15-19 %1\n").arg(p + 1)))
            << p;
        EXPECT_EQ(testo[p].contains(QStringLiteral("SEGUE")), p < 2) << p;
        EXPECT_TRUE(testo[p].contains(QStringLiteral("R I E P I L O G H I"))) << p;
    }
    // Every line once, in order, with its long descriptions wrapped onto the next lines.
    const QString tutte = testo[0] + QLatin1Char('\n') + testo[1] + QLatin1Char('\n') + testo[2];
    qsizetype da = 0;
    for (int i = 1; i <= 60; ++i) {
        const qsizetype at = tutte.indexOf(QStringLiteral("\nART%1 RIGA %2 ").arg(i).arg(i), da);
        ASSERT_GT(at, da) << i;
        da = at;
    }
    EXPECT_TRUE(tutte.contains(
        QStringLiteral("\nART7 RIGA 7 CON UNA DESCRIZIONE MOLTO LUNGA CHE NON PZ 2 10,50 21,00 "
                       "22\nSTA IN UNA SOLA RIGA DELLA COLONNA DESCRIZIONE\nDEI BE\n")));
    // Values of the footer on the last page only: the VAT of this document, 4% of the other gone.
    EXPECT_FALSE(testo[2].contains(QStringLiteral(" 999,00")));
    EXPECT_TRUE(testo[2].contains(FormatImporto(false, (*testata)["TOTALE"].asFloat())));
    EXPECT_FALSE(testo[0].contains(FormatImporto(false, (*testata)["TOTALE"].asFloat())));
}

TEST_F(StampaDocumentoTest, DeliveryNoteQuoteAndOrderPrintTheirOwnLayouts)
{
    struct Case {
        int modo;
        std::optional<bool> prezzi;
        QString golden;
        QStringList presenti, assenti;
    };
    const Case cases[] = {
        {1,
         std::nullopt,
         QStringLiteral("ddt"),
         {QStringLiteral("DOCUMENTO DI TRASPORTO"), QStringLiteral("DESTINAZIONE DIVERSA"),
          QStringLiteral("Magazzino"), QStringLiteral("FIRMA DEL VETTORE"),
          QStringLiteral("Consegna al piano terra")},
         {QStringLiteral("PREZZO"), QStringLiteral("SEGUE")}},
        {2,
         false,
         QStringLiteral("preventivo"),
         {QStringLiteral("PREVENTIVO"), QStringLiteral("SPETT.LE"),
          QStringLiteral("TEL 06 5551234 - FAX 06 5554321"), QStringLiteral("FIRMA PER ACCETTAZIONE")},
         {QStringLiteral("PREZZO"), QStringLiteral("IMPORTO"), QStringLiteral("DESTINAZIONE")}},
        {3,
         true,
         QStringLiteral("conferma"),
         {QStringLiteral("CONFERMA D'ORDINE"), QStringLiteral("PREZZO"), QStringLiteral("TOTALE (EURO)")},
         {QStringLiteral("SEGUE")}},
    };
    for (const Case &k : cases) {
        QFile::remove(pdf);
        documento(k.modo, 8);
        stampa(k.prezzi);
        EXPECT_TRUE(page->isHidden());
        const auto pages = pdfWords(pdf);
        ASSERT_EQ(pages.size(), 1u) << k.modo;
        expectGolden(QStringLiteral("sales/stampa/%1.txt").arg(k.golden), pdfWordsText(pages, 1));
        const QString t = lines(pages[0]);
        for (const QString &s : k.presenti)
            EXPECT_TRUE(t.contains(s)) << k.modo << " " << s.toStdString();
        for (const QString &s : k.assenti)
            EXPECT_FALSE(t.contains(s)) << k.modo << " " << s.toStdString();
    }
}

TEST_F(StampaDocumentoTest, LogoHeaderEndsInvoiceWithCompanyLineAndPrivacy)
{
    setLogo();
    documento(0, 5);
    stampa();
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    expectGolden(QStringLiteral("sales/stampa/fattura-logo.txt"), pdfWordsText(pages, 1));
    const QString t = lines(pages[0]);
    EXPECT_FALSE(t.contains(QStringLiteral("Vi preghiamo")));
    EXPECT_TRUE(
        t.contains(QStringLiteral("Ferramenta Rossi di Mario Rossi & C. s.n.c. - P.IVA 01234567897")));
    EXPECT_TRUE(t.contains(QStringLiteral("Dati trattati secondo il D.Lgs. 196/2003")));
}

TEST_F(StampaDocumentoTest, PrintThatCannotBeWrittenShowsTheErrorAndStillSaves)
{
    documento(1, 3);
    plat::PrintJob::setCurrent(plat::PrintDestination::pdf(dir.file(QStringLiteral("manca/stampa.pdf"))));
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
    dialogs.expectError(QStringLiteral("manca/stampa.pdf"));
    page->BStampaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("ARCART_B")).size(), 3);
}

TEST_F(StampaDocumentoTest, NegativeCopiesPrintNothingButSave)
{
    documento(0, 3);
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("-2"));
    page->BStampaClick();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(page->isHidden());
    EXPECT_EQ(leggi(QStringLiteral("VENDITE")).size(), 1);
}

TEST_F(StampaDocumentoTest, PreviewPagesOfEachKindMatchTheirGoldenFiles)
{
    struct Case {
        int modo;
        int righe;
        bool prezzi;
        QString golden;
        size_t pagine;
    };
    const Case cases[] = {{0, 60, true, QStringLiteral("anteprima-fattura"), 3},
                          {1, 8, false, QStringLiteral("anteprima-ddt"), 1},
                          {2, 8, true, QStringLiteral("anteprima-preventivo"), 1}};
    for (const Case &k : cases) {
        documento(k.modo, k.righe);
        page->StampaPrezzi = k.prezzi;
        const auto pages = anteprima();
        ASSERT_EQ(pages.size(), k.pagine) << k.modo;
        expectGolden(QStringLiteral("sales/stampa/%1.txt").arg(k.golden), recordedText(pages));
        for (size_t p = 0; p < pages.size(); ++p) {
            EXPECT_TRUE(pages[p].contains(QStringLiteral("PAG. N°")));
            EXPECT_EQ(pages[p].contains(QStringLiteral("SEGUE")), p + 1 < pages.size());
        }
        // The text header's first line is 12 pt bold on the page image.
        EXPECT_EQ(pages[0].texts[0].font.size, 12);
        EXPECT_TRUE(pages[0].texts[0].font.bold);
    }
}

TEST_F(StampaDocumentoTest, PreviewWaitsForTheNextPageButtonBetweenPages)
{
    FPaint = new TFPaint;
    documento(0, 60);
    std::vector<bool> visibile;
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, FPaint, [&] {
        if (!FPaint->InAttesa)
            return;
        visibile.push_back(FPaint->bsucc->isVisible());
        FPaint->bsucc->click();
    });
    utente.start(0);
    // Once the drawing is over the last page stays on screen without waiting: the user closes it.
    QTimer chiudi;
    QObject::connect(&chiudi, &QTimer::timeout, FPaint, [&] {
        if (visibile.size() == 2 && !FPaint->disegnando() && FPaint->isVisible())
            FPaint->accept();
    });
    chiudi.start(0);
    page->BAnteprimaClick();
    utente.stop();
    EXPECT_EQ(visibile, (std::vector<bool>{true, true}));
    EXPECT_FALSE(FPaint->bsucc->isVisible());

    // The page left on screen is the third page as the layout draws it.
    std::vector<QImage> attese;
    plat::ImageCanvas canvas;
    const StileDocumento stile = StileDocumento::anteprima();
    DisegnaDocumento(canvas, stile, page->DocumentoDaStampare(stile.pagina),
                     [&](int, bool) { attese.push_back(canvas.image()); });
    ASSERT_EQ(attese.size(), 3u);
    EXPECT_EQ(FPaint->pagina(), attese[2]);
    dialogs.expectConfirm(QStringLiteral("Salvare i cambiamenti?"), false);
    page->BUscitaClick();
}

TEST_F(StampaDocumentoTest, InvoiceMailedFromTheEditorCarriesItsPagesAsMonochromeBitmaps)
{
    FSend = new TFSend;
    FPaint = new TFPaint;
    writeAll(dir.file(QStringLiteral("SendText.txt")), "In allegato il documento.\r\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("mailbox")));
    const QString sendmail = dir.file(QStringLiteral("mailbox/sendmail"));
    writeAll(sendmail, "#!/bin/sh\ncat > \"$(dirname \"$0\")/message\"\n");
    QFile::setPermissions(sendmail, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    plat::Mail::setDefaultCommand(sendmail);

    documento(0, 60);
    std::vector<QByteArray> attese;
    QStringList allegati;
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, FSend, [&] {
        if (!FSend->isVisible())
            return;
        utente.stop();
        for (int i = 0; i < FSend->Attach->count(); ++i)
            allegati << FSend->Attach->item(i)->text();
        // The pages as the preview draws them for mail, while the document is still open.
        plat::ImageCanvas canvas;
        canvas.setMonochrome(true);
        const StileDocumento stile = StileDocumento::anteprima();
        DisegnaDocumento(canvas, stile, page->DocumentoDaStampare(stile.pagina),
                         [&](int, bool) { attese.push_back(plat::Pictures::monochromeBmp(canvas.image())); });
        FSend->BSend->click();
        FSend->btnclose->click();
    });
    utente.start(0);
    dialogs.expectInformation(QStringLiteral("la posta è stata inviata!"));
    page->BInviaClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(page->isHidden()); // saved when the form returned
    EXPECT_EQ(allegati, (QStringList{QStringLiteral("D1_1.bmp"), QStringLiteral("D1_2.bmp"),
                                     QStringLiteral("D1_3.bmp")}));
    ASSERT_EQ(attese.size(), 3u);
    // Nothing left in the program folder.
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.bmp")}, QDir::Files).isEmpty());

    const peers::Result py = peers::readMail(dir.file(QStringLiteral("mailbox/message")));
    ASSERT_EQ(py.exitCode, 0) << py.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(py.out).object();
    EXPECT_EQ(o["to"].toString(), QStringLiteral("acquisti@rossimario.it"));
    EXPECT_EQ(o["subject"].toString(), QStringLiteral("FATTURA IMMEDIATA N. 1 DEL 10/03/2026"));
    EXPECT_EQ(
        o["body"].toString().toStdString(),
        "Spett.le ROSSI MARIO\n \nIn allegato il documento.\nFerramenta Rossi\ndi Mario Rossi & C. s.n.c.");
    const QJsonArray files = o["files"].toArray();
    ASSERT_EQ(files.size(), 3);
    QStringList letti;
    for (int i = 0; i < 3; ++i) {
        const QString nome = files[i].toArray()[0].toString();
        const QByteArray bytes = QByteArray::fromBase64(files[i].toArray()[1].toString().toLatin1());
        EXPECT_EQ(nome, QStringLiteral("D1_%1.bmp").arg(i + 1));
        EXPECT_TRUE(bytes == attese[size_t(i)]) << nome.toStdString();
        const QString copia = dir.file(nome);
        writeAll(copia, bytes);
        const peers::Result id = peers::run(
            QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h %z"), copia});
        EXPECT_EQ(QString::fromUtf8(id.out).trimmed(), QStringLiteral("BMP3 776 1150 1"))
            << id.err.toStdString();
        letti << leggiPagina(copia);
    }

    // The recipient reads the figures as the preview shows them: decimal commas stay commas and
    // small captions keep their letters. Each line's price is 1,50 times its number.
    const QString prima = letti.value(0);
    for (int riga = 1; riga <= 10; ++riga) {
        const QString prezzo = FormatNumero(1.5 * riga, 2, false);
        EXPECT_TRUE(prima.contains(
            QRegularExpression(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(prezzo)))))
            << prezzo.toStdString() << "\n"
            << prima.toStdString();
    }
    EXPECT_FALSE(prima.contains(QRegularExpression(QStringLiteral("(^|\\s)\\d+\\.\\d\\d(\\s|$)"))))
        << prima.toStdString();
    const QString ultima = letti.value(2);
    for (const char *didascalia : {"IMPONIBILE", "IMPOSTA"})
        EXPECT_TRUE(ultima.contains(QLatin1String(didascalia))) << didascalia << "\n" << ultima.toStdString();
}

namespace {

DocumentoStampa fattura(int righe)
{
    DocumentoStampa d;
    d.titolo = QStringLiteral("FATTURA IMMEDIATA");
    d.cliente = QStringLiteral("ROSSI MARIO");
    d.numero = QStringLiteral("15/A");
    d.bancaCaption = QStringLiteral("BANCA");
    d.impospe = QStringLiteral("22");
    d.spesei = 2;
    d.speset = 10;
    d.consegna = QStringLiteral("Mittente");
    d.annotazione = QStringLiteral("Nota");
    d.vettore = QStringLiteral("Corriere Espresso");
    d.totale = 123.45;
    for (int i = 1; i <= righe; ++i)
        d.righe.push_back({QStringLiteral("C%1").arg(i), QStringLiteral("RIGA %1").arg(i),
                           QStringLiteral("PZ"), 1, 2, 0, 2.0, 22});
    return d;
}

std::vector<plat::RecordedPage> disegna(const DocumentoStampa &d)
{
    plat::RecordingCanvas c;
    DisegnaDocumento(c, StileDocumento::stampa(), d);
    return c.pages();
}

const plat::RecordedText *trova(const plat::RecordedPage &p, const QString &testo)
{
    return p.find(testo);
}

} // namespace

TEST_F(StampaDocumentoTest, FooterShowsExpensesVatSlotsInstalmentsAndCarrierAsTheDocumentSays)
{
    struct Case {
        const char *nome;
        std::function<void(DocumentoStampa &)> imposta;
        QStringList presenti, assenti;
    };
    const Case cases[] = {
        {"expenses with transport", [](DocumentoStampa &) {}, {QStringLiteral("12,00")}, {}},
        {"carriage forward drops transport, any case",
         [](DocumentoStampa &d) { d.portoMostrato = QStringLiteral("assegnato"); },
         {QStringLiteral("2,00")},
         {QStringLiteral("12,00")}},
        {"no expenses, no expenses line",
         [](DocumentoStampa &d) { d.spesei = d.speset = 0; },
         {},
         {QStringLiteral("22"), QStringLiteral("12,00")}},
        {"exempt slot prints its text, overflow slot prints varie",
         [](DocumentoStampa &d) {
             d.spesei = d.speset = 0;
             d.esiva = QStringLiteral("Esente art. 10");
             d.ivaAliquota = {0, 99, -1, -1, -1};
             d.ivaImponibile = {50, 70, 0, 0, 0};
             d.ivaImposta = {0, 9.5, 0, 0, 0};
         },
         {QStringLiteral("Esente art. 10"), QStringLiteral("varie"), QStringLiteral("50,00"),
          QStringLiteral("9,50")},
         {}},
        {"instalments of amount 0 leave their cell empty",
         [](DocumentoStampa &d) {
             d.prata = {100, 0, 23.45, 0};
             d.drata = {QStringLiteral("10/04/2026"), QStringLiteral("10/05/2026"),
                        QStringLiteral("10/06/2026"), QString()};
         },
         {QStringLiteral("10/04/2026"), QStringLiteral("100,00"), QStringLiteral("10/06/2026"),
          QStringLiteral("23,45")},
         {QStringLiteral("10/05/2026")}},
        {"a carrier delivers",
         [](DocumentoStampa &d) { d.consegna = QStringLiteral("Vettore"); },
         {QStringLiteral("DATI DEL VETTORE"), QStringLiteral("Corriere Espresso")},
         {QStringLiteral("ANNOTAZIONI E VARIAZIONI"), QStringLiteral("Nota")}},
        {"lower-case vettore is no carrier",
         [](DocumentoStampa &d) { d.consegna = QStringLiteral("vettore"); },
         {QStringLiteral("ANNOTAZIONI E VARIAZIONI"), QStringLiteral("Nota")},
         {QStringLiteral("DATI DEL VETTORE")}},
    };
    for (const Case &k : cases) {
        DocumentoStampa d = fattura(3);
        k.imposta(d);
        const auto pages = disegna(d);
        ASSERT_EQ(pages.size(), 1u) << k.nome;
        const plat::RecordedText *codIva = trova(pages[0], QStringLiteral("COD. IVA"));
        const plat::RecordedText *rate = trova(
            pages[0], QStringLiteral("S C A D E N Z E    R A T E   E   R E L A T I V O   I M P O R T O"));
        ASSERT_TRUE(codIva && rate) << k.nome;
        // Only what is drawn in the footer below the VAT captions and above the instalment box's end.
        QStringList piede;
        for (const plat::RecordedText &t : pages[0].texts)
            if (t.y > codIva->y && t.y < rate->y + 4 * rate->height * 2 && t.font.size >= 9)
                piede << t.text.trimmed();
        for (const plat::RecordedText &t : pages[0].texts)
            if (t.y > rate->y)
                piede << t.text.trimmed();
        for (const QString &s : k.presenti)
            EXPECT_TRUE(piede.contains(s)) << k.nome << ": " << s.toStdString() << "\n"
                                           << piede.join('|').toStdString();
        for (const QString &s : k.assenti)
            EXPECT_FALSE(piede.contains(s)) << k.nome << ": " << s.toStdString();
    }
}

TEST_F(StampaDocumentoTest, QuoteWithoutPricesStartsItsTableAtTwiceTheMarginWithNoPriceColumns)
{
    DocumentoStampa d = fattura(2);
    d.modo = 2;
    d.prezzi = false;
    const auto pages = disegna(d);
    ASSERT_EQ(pages.size(), 1u);
    const plat::RecordedText *codice = trova(pages[0], QStringLiteral("CODICE"));
    ASSERT_TRUE(codice);
    const plat::RecordedText *c1 = trova(pages[0], QStringLiteral("C1"));
    ASSERT_TRUE(c1);
    EXPECT_EQ(c1->x, 2 * 50 + 5);
    for (const char *assente : {"PREZZO", "IMPORTO", "I.V.A.", "SCO. % ", "2,00"})
        EXPECT_FALSE(pages[0].contains(QString::fromUtf8(assente))) << assente;
    // The description column is twelve units wide: the unit of measure starts after it.
    const int C = (plat::RecordingCanvas().pageWidth() - 100) / 22;
    const plat::RecordedText *pz = trova(pages[0], QStringLiteral("PZ"));
    ASSERT_TRUE(pz);
    EXPECT_EQ(pz->x, 100 + 3 * C + C / 3 + 12 * C + 10);
}

TEST_F(StampaDocumentoTest, EveryPageRepeatsTheHeadingAndOnlyTheLastCarriesTheValues)
{
    DocumentoStampa d = fattura(50);
    d.prata = {123.45, 0, 0, 0};
    d.drata = {QStringLiteral("10/04/2026"), {}, {}, {}};
    const auto pages = disegna(d);
    ASSERT_EQ(pages.size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        const bool ultima = p == 1;
        EXPECT_TRUE(pages[p].contains(QStringLiteral("PAGINA N°")));
        EXPECT_TRUE(pages[p].contains(QString::number(p + 1)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("DESCRIZIONE DEI BENI")));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("TOTALE FATTURA (EURO)")));
        EXPECT_EQ(pages[p].contains(QStringLiteral("SEGUE")), !ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("123,45")), ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("10/04/2026")), ultima);
        EXPECT_EQ(pages[p].contains(QStringLiteral("Nota")), ultima);
    }
    // The goods total of the last page counts the lines of every page.
    EXPECT_TRUE(pages[1].contains(QStringLiteral("100,00")));
}

TEST_F(StampaDocumentoTest, EveryDescribedRowIsPrintedAndPreviewedWhateverEmptyRowsStandBefore)
{
    apri(1);
    scegliCliente(QStringLiteral("ROSSI MARIO"));
    FVendPage = page;
    db::Table &e = page->TElementi;
    e.first();
    const auto riga = [&](const QString &descrizione) {
        e.edit();
        e["DESCRIZION"].setString(descrizione);
        e["QUANTITA"].setFloat(descrizione.isEmpty() ? 0 : 1);
        e.post();
        e.next();
    };
    riga(QStringLiteral("PRIMA"));
    for (int i = 0; i < 6; ++i)
        riga(QString());
    riga(QStringLiteral("DOPO SEI VUOTE"));
    e.first();
    const StileDocumento stile = StileDocumento::stampa();
    const DocumentoStampa doc = page->DocumentoDaStampare(stile.pagina);
    ASSERT_EQ(doc.righe.size(), 2u);
    EXPECT_EQ(doc.righe[1].descrizione, QStringLiteral("DOPO SEI VUOTE"));

    stampa();
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(lines(pages[0]).contains(QStringLiteral("\nDOPO SEI VUOTE 1\n")));
    // The same rows were saved.
    EXPECT_EQ(leggi(QStringLiteral("ARCART_B")).size(), 2);
}

TEST_F(StampaDocumentoTest, EachCopyNumbersItsPagesFromOne)
{
    documento(1, 3);
    dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("3"));
    page->BStampaClick();
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 3u);
    for (const auto &p : pages)
        EXPECT_TRUE(lines(p).contains(QStringLiteral("\nDOCUMENTO DI TRASPORTO Orari: 8-12 / 15-19 1\n")));
}

TEST_F(StampaDocumentoTest, BankOfTheShopOrOfTheCustomerAndBarcodesAsCodes)
{
    documento(0, 2);
    FConfig->bancapp->setChecked(true);
    FConfig->Banca = QStringLiteral("Banca Popolare");
    FConfig->Abi = QStringLiteral("05034");
    FConfig->Cab = QStringLiteral("11701");
    FConfig->Ncc = QStringLiteral("000000012345");
    page->IsPrnBCode = true;
    page->TElementi.first();
    page->TElementi.edit();
    page->TElementi["BARCODE"].setString(QStringLiteral("8001234567890"));
    page->TElementi.post();
    const StileDocumento stile = StileDocumento::stampa();
    DocumentoStampa doc = page->DocumentoDaStampare(stile.pagina);
    EXPECT_EQ(doc.bancaCaption, QStringLiteral("BANCA D'APPOGGIO"));
    EXPECT_EQ(doc.banca, QStringLiteral("Banca Popolare ABI:05034 CAB:11701 N/CC:000000012345"));
    EXPECT_EQ(doc.righe[0].codice, QStringLiteral("8001234567890"));
    plat::RecordingCanvas c;
    DisegnaDocumento(c, stile, doc);
    const plat::RecordedText *banca = c.pages()[0].find(doc.banca);
    ASSERT_TRUE(banca);
    EXPECT_EQ(banca->font.size, 10);
    // Wider than six tenths of the page at 10 pt: printed at 8 pt.
    doc.banca += QString(60, QLatin1Char('X'));
    plat::RecordingCanvas largo;
    DisegnaDocumento(largo, stile, doc);
    ASSERT_TRUE(largo.pages()[0].find(doc.banca));
    EXPECT_EQ(largo.pages()[0].find(doc.banca)->font.size, 8);

    FConfig->bancapp->setChecked(false);
    page->Testata->edit();
    (*page->Testata)["BANCA"].setString(QStringLiteral("Credito del Cliente"));
    doc = page->DocumentoDaStampare(stile.pagina);
    EXPECT_EQ(doc.bancaCaption, QStringLiteral("BANCA"));
    EXPECT_EQ(doc.banca, QStringLiteral("Credito del Cliente"));
}

TEST_F(StampaDocumentoTest, ClosingThePreviewWhileAPageWaitsEndsTheDrawing)
{
    FPaint = new TFPaint;
    documento(0, 60);
    QTimer utente;
    QObject::connect(&utente, &QTimer::timeout, FPaint, [&] {
        if (FPaint->InAttesa)
            FPaint->reject();
    });
    utente.start(0);
    page->BAnteprimaClick();
    utente.stop();
    EXPECT_FALSE(FPaint->isVisible());
    EXPECT_FALSE(FPaint->disegnando());
    EXPECT_FALSE(FPaint->bsucc->isVisible());

    // Page 1 stays as the last one drawn.
    std::vector<QImage> attese;
    plat::ImageCanvas canvas;
    const StileDocumento stile = StileDocumento::anteprima();
    DisegnaDocumento(canvas, stile, page->DocumentoDaStampare(stile.pagina),
                     [&](int, bool) { attese.push_back(canvas.image()); });
    ASSERT_FALSE(attese.empty());
    EXPECT_EQ(FPaint->pagina(), attese[0]);
    dialogs.expectConfirm(QStringLiteral("Salvare i cambiamenti?"), false);
    page->BUscitaClick();
}

TEST_F(StampaDocumentoTest, PrintRefusedByItsChecksOrCancelledWritesAndPrintsNothing)
{
    struct Case {
        const char *nome;
        std::function<void()> prepara;
    };
    const Case cases[] = {
        {"invalid date",
         [&] {
             page->Testata->edit();
             (*page->Testata)["DATAFAT"].setString(QStringLiteral("31/02/20x6"));
             dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
         }},
        {"no number",
         [&] {
             page->numfat->setText(QString());
             page->Testata->edit();
             (*page->Testata)["NUMFAT"].clear();
             dialogs.expectError(QStringLiteral("Devi inserire il Numero!"));
         }},
        {"copies cancelled",
         [&] { dialogs.expectCancel(plat::DialogKind::Input, QStringLiteral("Numero Copie")); }},
        {"prices question cancelled",
         [&] {
             dialogs.expectInput(QStringLiteral("Numero Copie"), QStringLiteral("1"));
             dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Stampare i prezzi?"),
                            plat::Answer::Cancel);
         }},
    };
    for (const Case &k : cases) {
        QFile::remove(pdf);
        documento(2, 2);
        k.prepara();
        page->BStampaClick();
        EXPECT_EQ(dialogs.pending(), 0) << k.nome;
        EXPECT_FALSE(QFile::exists(pdf)) << k.nome;
        EXPECT_FALSE(page->isHidden()) << k.nome;
        EXPECT_EQ(leggi(QStringLiteral("PREVENTI")).size(), 0) << k.nome;
        dialogs.clear();
    }
}

TEST_F(StampaDocumentoTest, LongQuoteAnnotationIsShortenedToItsBox)
{
    DocumentoStampa d = fattura(1);
    d.modo = 2;
    d.annotazione = QStringLiteral("Consegna ") + QString(300, QLatin1Char('W'));
    plat::RecordingCanvas c;
    DisegnaDocumento(c, StileDocumento::stampa(), d);
    const int S = (c.pageWidth() - 100) / 7;
    const plat::RecordedText *nota = nullptr;
    for (const plat::RecordedText &t : c.pages()[0].texts)
        if (t.text.startsWith(QStringLiteral("Consegna ")))
            nota = &t;
    ASSERT_TRUE(nota);
    EXPECT_LE(nota->width, 5 * S);
    EXPECT_LT(nota->text.size(), d.annotazione.size());
    EXPECT_GT(nota->width + c.textWidth(QStringLiteral("W")) * 2, 5 * S); // one letter less than too wide
    EXPECT_EQ(nota->font.size, 10);
}

// Units of measure stay between the rules of their column, on the screen page and on paper, with
// and without prices; a unit that fits keeps the usual indent.
TEST_F(StampaDocumentoTest, UnitsOfMeasureStayInsideTheirColumn)
{
    const QStringList unita{QStringLiteral("PZ"), QStringLiteral("ORE"), QStringLiteral("MQ"),
                            QStringLiteral("KG"), QStringLiteral("NR")};
    struct Caso {
        const char *nome;
        StileDocumento stile;
        QSize pagina;
        int dpi;
        int modo;
        bool prezzi;
    };
    const Caso casi[] = {
        {"anteprima, fattura", StileDocumento::anteprima(), QSize(776, 1150), 96, 0, true},
        {"anteprima, offerta senza prezzi", StileDocumento::anteprima(), QSize(776, 1150), 96, 2, false},
        {"stampa, fattura", StileDocumento{}, QSize(4961, 7016), 600, 0, true},
        {"stampa, offerta senza prezzi", StileDocumento{}, QSize(4961, 7016), 600, 2, false},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        DocumentoStampa d;
        d.modo = k.modo;
        d.prezzi = k.prezzi;
        d.titolo = QStringLiteral("DOCUMENTO");
        for (const QString &u : unita)
            d.righe.push_back({QStringLiteral("A1"), QStringLiteral("RIGA ") + u, u, 2, 10, 0, 20.0, 22});
        plat::RecordingCanvas c(k.pagina, k.dpi);
        DisegnaDocumento(c, k.stile, d);
        ASSERT_FALSE(c.pages().empty());
        const PageUnits u = pageUnits(c, k.stile.pagina);
        const int x0 = k.prezzi ? u.M : 2 * u.M;
        const int sinistra = x0 + 3 * u.C + u.C / 3 + (k.prezzi ? 10 : 12) * u.C;
        const int destra = sinistra + u.C;
        for (const QString &testo : unita) {
            const plat::RecordedText *t = c.pages()[0].find(testo);
            ASSERT_NE(t, nullptr) << testo.toStdString();
            EXPECT_GT(t->x, sinistra) << testo.toStdString();
            EXPECT_LT(t->x + t->width, destra) << testo.toStdString();
        }
        EXPECT_EQ(c.pages()[0].find(QStringLiteral("PZ"))->x, sinistra + k.stile.rientroMisura);
    }
}
