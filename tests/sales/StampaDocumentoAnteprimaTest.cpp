// The sales editor's documents on screen: preview pages drawn on the recording canvas against
// golden files, and the preview form waiting between pages for its "next page" button.

#include "../foundation/Golden.h"
#include "PageText.h"
#include "SfogliaAnteprima.h"
#include "StampaDocumentoFixture.h"

#include <QTimer>
#include <QToolButton>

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
    // Once the drawing is over the last page stays on screen without waiting: the user closes it.
    SfogliaAnteprima utente(2);
    page->BAnteprimaClick();
    utente.ferma();
    const std::vector<bool> &visibile = utente.visibile;
    EXPECT_EQ(visibile, (std::vector<bool>{true, true}));
    EXPECT_FALSE(FPaint->bsucc->isVisible());

    // The page left on screen is the third page as the layout draws it.
    const std::vector<QImage> attese = pagineDisegnate();
    ASSERT_EQ(attese.size(), 3u);
    EXPECT_EQ(FPaint->pagina(), attese[2]);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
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
    const std::vector<QImage> attese = pagineDisegnate();
    ASSERT_FALSE(attese.empty());
    EXPECT_EQ(FPaint->pagina(), attese[0]);
    dialogs.expect(plat::DialogKind::ConfirmCancel, QStringLiteral("Salvare i cambiamenti?"),
                   plat::Answer::No);
    page->BUscitaClick();
}
