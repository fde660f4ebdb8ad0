// The banded list report over a cursor: printed to PDF, previewed, with and without rows.

#include "platform/ListReport.h"
#include "PdfColumns.h"
#include "PdfWords.h"
#include "TempFolder.h"
#include "platform/ListPreview.h"
#include "platform/QuietCursor.h"
#include "platform/RecordingCanvas.h"

#include "db/Table.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plat;

namespace {

// Checks the list report from its outputs: a PDF read back as words, drawing recorded on a canvas,
// and the preview window. The fixture opens an empty FATTURE table in a temporary folder; a test
// calls fill() for numbered rows and layout() for a three-column layout, then hands both to a
// report that reads through the table's own cursor. The tests of the preview need no table:
// pagedReport() builds a report from a drawing function, and PagesSeen records what the active
// modal window held as each page was begun. Their handlers close the window themselves, because
// preview() blocks until it is closed.
class ListReportTest : public ::testing::Test {
  protected:
    // Leaves the table open with no rows, so a test that does not call fill() gets the empty
    // report.
    void SetUp() override
    {
        db::DbfFile::create(tmp.file(QStringLiteral("FATTURE.DBF")),
                            {{QStringLiteral("CLIENTE"), db::FieldType::Character, 20, 0},
                             {QStringLiteral("NUMFAT"), db::FieldType::Numeric, 6, 0},
                             {QStringLiteral("TOTALE"), db::FieldType::Numeric, 12, 2}});
        base = std::make_unique<db::Database>(tmp.path());
        base->open();
        table = std::make_unique<db::Table>(base.get(), QStringLiteral("FATTURE"));
        table->open();
    }

    // Row i holds the name padded to three digits, i as the number and i * 10.5 as the amount, so
    // row 120 reads Cliente120 and 1260.00. The cursor ends on the first row, which the tests
    // count on when they move it from there.
    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i) {
            table->append();
            table->fieldByName(QStringLiteral("CLIENTE"))
                .setString(QStringLiteral("Cliente%1").arg(i, 3, 10, QLatin1Char('0')));
            table->fieldByName(QStringLiteral("NUMFAT")).setInteger(i);
            table->fieldByName(QStringLiteral("TOTALE")).setFloat(i * 10.5);
            table->post();
        }
        table->first();
    }

    // The widths add up to 1000 of the band's 1200 units. The total is fixed text, not a sum made
    // by the report: 76.230,00 is 10.5 * (1 + ... + 120), right for fill(120), and it prints the
    // same when the table is empty.
    ListLayout layout() const
    {
        ListLayout l;
        l.title = QStringLiteral("ELENCO FATTURE");
        l.period = QStringLiteral(" ANNO 2026");
        l.company = QStringLiteral("Ditta Prova - P.IVA 01234567890");
        l.columns = {
            {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), {}, 500, Qt::AlignLeft, false, {}},
            {QStringLiteral("Numero"), QStringLiteral("NUMFAT"), {}, 200, Qt::AlignRight, false, {}},
            {QStringLiteral("TOTALE"),
             {},
             [](db::Table &t) {
                 // The default locale writes the figure, so the expected 1.260,00E needs one that
                 // groups with dots and has a decimal comma. The E marks a row's amount, as the T
                 // marks the total, so a search for one cannot find the other.
                 return QLocale().toString(t.fieldByName(QStringLiteral("TOTALE")).asFloat(), 'f', 2) +
                        QStringLiteral("E");
             },
             300,
             Qt::AlignRight,
             true,
             QStringLiteral("76.230,00T")},
        };
        l.totalsCaption = QStringLiteral("TOTALI");
        return l;
    }

    // Members are destroyed in reverse order: the table first, then the database it points to,
    // then the folder that holds their files. Keep this order.
    TempFolder tmp;
    std::unique_ptr<db::Database> base;
    std::unique_ptr<db::Table> table;
};

} // namespace

