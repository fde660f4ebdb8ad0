// The sales editor's documents on paper: saved in the editor and printed to PDF files read back
// with pdftotext, page by page and copy by copy, or refused before anything is written.

#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "PageText.h"
#include "StampaDocumentoFixture.h"
#include "foundation/shared/Iva.h"
#include "foundation/shared/Routines.h"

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

} // namespace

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
    const QString conto = doc.banca;
    doc.banca = conto + QString(20, QLatin1Char('X'));
    plat::RecordingCanvas largo;
    DisegnaDocumento(largo, stile, doc);
    ASSERT_TRUE(largo.pages()[0].find(doc.banca));
    EXPECT_EQ(largo.pages()[0].find(doc.banca)->font.size, 8);
    // Too wide even at 8 pt: a smaller type, whole inside its box (six tenths of the page from
    // the margin, 10 pixels in).
    doc.banca = conto + QString(60, QLatin1Char('X'));
    plat::RecordingCanvas larghissimo;
    DisegnaDocumento(larghissimo, stile, doc);
    const plat::RecordedText *tutta = larghissimo.pages()[0].find(doc.banca);
    ASSERT_TRUE(tutta);
    EXPECT_LT(tutta->font.size, 8);
    const PageUnits u = pageUnits(larghissimo, stile.pagina);
    EXPECT_GE(tutta->x, u.M + 10);
    EXPECT_LE(tutta->x + tutta->width, 6 * u.U + u.M - 10);

    FConfig->bancapp->setChecked(false);
    page->testata()->edit();
    (*page->testata())["BANCA"].setString(QStringLiteral("Credito del Cliente"));
    doc = page->DocumentoDaStampare(stile.pagina);
    EXPECT_EQ(doc.bancaCaption, QStringLiteral("BANCA"));
    EXPECT_EQ(doc.banca, QStringLiteral("Credito del Cliente"));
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
             page->testata()->edit();
             (*page->testata())["DATAFAT"].setString(QStringLiteral("31/02/20x6"));
             dialogs.expectInformation(QStringLiteral("Data documento non valida!"));
         }},
        {"no number",
         [&] {
             page->numfat->setText(QString());
             page->testata()->edit();
             (*page->testata())["NUMFAT"].clear();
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
