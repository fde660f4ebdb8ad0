// The list page of the print menu: column widths from the weights in use, texts whole inside their
// column (a text too wide on the lines under, its row as tall), amounts against the right edge,
// the title block and the page turns with "- n -".

#include "platform/ListReport.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

using namespace plat;

TEST(ListPage, ColumnsTitleRowsAndPageTurns)
{
    RecordingCanvas c;
    ListPage p(
        c, QStringLiteral("Arial"), 8, 100,
        {{QStringLiteral("A"), 3, true}, {QStringLiteral("B"), 2, false}, {QStringLiteral("C"), 1, true}});
    const int W = c.pageWidth() - 100;
    const int B = c.pageHeight() / 100 * 97;
    EXPECT_EQ(p.width(), W);
    EXPECT_EQ(p.bottom(), B);
    // Weights 3 and 1 in use: a unit of W div 4; the unused column has no width.
    EXPECT_EQ(p.columnX(0), 50);
    EXPECT_EQ(p.columnWidth(0), 3 * (W / 4));
    EXPECT_EQ(p.columnWidth(1), 0);
    EXPECT_EQ(p.columnX(2), 50 + 3 * (W / 4));
    EXPECT_EQ(p.totalWidth(), 4 * (W / 4));

    p.titleBlock(QStringLiteral("Ditta"), QStringLiteral("Seconda riga"), QDate(2026, 3, 5));
    const RecordedPage &first = c.pages()[0];
    ASSERT_NE(first.find(QStringLiteral("05 Marzo 2026")), nullptr);
    EXPECT_TRUE(first.find(QStringLiteral("Ditta"))->font.bold);
    EXPECT_FALSE(first.find(QStringLiteral("05 Marzo 2026"))->font.bold);
    p.y += p.h;
    p.heading();
    EXPECT_FALSE(first.contains(QStringLiteral("B")));
    ASSERT_NE(first.find(QStringLiteral("- 1 -")), nullptr);
    EXPECT_GT(first.find(QStringLiteral("- 1 -"))->y, B);

    const QString lungo(400, QLatin1Char('x'));
    int righe = 0;
    while (c.pages().size() < 3) {
        p.text(0, lungo);
        p.text(1, QStringLiteral("mai"));
        p.amount(2, QStringLiteral("1.234,50"));
        p.endRow();
        ++righe;
    }
    EXPECT_GT(righe, 5);
    for (size_t n = 0; n < 3; ++n) {
        const RecordedPage &pg = c.pages()[n];
        EXPECT_NE(pg.find(QStringLiteral("- %1 -").arg(n + 1)), nullptr) << n;
        EXPECT_FALSE(pg.contains(QStringLiteral("mai")));
        int x = 0, sotto = 0;
        for (const RecordedText &t : pg.texts) {
            if (t.text.startsWith(QLatin1Char('x'))) {
                EXPECT_LE(t.width, p.columnWidth(0) - 20);
                EXPECT_EQ(t.x, 60);
                EXPECT_LT(t.y + t.height, B);
                EXPECT_GE(t.y, sotto); // each line under the last, never over another row's
                sotto = t.y + t.height;
                x += int(t.text.size());
            }
            if (t.text == QStringLiteral("1.234,50")) {
                EXPECT_EQ(t.x + t.width, p.columnX(2) + p.columnWidth(2) - 10);
            }
        }
        // Every row's 400 characters whole.
        EXPECT_EQ(x % 400, 0) << n;
        EXPECT_GT(x, 0) << n;
    }
    // Later pages begin with the captions at the restart height.
    EXPECT_EQ(c.pages()[1].find(QStringLiteral("A"))->y, 100);
}