TEST_F(ListReportTest, EveryRowIsPrintedOnceWithCaptionsTotalsAndPageNumbers)
{
    // Enough rows to need more than one page, which the page count below insists on.
    fill(120);
    table->moveBy(6); // the report leaves the cursor where it found it
    const db::Bookmark where = table->bookmark();
    int scrolls = 0;
    // Connected after the move to the seventh row, so that move is not counted and what is left to
    // count comes from the report.
    QObject::connect(table.get(), &db::Table::afterScroll, [&] { ++scrolls; });

    const QString pdf = tmp.file(QStringLiteral("elenco.pdf"));
    ListReport report(layout(), table.get());
    QString error;
    ASSERT_TRUE(report.print(PrintDestination::pdf(pdf), &error)) << error.toStdString();
    EXPECT_EQ(table->bookmark(), where);
    EXPECT_EQ(scrolls, 0) << "bound controls must not follow the report";

    const auto pages = pdfWords(pdf);
    ASSERT_GE(pages.size(), 2u);
    // The number of the row expected next. It is kept across pages, so a row lost, repeated or out
    // of order at a page turn fails on the name that follows.
    int next = 1;
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString text = pageText(pages[p]);
        // The title belongs to the first page alone, while the captions are looked for on each
        // page.
        EXPECT_EQ(text.contains(QStringLiteral("ELENCO FATTURE")), p == 0);
        EXPECT_TRUE(text.contains(QStringLiteral("Cliente Numero TOTALE")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("Pag. %1").arg(p + 1))) << text.right(40).toStdString();
        // True on the last page alone, where the totals close the report.
        EXPECT_EQ(text.contains(QStringLiteral("TOTALI")), p + 1 == pages.size());
        // The rows in order, none lost between pages.
        for (const PdfWord &w : pages[p])
            if (w.text.startsWith(QStringLiteral("Cliente")) && w.text.size() > 7) {
                // The caption "Cliente" has 7 characters and a row's name 10, so the length test
                // above leaves the captions out of the count.
                EXPECT_EQ(w.text, QStringLiteral("Cliente%1").arg(next, 3, 10, QLatin1Char('0')));
                ++next;
            }
    }
    // One past the last row: 120 names were met, in order.
    EXPECT_EQ(next, 121);
    const QString last = pageText(pages.back());
    // The last row's amount, 120 * 10.5, in the default locale.
    EXPECT_TRUE(last.contains(QStringLiteral("1.260,00E")));
    EXPECT_TRUE(last.contains(QStringLiteral("76.230,00T")));
    EXPECT_TRUE(pageText(pages[0]).contains(QStringLiteral("Ditta Prova - P.IVA 01234567890")));

    // The preview shows the same pages.
    EXPECT_EQ(report.pageImages().size(), pages.size());
}

TEST_F(ListReportTest, WithoutRowsTitleCaptionsTotalsAndPageNumberArePrinted)
{
    const QString pdf = tmp.file(QStringLiteral("vuoto.pdf"));
    // No call to fill() comes first: the table has no rows here.
    ASSERT_TRUE(ListReport(layout(), table.get()).print(PrintDestination::pdf(pdf)));
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto &words = pages[0];
    for (const QString &s : {QStringLiteral("ELENCO"), QStringLiteral("FATTURE"), QStringLiteral("2026"),
                             QStringLiteral("Cliente"), QStringLiteral("Numero"), QStringLiteral("TOTALE"),
                             QStringLiteral("TOTALI"), QStringLiteral("76.230,00T"), QStringLiteral("Pag."),
                             QStringLiteral("1")})
        ASSERT_TRUE(findWord(words, s)) << s.toStdString() << " in " << pageText(words).toStdString();
    // Top to bottom: title, captions on one line, totals, page number.
    const double captions = findWord(words, QStringLiteral("Cliente"))->yMin;
    EXPECT_LT(findWord(words, QStringLiteral("ELENCO"))->yMin, captions);
    // Equal tops mean that the captions stand on one line in one size; the totals' line is held to
    // the same below.
    EXPECT_DOUBLE_EQ(findWord(words, QStringLiteral("Numero"))->yMin, captions);
    EXPECT_GT(findWord(words, QStringLiteral("TOTALI"))->yMin, captions);
    EXPECT_DOUBLE_EQ(findWord(words, QStringLiteral("76.230,00T"))->yMin,
                     findWord(words, QStringLiteral("TOTALI"))->yMin);
    EXPECT_GT(findWord(words, QStringLiteral("Pag."))->yMin, findWord(words, QStringLiteral("TOTALI"))->yMin);
}

