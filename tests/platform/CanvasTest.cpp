// One drawing routine on the three canvases: the PDF printer, the preview page and the recording.

#include "PdfWords.h"
#include "TempFolder.h"
#include "platform/BusyCursor.h"
#include "platform/ImageCanvas.h"
#include "platform/PrintJob.h"
#include "platform/RecordingCanvas.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

// Red, blue and the white paper differ from each other by 255 in two channels, so the tolerance of
// 40 in near() cannot take one for another.
const QColor BoxFill(255, 0, 0);
const QColor PictureFill(0, 0, 255);

const QStringList Lines{QStringLiteral("Prima"), QStringLiteral("Seconda"), QStringLiteral("Terza"),
                        QStringLiteral("Quarta")};

// Positions are fractions of the page, as the layouts compute them.
QRect boxRect(const Canvas &c)
{
    // Multiplying before dividing keeps the integer fractions close: for a page 776 wide and 1150
    // high the box runs from x 77 to 310 and from y 575 to 805. A QRect made from two points
    // includes both, so it is 234 wide.
    const int w = c.pageWidth(), h = c.pageHeight();
    return QRect(QPoint(w / 10, h / 2), QPoint(w * 4 / 10, h * 7 / 10));
}

QRect pictureRect(const Canvas &c)
{
    const int w = c.pageWidth(), h = c.pageHeight();
    return QRect(QPoint(w * 6 / 10, h / 2), QPoint(w * 9 / 10, h * 7 / 10));
}

// Takes every position and step from the canvas it is given, so the same routine fits any page
// size and resolution. It fills one page, starts a second and leaves that one open; the tests
// count on exactly these two pages.
void drawSample(Canvas &c)
{
    const int x = c.pageWidth() / 10;
    int y = c.pageHeight() / 10;
    c.setFontName(QStringLiteral("Arial"));
    c.setFontSize(14);
    c.setBold(true);
    c.textOut(x, y, QStringLiteral("FATTURA"));
    // The step is the height of the font in force, here bold 14 pt, so it has to be read before
    // the size drops to 10 for the lines below.
    y += c.textHeight(QStringLiteral("X"));
    c.setFontSize(10);
    c.setBold(false);
    for (const QString &line : Lines) {
        c.textOut(x, y, line);
        y += c.textHeight(QStringLiteral("X"));
    }
    const int ellipse = c.pageWidth() / 10;
    c.setBrushColor(BoxFill);
    const QRect b = boxRect(c);
    c.roundRect(b.left(), b.top(), b.right(), b.bottom(), ellipse, ellipse);
    c.setBrushColor(Qt::white);
    // With one colour throughout, the stretched picture stays blue at each point, however the
    // canvas scales it up from two pixels.
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(PictureFill);
    c.stretchDraw(pictureRect(c), blue);
    c.newPage();
    c.textOut(x, c.pageHeight() / 10, QStringLiteral("Seguito"));
}

// Compares channel by channel, to allow for smoothing and resampling: (220, 35, 0) passes for
// BoxFill with differences of 35, 35 and 0, while white fails by 255 in green.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(Canvas, RecordingKeepsTextsPageByPage)
{
    RecordingCanvas rec;
    drawSample(rec);
    ASSERT_EQ(rec.pages().size(), 2u);
    const RecordedPage &p1 = rec.pages()[0];
    EXPECT_EQ(p1.textList(), QStringList{QStringLiteral("FATTURA")} + Lines);
    const RecordedText *title = p1.find(QStringLiteral("FATTURA"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->font.bold);
    EXPECT_EQ(title->font.size, 14);
    EXPECT_EQ(title->font.name, QStringLiteral("Arial"));
    // Line steps are the full font height at the printer's 600 dpi: about 1.15 x 10 pt.
    const RecordedText *a = p1.find(Lines[0]);
    const RecordedText *b = p1.find(Lines[1]);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->y - a->y, a->height);
    // 10 * 600 / 72 is integer arithmetic and gives 83; times 1.15 that is 95.45, so whole heights
    // from 90 to 101 pass.
    EXPECT_NEAR(a->height, 10 * 600 / 72 * 1.15, 6);
    ASSERT_EQ(p1.shapes.size(), 2u);
    EXPECT_EQ(p1.shapes[0].kind, RecordedShape::Kind::RoundRect);
    EXPECT_EQ(p1.shapes[0].brush.color, BoxFill);
    EXPECT_EQ(p1.shapes[1].kind, RecordedShape::Kind::Picture);
    EXPECT_EQ(rec.pages()[1].textList(), QStringList{QStringLiteral("Seguito")});
}

