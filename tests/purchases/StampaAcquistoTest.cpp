// The purchase document print: printed to PDF files read back with pdftotext -bbox against golden
// files, one page and three pages, with and without prices; the print then saves the document.

#include "purchases/prints/StampaAcquisto.h"
#include "../foundation/Golden.h"
#include "../platform/PdfWords.h"
#include "AcquistoFixture.h"
#include "PageText.h"
#include "foundation/startup/Config.h"
#include "platform/PrintJob.h"

#include <QJsonObject>

namespace {

// Fills a purchase editor, prints it through the editor's own handler and reads the resulting PDF
// back as words with their positions. The fixture points the current print destination, which is
// shared by the whole process, at a file in the test's directory, so this has to happen before a
// print and be undone afterwards. A helper builds the invoice or delivery note; the tests then
// check the pages, and after them the tables and the number counter that saving changes.
class StampaAcquisto : public AcquistoFixture {
  protected:
    void SetUp() override
    {
        AcquistoFixture::SetUp();
        setConfig({{QStringLiteral("RAGIONE"), QStringLiteral("EDILIZIA ROSSI")},
                   {QStringLiteral("CITTA"), QStringLiteral("ROMA")}});
        pdf = dir.file(QStringLiteral("acquisto.pdf"));
        plat::PrintJob::setCurrent(plat::PrintDestination::pdf(pdf));
    }
    void TearDown() override
    {
        // The default destination is put back before the base teardown, so a later test in the
        // same process does not print to this test's file.
        plat::PrintJob::setCurrent(plat::PrintDestination{});
        AcquistoFixture::TearDown();
    }
    void documento(int modo, int righe, bool descrizioniLunghe)
    {
        apri(modo);
        scegliFornitore(QStringLiteral("FERRAMENTA NORD"));
        if (!descrizioniLunghe) {
            // Cycles through articles 1, 2 and 3: three rows take one of each, and a fourth would
            // start again at 1.
            for (int i = 0; i < righe; ++i)
                page->AddPicked(1 + i % 3);
        } else {
            // Rows of their own, each with a description two or three printed lines long.
            righeLunghe(
                righe, [](int i) { return i % 2 ? 2.5 : -1.25; }, [](int) { return 3.0; });
        }
        if (modo == 0)
            type(page->dbspesei, QStringLiteral("10"));
        numero(QStringLiteral("FT-2026/15"));
    }
    QString pdf;
};

} // namespace

TEST_F(StampaAcquisto, QuantitiesPrintDecimalsOnlyWhenTheyHaveAFraction)
{
    EXPECT_EQ(QuantitaAcquisto(2).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(QuantitaAcquisto(2.5).trimmed(), QStringLiteral("2,50"));
    EXPECT_EQ(QuantitaAcquisto(-2.5).trimmed(), QStringLiteral("-2,50"));
    EXPECT_EQ(QuantitaAcquisto(-3).trimmed(), QStringLiteral("-3"));
}

TEST_F(StampaAcquisto, OnePageInvoiceWithPricesThenSaved)
{
    setOpzione(&TFConfig::PrezzoDDT, true);
    // Seeds the counter that the save moves on: 7 here, 8 expected at the end, although the
    // document number typed in is a different text.
    writeIni("[ACQUISTI]\r\nNUMERO=7\r\n");
    documento(0, 3, false);
    page->RxSpeedButton1Click();
    ASSERT_TRUE(page->isHidden());
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    expectGolden(QStringLiteral("purchases/stampa/fattura.txt"), pdfBoxesText(pages));
    const QString t = pdfPageWords(pages, 0);
    for (const char *s :
         {"FORNITORE", "FERRAMENTA", "FATTURA", "PAGINA", "PREZZO", "TOTALE", "EURO", "20100"})
        EXPECT_TRUE(t.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(t.contains(QStringLiteral("SEGUE")));
    // Printed, then stored as "Salva" stores it.
    EXPECT_EQ(leggi(QStringLiteral("ACQUISTI")).size(), 1);
    EXPECT_EQ(leggi(QStringLiteral("ARCART_A")).size(), 3);
    EXPECT_EQ(iniNumero(), QStringLiteral("8"));
}

TEST_F(StampaAcquisto, ThreePagesWithoutPricesRepeatTheHeadingAndEndWithTheTotals)
{
    documento(1, 60, true);
    page->RxSpeedButton1Click();
    ASSERT_TRUE(page->isHidden());
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 3u);
    expectGolden(QStringLiteral("purchases/stampa/ddt-tre-pagine.txt"), pdfBoxesText(pages));
    for (size_t p = 0; p < 3; ++p) {
        const QString t = pdfPageWords(pages, p);
        EXPECT_TRUE(t.contains(QStringLiteral("DDT ACQUISTO"))) << p;
        EXPECT_TRUE(t.contains(QStringLiteral("DESCRIZIONE"))) << p;
        EXPECT_FALSE(t.contains(QStringLiteral("PREZZO"))) << p;
        // Comparing with p == 2 checks both sides at once: the totals must be on the last page and
        // must be missing from the first two.
        EXPECT_EQ(t.contains(QStringLiteral("IMPONIBILE")), p == 2) << p;
    }
    EXPECT_TRUE(pdfPageWords(pages, 0).contains(QStringLiteral("-1,25")));
    EXPECT_EQ(leggi(QStringLiteral("ARCART_C")).size(), 60);
}

TEST_F(StampaAcquisto, ChecksComeBeforeThePrinter)
{
    apri(0);
    perBarcode(QStringLiteral("8001234567890"));
    // The error is announced before the handler runs, because the dialog comes up inside that
    // call; nothing pending afterwards means it was shown.
    dialogs.expectError(QStringLiteral("Devi scegliere un Fornitore!"));
    page->RxSpeedButton1Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(page->isHidden());
}