// Figures too wide for their column at the report's type (nine-digit amounts and a ten-digit
// total in a narrow column) stay whole inside it: the column's rows in one smaller size, standing
// on the rows' baseline; the names too, on the lines under where a smaller type is not enough.
TEST_F(ListReportTest, WideFiguresStayWholeInsideTheirColumn)
{
    fill(4);
    // Row 1 gives 101.987.654,31 and row 4 gives 104.987.654,34: 14 characters each, with the
    // row's number at both ends, so no two rows read the same.
    const auto importo = [](db::Table &t) {
        const int n = t.fieldByName(QStringLiteral("NUMFAT")).asInteger();
        return QStringLiteral("%1.987.654,3%2").arg(100 + n).arg(n);
    };
    ListLayout l;
    l.title = QStringLiteral("ELENCO FATTURE");
    l.totalsCaption = QStringLiteral("TOTALI");
    // The widths are 60, 100, 110 and 200 units of 1200. The last column holds a short fixed text,
    // so each figure has a word to its right on the same line to be compared with.
    l.columns = {
        {QStringLiteral("Cliente"), QStringLiteral("CLIENTE"), {}, 60, Qt::AlignLeft, false, {}},
        {QStringLiteral("Numero"), QStringLiteral("NUMFAT"), {}, 100, Qt::AlignRight, false, {}},
        {QStringLiteral("Totale"),
         {},
         importo,
         110,
         Qt::AlignRight,
         true,
         QStringLiteral("9.876.543.210,98")},
        {QStringLiteral("Note"),
         {},
         [](db::Table &) { return QStringLiteral("fine"); },
         200,
         Qt::AlignLeft,
         false,
         {}},
    };
    const QString pdf = tmp.file(QStringLiteral("stretto.pdf"));
    ASSERT_TRUE(ListReport(l, table.get()).print(PrintDestination::pdf(pdf)));
    const auto pages = pdfWords(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const auto &words = pages[0];
    for (const char *figure : {"101.987.654,31", "104.987.654,34"})
        EXPECT_TRUE(findWord(words, QString::fromLatin1(figure)))
            << figure << " in " << pageText(words).toStdString();
    // The ten-digit total would need less than 6 points: whole on lines of its own, read from the
    // totals' line down, none of them below 6 points (a word's box is about 1.11 times its size).
    {
        const PdfWord *caption = findWord(words, QStringLiteral("TOTALI"));
        ASSERT_TRUE(caption);
        // Gathers the pieces of the total: words from the totals' line down, with half a point of
        // tolerance, less the caption and the two words of the page number "Pag. 1".
        std::vector<PdfWord> total;
        for (const PdfWord &w : words)
            if (w.yMin >= caption->yMin - 0.5 && w.text != QLatin1String("TOTALI") &&
                w.text != QLatin1String("Pag.") && w.text != QLatin1String("1"))
                total.push_back(w);
        // Ordered by top edge, the pieces join into the figure as it is read. The sort is stable,
        // so pieces of equal height keep the order pdfWords() gave them.
        std::stable_sort(total.begin(), total.end(),
                         [](const PdfWord &a, const PdfWord &b) { return a.yMin < b.yMin; });
        QString read;
        for (const PdfWord &w : total) {
            read += w.text;
            // The least height allowed is 6 * 1.11 - 0.1, or 6.56.
            EXPECT_GE(w.yMax - w.yMin, 6 * 1.11 - 0.1) << w.text.toStdString();
        }
        EXPECT_EQ(read, QStringLiteral("9.876.543.210,98")) << pageText(words).toStdString();
    }

    // The columns: 10 mm margins, a band of 1200 units across the rest of the page.
    const int page = PrintJob::pageSize(PrintDestination::pdf(pdf), false).width();
    // 10 mm is 10 / 25.4 of an inch, turned into dots at the print job's resolution; what is left
    // between the two margins is the band.
    const int margin = int(std::lround(PrintJob::Dpi * 10 / 25.4)), band = page - 2 * margin;
    std::vector<int> edges;
    int units = 0;
    // Running sums of the widths give edges at 0, 60, 160, 270 and 470 units: five edges for four
    // columns. Each is rounded from its own sum, so rounding errors do not build up from column to
    // column.
    for (const int w : {0, 60, 100, 110, 200}) {
        units += w;
        edges.push_back(margin + int(std::lround(units * band / 1200.0)));
    }
    // Starts just above the captions, which keeps the title, free to run across columns, out of
    // the check.
    const double top = findWord(words, QStringLiteral("Numero"))->yMin - 0.5;
    std::vector<PdfWord> inColumns; // the caption of the totals stands under the first columns
    for (const PdfWord &w : words)
        if (w.text != QLatin1String("TOTALI"))
            inColumns.push_back(w);
    const std::vector<PdfColumn> columns = pdfColumns(edges, pdfLeftMargin(pdf, page));
    for (const QString &e : wordsOutOfTheirColumns(inColumns, columns, top, 1e9))
        ADD_FAILURE() << e.toStdString();
    // The names have 10 characters in a column of 60 units and may be broken over several lines,
    // so they are checked as texts put together again below the captions, not as single words.
    for (const QString &e :
         textsNotWhole(inColumns, columns[0], findWord(words, QStringLiteral("Numero"))->yMax,
                       {QStringLiteral("Cliente001"), QStringLiteral("Cliente002"),
                        QStringLiteral("Cliente003"), QStringLiteral("Cliente004")}))
        ADD_FAILURE() << e.toStdString();
    // The first row's figure sets the height that the others in its column must match.
    const PdfWord *first = findWord(words, QStringLiteral("101.987.654,31"));
    for (const PdfWord &w : words)
        if (w.text.endsWith(QLatin1String(".987.654,3") + w.text.right(1)) && w.text.size() == 14) {
            // The test above picks the rows' figures by their common middle and their 14
            // characters; the total, with 16, is not among them. Equal heights show one type size
            // for the whole column.
            EXPECT_NEAR(w.yMax - w.yMin, first->yMax - first->yMin, 0.05) << w.text.toStdString();
            // Words in different sizes have different tops, so the line is compared by baseline.
            for (const PdfWord &v : lineOf(words, w))
                EXPECT_NEAR(pdfBaseline(v), pdfBaseline(w), 0.3)
                    << w.text.toStdString() << " " << v.text.toStdString();
        }
    const PdfWord *totals = findWord(words, QStringLiteral("TOTALI"));
    ASSERT_TRUE(totals);
    for (const PdfWord &v : lineOf(words, *totals))
        EXPECT_NEAR(pdfBaseline(v), pdfBaseline(*totals), 0.3) << v.text.toStdString();
}

TEST_F(ListReportTest, LayoutIsAValuePerPrint)
{
    fill(3);
    ListLayout first = layout();
    ListReport a(first, table.get());
    // Changed after the first report was made: that report must still print the old title, which
    // shows that it keeps a layout of its own.
    first.title = QStringLiteral("ARCHIVIO ARTICOLI");
    ListReport b(first, table.get());
    RecordingCanvas ra, rb;
    a.draw(ra);
    b.draw(rb);
    EXPECT_TRUE(ra.pages()[0].contains(QStringLiteral("ELENCO FATTURE")));
    EXPECT_TRUE(rb.pages()[0].contains(QStringLiteral("ARCHIVIO ARTICOLI")));
    const RecordedText *title = ra.pages()[0].find(QStringLiteral("ELENCO FATTURE"));
    ASSERT_TRUE(title);
    // The title is both bold and italic.
    EXPECT_TRUE(title->font.bold && title->font.italic);
    // A text wider than its column is whole inside the column, on the lines under where a
    // smaller type is not enough.
    ListLayout narrow = layout();
    // 30 units of 1200 is a fortieth of the band, too narrow for a ten-character name on one line.
    narrow.columns[0].width = 30;
    RecordingCanvas rn;
    ListReport(narrow, table.get()).draw(rn);
    // 10 mm in whole dots: 100 / 254 is 10 / 25.4 without fractions. At 254 dots per inch it gives
    // 100.
    const int margin = rn.dpiX() * 100 / 254;
    const int right = margin + int(std::lround(30 * (rn.pageWidth() - 2 * margin) / 1200.0));
    const RecordedText *caption = rn.pages()[0].find(QStringLiteral("Numero"));
    ASSERT_TRUE(caption);
    QString column;
    for (const RecordedText &t : rn.pages()[0].texts)
        if (t.x < right && t.y > caption->y + caption->height && t.text != QLatin1String("TOTALI")) {
            EXPECT_LE(t.x + t.width, right) << t.text.toStdString();
            // Pieces are joined in the order they were drawn, so broken names read whole again
            // only if each row's pieces come before the next row's.
            column += t.text;
        }
    EXPECT_TRUE(column.contains(QStringLiteral("Cliente001Cliente002Cliente003"))) << column.toStdString();
}

TEST_F(ListReportTest, ReadingQuietlyLeavesTheCursorAsItWas)
{
    fill(3);
    struct Case {
        const char *name;
        std::function<void(db::Table &)> place;
    };
    // With three rows, a move of 5 from the first runs off the end and a move of -5 from the last
    // runs off the start, which gives the two places outside the rows.
    const std::vector<Case> cases{
        {"first", [](db::Table &t) { t.first(); }},
        {"middle",
         [](db::Table &t) {
             t.first();
             t.next();
         }},
        {"last", [](db::Table &t) { t.last(); }},
        {"past the end",
         [](db::Table &t) {
             t.first();
             t.moveBy(5);
         }},
        {"before the start",
         [](db::Table &t) {
             t.last();
             t.moveBy(-5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.place(*table);
        const auto mark = table->bookmark();
        // The flags are compared along with the bookmark: the last row and the place past the end
        // are both at the end of the table, and the bookmark is not relied on alone to tell them
        // apart.
        const bool eof = table->eof(), bof = table->bof();
        int scrolls = 0;
        // Connected once the cursor is placed, so the moves of place() are not counted.
        const auto conn = QObject::connect(table.get(), &db::Table::afterScroll, [&] { ++scrolls; });
        {
            // The block ends the guard's life before the checks, so they see the cursor as its
            // destructor leaves it. The empty loop walks the whole table, as a report does.
            const QuietCursor quiet(table.get());
            for (table->first(); !table->eof(); table->next()) {
            }
        }
        // Done after the guard is gone, so a signal sent while it puts the cursor back would be
        // counted. It must come before the next case, because the handler refers to this pass's
        // counter and the table outlives it.
        QObject::disconnect(conn);
        EXPECT_EQ(table->bookmark(), mark);
        EXPECT_EQ(table->eof(), eof);
        EXPECT_EQ(table->bof(), bof);
        EXPECT_EQ(scrolls, 0);
    }
}

TEST(ListPreviewTest, PagesAreShownOneAtATime)
{
    std::vector<QImage> pages(3, QImage(776, 1150, QImage::Format_RGB32));
    ListPreview preview(pages);
    int printed = 0;
    QObject::connect(&preview, &ListPreview::printRequested, [&] { ++printed; });
    // Widgets are found by object name, so renaming one in the preview breaks these tests:
    // findChild() then returns null and the call on it crashes.
    auto button = [&](const char *name) { return preview.findChild<QPushButton *>(QLatin1String(name)); };
    auto counter = [&] { return preview.findChild<QLabel *>(QStringLiteral("lpagina"))->text(); };
    EXPECT_EQ(counter(), QStringLiteral("Pagina 1 di 3"));
    EXPECT_FALSE(button("bprior")->isEnabled());
    // Two clicks go from page 1 to page 3, the last one, where the button must be disabled.
    button("bnext")->click();
    button("bnext")->click();
    EXPECT_EQ(preview.currentPage(), 3);
    EXPECT_FALSE(button("bnext")->isEnabled());
    button("bprior")->click();
    EXPECT_EQ(counter(), QStringLiteral("Pagina 2 di 3"));
    button("bprint")->click();
    EXPECT_EQ(printed, 1);
}

namespace {

// A report of `total` pages whose drawing looks at the preview each time it starts a page.
struct PagesSeen {
    // Raised as a page is begun, before anything is drawn on it, so it tells where a drawing that
    // was cut short had got to.
    int started = 0;
    std::vector<int> previewPages;  // pages the preview held when each page was started
    std::vector<bool> previewShown; // whether the preview window was up then
};

// The drawing function keeps a reference to `seen`, which must outlive the report, and a copy of
// `atPage`. `atPage` runs in the middle of the drawing, after the page is counted and before its
// text is put out, and is skipped while no preview is up.
ListReport pagedReport(int total, PagesSeen &seen, const std::function<void(ListPreview &, int)> &atPage)
{
    return ListReport(QStringLiteral("LISTA"), [total, &seen, atPage](Canvas &c) {
        for (int page = 1; page <= total; ++page) {
            // The canvas starts with a page of its own, so a new one is asked for from the second
            // page on.
            if (page > 1)
                c.newPage();
            ++seen.started;
            // The test has no other hold on the window, which preview() makes itself: it is looked
            // up as the active modal window, and the result is null while there is none.
            auto *preview = qobject_cast<ListPreview *>(QApplication::activeModalWidget());
            // -1 stands for no preview, as distinct from a preview with no pages.
            seen.previewPages.push_back(preview ? preview->pageCount() : -1);
            seen.previewShown.push_back(preview && preview->isVisible());
            if (preview)
                atPage(*preview, page);
            c.textOut(100, 100, QStringLiteral("Pagina numero %1").arg(page));
        }
        return total;
    });
}

} // namespace

TEST(ListPreviewTest, FirstPageIsShownBeforeTheLastIsDrawn)
{
    PagesSeen seen;
    QString counterWhileDrawing;
    bool pictureWhileDrawing = false;
    bool printWhileDrawing = false;
    QString counterAtEnd;
    // Looks at the window while page 4 is being drawn, when it holds the three finished pages.
    const ListReport report = pagedReport(4, seen, [&](ListPreview &p, int page) {
        if (page == 4) {
            counterWhileDrawing = p.findChild<QLabel *>(QStringLiteral("lpagina"))->text();
            const QLabel *image = p.findChild<QLabel *>(QStringLiteral("Image"));
            pictureWhileDrawing = !image->pixmap().isNull();
            printWhileDrawing = p.findChild<QPushButton *>(QStringLiteral("bprint"))->isEnabled();
            // Closed once the window runs on its own, with every page there.
            QTimer::singleShot(0, &p, [&p, &counterAtEnd] {
                // The counter is read before the click, while the window is still up.
                counterAtEnd = p.findChild<QLabel *>(QStringLiteral("lpagina"))->text();
                p.findChild<QPushButton *>(QStringLiteral("bclose"))->click();
            });
        }
    });
    // Returns once the window is closed, so the checks below see the final values.
    report.preview();
    ASSERT_EQ(seen.started, 4);
    // Page 1 was on screen before pages 2..4 were drawn, and the count grew page by page.
    EXPECT_EQ(seen.previewPages, (std::vector<int>{-1, 1, 2, 3}));
    // On page 1 there is no window yet, which is recorded as not shown.
    EXPECT_EQ(seen.previewShown, (std::vector<bool>{false, true, true, true}));
    // The ellipsis marks a count that is still growing; it is gone once the drawing has ended.
    EXPECT_EQ(counterWhileDrawing, QStringLiteral("Pagina 1 di 3…"));
    EXPECT_TRUE(pictureWhileDrawing);
    EXPECT_TRUE(printWhileDrawing);
    EXPECT_EQ(counterAtEnd, QStringLiteral("Pagina 1 di 4"));
}

TEST(ListPreviewTest, ClosingWhileDrawingEndsTheDrawing)
{
    PagesSeen seen;
    // The drawing loop never asks whether the window is still open, so the stop has to come from
    // the canvas calls it makes after the click.
    const ListReport report = pagedReport(50, seen, [](ListPreview &p, int page) {
        if (page == 3)
            p.findChild<QPushButton *>(QStringLiteral("bclose"))->click();
    });
    report.preview();
    // Page 3 was being drawn when the window closed; no page after it was begun.
    EXPECT_EQ(seen.started, 3);
    // No modal window is left behind to hold the focus of the tests that follow.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(ListPreviewTest, OnePageReportOpensAsBefore)
{
    PagesSeen seen;
    int pagesShown = 0;
    QString counter;
    const ListReport report = pagedReport(1, seen, [](ListPreview &, int) {});
    // Queued before preview(), because that call blocks; the handler runs when events are
    // processed, by which time the window should be up. If none is found, the page count stays 0
    // and the check on it fails.
    QTimer::singleShot(0, [&] {
        auto *p = qobject_cast<ListPreview *>(QApplication::activeModalWidget());
        if (!p)
            return;
        pagesShown = p->pageCount();
        counter = p->findChild<QLabel *>(QStringLiteral("lpagina"))->text();
        p->close();
    });
    report.preview();
    // The only page was drawn with no window up, so the preview opened with the report already
    // complete.
    EXPECT_EQ(seen.previewPages, (std::vector<int>{-1}));
    EXPECT_EQ(pagesShown, 1);
    EXPECT_EQ(counter, QStringLiteral("Pagina 1 di 1"));
}