TEST(Canvas, PdfPlacesTextsByTheirTopLeftCorner)
{
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("prova.pdf"));
    PrintJob job(PrintDestination::pdf(pdf), QStringLiteral("Prova"));
    ASSERT_TRUE(job.run(1, drawSample)) << job.errorText().toStdString();

    // The same routine recorded gives the expected positions in device pixels, counted from the
    // corner of the printable area. The PDF's words are measured from the corner of the sheet, so
    // the margin has to be added before the two are compared.
    RecordingCanvas rec;
    drawSample(rec);

    // The printable area's corner on the sheet, in points.
    const QPageLayout a4(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(4, 4, 4, 4),
                         QPageLayout::Millimeter);
    const QRect paint = a4.paintRectPixels(600);
    // One device pixel is 0.12 pt, so the tolerance of 1 pt on the left edge allows about 8
    // pixels.
    const double toPt = 72.0 / 600.0;

    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), rec.pages().size());
    for (size_t p = 0; p < words.size(); ++p) {
        for (const RecordedText &t : rec.pages()[p].texts) {
            SCOPED_TRACE(t.text.toStdString());
            const PdfWord *w = findWord(words[p], t.text);
            ASSERT_TRUE(w);
            EXPECT_NEAR(w->xMin, (paint.left() + t.x) * toPt, 1.0);
            EXPECT_NEAR(w->yMin, (paint.top() + t.y) * toPt, 1.5);
            EXPECT_NEAR(w->yMax - w->yMin, t.height * toPt, 1.5);
            EXPECT_NEAR(w->xMax - w->xMin, t.width * toPt, 1.5);
        }
    }
}

TEST(Canvas, PdfShowsRoundedBoxAndStretchedPicture)
{
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("figure.pdf"));
    PrintJob job(PrintDestination::pdf(pdf));
    ASSERT_TRUE(job.run(1, drawSample));
    const peers::Result r =
        peers::run(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-f"), QStringLiteral("1"),
                    QStringLiteral("-l"), QStringLiteral("1"), pdf, tmp.file(QStringLiteral("page"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // pdftoppm adds the page number and the extension to the root name it was given, so page 1 of
    // this two-page document is page-1.ppm.
    QImage page(tmp.file(QStringLiteral("page-1.ppm")));
    ASSERT_FALSE(page.isNull());

    RecordingCanvas rec;
    const QRect paint = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(4, 4, 4, 4),
                                    QPageLayout::Millimeter)
                            .paintRectPixels(600);
    // Reads the rendered page at a position given in 600 dpi pixels of the printable area: the
    // margin is added first, then the sum is scaled to 50 dpi. One rendered pixel covers 12 device
    // pixels, which is why the probes below step by 12 and 24.
    auto at = [&](QPoint devicePixel) {
        const QPoint p = (devicePixel + paint.topLeft()) * 50 / 600;
        return page.pixelColor(p);
    };
    const QRect box = boxRect(rec);
    const QRect pic = pictureRect(rec);
    EXPECT_TRUE(near(at(box.center()), BoxFill));
    EXPECT_TRUE(near(at(box.topLeft() + QPoint(12, 12)), Qt::white)) << "corner should be rounded off";
    // At the same depth below the top edge, but halfway along it, the fill must be there: the
    // white found at the corner is then due to the rounding and not to a box drawn too low.
    EXPECT_TRUE(near(at(box.topLeft() + QPoint(box.width() / 2, 12)), BoxFill));
    EXPECT_TRUE(near(at(pic.center()), PictureFill));
    EXPECT_TRUE(near(at(pic.topLeft() + QPoint(12, 12)), PictureFill)) << "the picture fills its box";
    EXPECT_TRUE(near(at(pic.topLeft() - QPoint(24, 24)), Qt::white));
}

TEST(Canvas, EachCopyOfAPdfPrintFollowsTheLast)
{
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("copie.pdf"));
    // Counts the runs of the routine and, captured by reference, numbers the text of each copy.
    // Page i holding "Copia" i + 1 shows both that the routine ran afresh for each copy and that
    // the copies are in order.
    int calls = 0;
    PrintJob job(PrintDestination::pdf(pdf));
    ASSERT_TRUE(job.run(3, [&](Canvas &c) {
        ++calls;
        c.textOut(100, 100, QStringLiteral("Copia%1").arg(calls));
    }));
    EXPECT_EQ(calls, 3);
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(findWord(words[i], QStringLiteral("Copia%1").arg(i + 1)));
}

TEST(Canvas, FailedDrawingLeavesNoHalfWrittenFile)
{
    TempFolder tmp;
    const QString pdf = tmp.file(QStringLiteral("rotta.pdf"));
    PrintJob job(PrintDestination::pdf(pdf));
    // The error must reach the caller with its own type, and the file must be gone afterwards.
    // Text is drawn before the throw so that the job is interrupted with output already begun.
    EXPECT_THROW(job.run(1,
                         [](Canvas &c) {
                             c.textOut(100, 100, QStringLiteral("Inizio"));
                             throw std::runtime_error("errore");
                         }),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST(Canvas, NoDestinationIsRefused)
{
    PrintJob job(PrintDestination{});
    EXPECT_FALSE(job.run(1, [](Canvas &) {}));
    EXPECT_FALSE(job.errorText().isEmpty());
}

TEST(Canvas, PreviewDrawsTheSameLayoutOnThePageImage)
{
    ImageCanvas canvas;
    EXPECT_EQ(canvas.pageWidth(), 776);
    EXPECT_EQ(canvas.pageHeight(), 1150);
    std::vector<QImage> pages;
    canvas.onPageFinished = [&](const QImage &img, int n) {
        EXPECT_EQ(n, int(pages.size()) + 1);
        // The image belongs to the canvas, which goes on drawing after this call; a deep copy
        // keeps the page as it was when handed over.
        pages.push_back(img.copy());
    };
    drawSample(canvas);
    // drawSample() leaves its second page open, so the canvas is told that the drawing is over
    // before the pages are counted.
    canvas.finish();
    ASSERT_EQ(pages.size(), 2u);
    const QImage &p1 = pages[0];
    EXPECT_TRUE(near(p1.pixelColor(boxRect(canvas).center()), BoxFill));
    EXPECT_TRUE(near(p1.pixelColor(boxRect(canvas).topLeft() + QPoint(1, 1)), Qt::white));
    EXPECT_TRUE(near(p1.pixelColor(pictureRect(canvas).center()), PictureFill));

    // The texts land where the recording at screen resolution puts them.
    RecordingCanvas rec(canvas.pageSize(), ImageCanvas::ScreenDpi);
    drawSample(rec);
    for (const RecordedText &t : rec.pages()[0].texts) {
        // Counts the dark pixels inside the rectangle the recording gives for the text. More than
        // 10 means that glyphs were drawn there, without depending on their exact shapes.
        int dark = 0;
        for (int y = t.y; y < t.y + t.height; ++y)
            for (int x = t.x; x < t.x + t.width; ++x)
                dark += qGray(p1.pixel(x, y)) < 128;
        EXPECT_GT(dark, 10) << t.text.toStdString();
        // Nothing left of the text on its line.
        for (int y = t.y; y < t.y + t.height; ++y)
            for (int x = t.x - 10; x < t.x - 1; ++x)
                ASSERT_GT(qGray(p1.pixel(x, y)), 200) << t.text.toStdString();
    }
    // 10 pt at 96 dpi is 13.3 pixels, times 1.15 about 15.3: whole heights from 14 to 17 pass.
    EXPECT_NEAR(rec.pages()[0].find(Lines[0])->height, 10 * 96 / 72.0 * 1.15, 2);
}

TEST(Canvas, BusyCursorNestsAndRestores)
{
    {
        BusyCursor outer;
        {
            // Override cursors form a stack in Qt. The end of the inner object may take off just
            // its own entry, so the hourglass of the outer one must still show after this block.
            BusyCursor inner;
            ASSERT_TRUE(QGuiApplication::overrideCursor());
        }
        ASSERT_TRUE(QGuiApplication::overrideCursor());
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}
