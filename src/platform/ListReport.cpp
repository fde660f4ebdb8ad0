/*
 * Lays out list reports on a Canvas and sends them to a printer, to images or to a preview window.
 * ListReport::draw() works from a ListLayout and a table, or hands the canvas to the caller's page
 * function; print(), pageImages() and preview() all run that same draw(), so the layout rules are
 * shared and the canvas differs. ListPage is a separate helper for pages of weighted columns:
 * values are measured with fit() before rows are drawn, heading() opens the table, text() and
 * amount() queue cells, and endRow() draws the queue and turns the page when it is full.
 */
#include "ListReport.h"

#include "BusyCursor.h"
#include "Canvas.h"
#include "Dialogs.h"
#include "FittedColumn.h"
#include "ImageCanvas.h"
#include "ListPreview.h"
#include "PageRecorder.h"
#include "QuietCursor.h"

#include "db/Table.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

const QColor DarkBlue(0, 0, 139);
const QColor Navy(0, 0, 128);

} // namespace

ListReport::ListReport(ListLayout layout, db::Table *source) : m_layout(std::move(layout)), m_source(source)
{
}

ListReport::ListReport(const QString &title, std::function<int(Canvas &)> pages)
    : m_source(nullptr), m_pages(std::move(pages))
{
    m_layout.title = title;
}

QString nomeMese(int month)
{
    static const char *const nomi[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                       "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    // QDate::month() is 0 for an invalid date, which gives an empty name here instead of an index
    // of -1.
    return month >= 1 && month <= 12 ? QString::fromLatin1(nomi[month - 1]) : QString();
}

ListPage::ListPage(Canvas &canvas, const QString &fontName, int bodyPoints, int restartY,
                   std::vector<PageColumn> columns)
    : m_c(canvas), m_face(fontName), m_body(bodyPoints), m_restart(restartY), m_cols(std::move(columns)),
      m_w(canvas.pageWidth() - 100), m_b(canvas.pageHeight() / 100 * 97)
{
    int weights = 0;
    for (const PageColumn &col : m_cols)
        if (col.used)
            weights += col.weight;
    // Whole pixels per unit of weight: with m_w 1000 and weights 3 and 4 the unit is 142, the
    // columns are 426 and 568 wide and m_total is 994. Without the test, weights adding up to 0
    // would divide by zero.
    const int unit = weights > 0 ? m_w / weights : 0;
    int x = X0;
    for (const PageColumn &col : m_cols) {
        // An unused column keeps its entry with width 0, so a column number means the same in
        // m_cols, m_x, m_width and m_fitted.
        const int w = col.used ? col.weight * unit : 0;
        m_x.push_back(x);
        m_width.push_back(w);
        m_fitted.emplace_back(x, x + w, 10,
                              col.figure ? FittedColumn::Kind::Figure : FittedColumn::Kind::Text);
        x += w;
    }
    m_total = x - X0;
    m_c.setBrush(CanvasBrush{Qt::white, Qt::NoBrush});
    m_c.setPen(CanvasPen{});
}

void ListPage::font(int points, bool bold)
{
    m_c.setFont(CanvasFont{m_face, points, bold, false, false, Qt::black});
}

void ListPage::centred(const QString &text)
{
    m_c.textOut(m_w / 2 - m_c.textWidth(text) / 2, y, text);
    m_textBottom = std::max(m_textBottom, y + m_c.textHeight(text));
}

void ListPage::titleBlock(const QString &line1, const QString &line2, const QDate &today)
{
    font(10, true);
    h = m_c.textHeight(QStringLiteral("X"));
    centred(line1);
    y += h;
    centred(line2);
    y += h;
    font(10, false);
    centred(QStringLiteral("%1 %2 %3")
                .arg(today.day(), 2, 10, QLatin1Char('0'))
                .arg(nomeMese(today.month()))
                .arg(today.year(), 4, 10, QLatin1Char('0')));
}

// Leaves the canvas in the body type, h as the line height of that type and y at the first row,
// which endRow() relies on.
void ListPage::heading()
{
    // The boxes reach 10 pixels above y: on a page of screen resolution that is inside the date
    // line written just above, so they start under it.
    y = std::max(y, m_textBottom + 10);
    m_textBottom = 0;
    font(7);
    const int h7 = m_c.textHeight(QStringLiteral("X"));
    // Each caption whole in its box: a smaller type, or a second line that makes every box taller.
    std::vector<FittedColumn> captions;
    int extra = 0;
    for (size_t i = 0; i < m_cols.size(); ++i) {
        captions.emplace_back(m_x[i], m_x[i] + m_width[i], 10, FittedColumn::Kind::Text);
        if (!m_cols[i].used)
            continue;
        captions[i].fit(m_c, m_cols[i].caption);
        extra = std::max(extra, captions[i].extraHeight(m_c, m_cols[i].caption));
    }
    for (size_t i = 0; i < m_cols.size(); ++i) {
        if (!m_cols[i].used)
            continue;
        m_c.rectangle(m_x[i], y - 10, m_x[i] + m_width[i], y + h7 + extra + 10);
        captions[i].left(m_c, y, m_cols[i].caption);
    }
    y += h7 + extra + 30;
    font(m_body);
    const QString number = QStringLiteral("- %1 -").arg(m_page);
    m_c.textOut(m_w / 2 - m_c.textWidth(number) / 2, m_b + h7, number);
    ++m_page;
    h = m_c.textHeight(QStringLiteral("X"));
}

void ListPage::fit(size_t column, const QString &value)
{
    if (column >= m_cols.size() || !m_cols[column].used)
        return;
    // The value is measured in the body type whatever type the canvas holds, so the caller's type
    // is put back afterwards.
    const CanvasFont was = m_c.font();
    font(m_body);
    m_fitted[column].fit(m_c, value);
    m_c.setFont(was);
}

void ListPage::fit(size_t column, std::span<const QByteArrayView> pieces)
{
    if (column >= m_cols.size() || !m_cols[column].used)
        return;
    const CanvasFont was = m_c.font();
    font(m_body);
    m_fitted[column].fit(m_c, pieces);
    m_c.setFont(was);
}

bool ListPage::holdsAny(size_t column, int characters)
{
    if (column >= m_cols.size() || !m_cols[column].used)
        return true;
    const CanvasFont was = m_c.font();
    font(m_body);
    const bool any = m_fitted[column].holdsAny(m_c, characters);
    m_c.setFont(was);
    return any;
}

FittedColumn *ListPage::fitted(size_t column)
{
    return column < m_cols.size() && m_cols[column].used ? &m_fitted[column] : nullptr;
}

// Cells wait in m_row because the height of a row is known only when its last cell is in. A cell
// for an unused column is dropped, so callers can send every column.
void ListPage::cell(size_t column, const QString &value, bool right)
{
    if (column < m_cols.size() && m_cols[column].used)
        m_row.push_back({column, value, right});
}

void ListPage::text(size_t column, const QString &value)
{
    cell(column, value, false);
}

void ListPage::amount(size_t column, const QString &value)
{
    cell(column, value, true);
}

void ListPage::endRow()
{
    int extra = 0;
    for (const Cell &c : m_row)
        extra = std::max(extra, m_fitted[c.column].extraHeight(m_c, c.value));
    // After another row a plain row already has room, as the test at the end of this method saw to
    // it; further lines can still overflow. With m_b 1000 and h 20, a row at y 960 fits (980 <
    // 995), but with 20 of extra it reaches 1000 and moves whole to a new page.
    if (extra > 0 && y + h + extra >= m_b - 5)
        newPage();
    for (const Cell &c : m_row) {
        if (c.right)
            m_fitted[c.column].right(m_c, y, c.value);
        else
            m_fitted[c.column].left(m_c, y, c.value);
    }
    m_row.clear();
    y += h + extra;
    m_c.line(X0, y, X0 + m_total, y);
    y += 7;
    if (y + h >= m_b - 5)
        newPage();
}

void ListPage::newPage()
{
    m_c.newPage();
    m_textBottom = 0;
    y = m_restart;
    heading();
}

QString ListReport::cellText(const ListColumn &column) const
{
    if (column.text)
        return column.text(*m_source);
    if (column.field.isEmpty())
        return {};
    return m_source->fieldByName(column.field).asString();
}

// Without a page function, draws the whole report and returns the number of its last page. The
// table is walked twice, first to measure and then to draw, so a column's text function must give
// the same text for a row both times.
int ListReport::draw(Canvas &c) const
{
    if (m_pages)
        return m_pages(c);
    const CanvasFont oldFont = c.font();
    const CanvasPen oldPen = c.pen();
    const CanvasBrush oldBrush = c.brush();

    const int marginX = c.dpiX() * 100 / 254; // 10 mm
    const int marginY = c.dpiY() * 100 / 254;
    const int left = marginX;
    const int right = c.pageWidth() - marginX;
    const int top = marginY;
    const int bottom = c.pageHeight() - marginY;
    const double scale = double(right - left) / DesignWidth;
    auto units = [&](double u) { return int(std::lround(u * scale)); };
    const int gap = std::max(1, units(4));

    std::vector<int> xs, ws;
    int acc = 0;
    for (const ListColumn &col : m_layout.columns) {
        // Both edges are rounded from the running sum, so neighbouring columns meet and rounding
        // errors do not add up. Two columns of width 3 at scale 1.5 have edges at 0, 5 and 9, so
        // they are 5 and 4 wide; rounding each width would give 10 in all.
        xs.push_back(left + units(acc));
        acc += col.width;
        ws.push_back(left + units(acc) - xs.back());
    }

    c.setBrushStyle(Qt::NoBrush); // labels are transparent
    auto setFont = [&](int size, bool bold, bool italic = false, const QColor &color = Qt::black) {
        c.setFont(CanvasFont{QStringLiteral("Arial"), size, bold, italic, false, color});
    };
    // Every text whole (FittedColumn): figures (amounts and the right-aligned columns) in one
    // smaller type per column where one is too wide, names in one smaller type and, still too
    // wide, on further lines that make their row taller. Every text of a row stands on the
    // baseline of the row's type (the canvas's when it is placed).
    const auto figure = [&](size_t i) {
        return m_layout.columns[i].amount || (m_layout.columns[i].align & Qt::AlignRight);
    };
    std::vector<FittedColumn> fitted, captions;
    for (size_t i = 0; i < xs.size(); ++i) {
        fitted.emplace_back(xs[i], xs[i] + ws[i], gap,
                            figure(i) ? FittedColumn::Kind::Figure : FittedColumn::Kind::Text);
        captions.emplace_back(xs[i], xs[i] + ws[i], gap, FittedColumn::Kind::Text);
    }
    // Copied before any row is measured, so a wide total is fitted on its own and does not shrink
    // the rows of its column.
    std::vector<FittedColumn> totals = fitted;
    auto place = [&](const FittedColumn &column, size_t i, int y, const QString &text) {
        const Qt::Alignment a = m_layout.columns[i].align;
        if (a & Qt::AlignRight)
            column.right(c, y, text);
        else if (a & Qt::AlignHCenter)
            column.centred(c, y, text);
        else
            column.left(c, y, text);
    };
    auto rule = [&](int x1, int x2, int y) {
        c.setPen(CanvasPen{Navy, std::max(1, units(2)), Qt::SolidLine});
        c.line(x1, y, x2, y);
    };

    setFont(8, false);
    const int footerY = bottom - c.textHeight(QStringLiteral("X"));
    const int bodyEnd = footerY - gap;
    setFont(10, false);
    const int amountH = c.textHeight(QStringLiteral("X"));
    const int rowH = amountH + gap;

    int page = 1;
    int y = top;
    auto footer = [&] {
        setFont(8, false);
        const QString text = QStringLiteral("Pag. ") + QString::number(page);
        c.textOut(right - c.textWidth(text), footerY, text);
    };
    setFont(8, true);
    int captionsExtra = 0;
    // Measured once, ahead of the first heading, so that the headings of all pages have the same
    // height.
    for (size_t i = 0; i < xs.size(); ++i) {
        captions[i].fit(c, m_layout.columns[i].caption);
        captionsExtra = std::max(captionsExtra, captions[i].extraHeight(c, m_layout.columns[i].caption));
    }
    auto heading = [&] {
        setFont(8, true);
        for (size_t i = 0; i < xs.size(); ++i)
            place(captions[i], i, y, m_layout.columns[i].caption);
        y += c.textHeight(QStringLiteral("X")) + captionsExtra + 2 * gap;
    };
    auto nextPage = [&] {
        // The footer comes first: it needs the old page still open and its number not yet raised.
        footer();
        c.newPage();
        ++page;
        y = top;
        heading();
    };

    // Title band.
    setFont(24, true, true, DarkBlue);
    const int titleH = c.textHeight(QStringLiteral("X"));
    c.textOut(left, y, m_layout.title);
    setFont(10, true, true);
    c.textOut(right - c.textWidth(m_layout.company), y + titleH - c.textHeight(QStringLiteral("X")),
              m_layout.company);
    y += titleH;
    setFont(8, true);
    for (const QString &line : {m_layout.period, m_layout.subject}) {
        if (line.isEmpty())
            continue;
        c.textOut(left, y, line);
        y += c.textHeight(QStringLiteral("X"));
    }
    y += gap;
    rule(left, left + units(760), y);
    y += 3 * gap;
    heading();

    // Detail rows: amounts in 10 points, the other columns in 8.
    const auto rowPoints = [&](size_t i) { return m_layout.columns[i].amount ? 10 : 8; };
    if (m_source && m_source->active()) {
        const QuietCursor quiet(m_source);
        // A column's type is measured in its own size (no larger, whatever its rows) and drawn on
        // a row of 10 points.
        for (size_t i = 0; i < xs.size(); ++i) {
            setFont(rowPoints(i), false);
            fitted[i].fit(c, QString());
        }
        // A column's type depends on all its texts, so no row is drawn before the last one is
        // measured; otherwise early pages could show a larger type than later ones.
        for (m_source->first(); !m_source->eof(); m_source->next())
            for (size_t i = 0; i < xs.size(); ++i) {
                setFont(rowPoints(i), false);
                fitted[i].fit(c, cellText(m_layout.columns[i]));
            }
        std::vector<QString> texts(xs.size());
        for (m_source->first(); !m_source->eof(); m_source->next()) {
            setFont(10, false);
            int extra = 0;
            for (size_t i = 0; i < xs.size(); ++i) {
                texts[i] = cellText(m_layout.columns[i]);
                extra = std::max(extra, fitted[i].extraHeight(c, texts[i]));
            }
            // The tallest cell decides for the whole row. With rowH 50 and bodyEnd 1000, a row at
            // y 940 stays (990), but with 50 of extra it goes to the next page (1040).
            if (y + rowH + extra > bodyEnd)
                nextPage();
            for (size_t i = 0; i < xs.size(); ++i)
                place(fitted[i], i, y, texts[i]);
            y += rowH + extra;
        }
    }

    // Totals band, once after the last row.
    if (y + rowH + 3 * gap > bodyEnd)
        nextPage();
    // This gap and the two below the rule are the 3 * gap tested above, so the rule and the totals
    // line stay on one page.
    y += gap;
    rule(left, right, y);
    y += 2 * gap;
    setFont(10, true);
    if (!m_layout.totalsCaption.isEmpty())
        c.textOut(xs.empty() ? left : xs[0] + gap, y, m_layout.totalsCaption);
    for (size_t i = 0; i < xs.size(); ++i) {
        const QString &total = m_layout.columns[i].total;
        if (total.isEmpty())
            continue;
        totals[i].fit(c, total);
        place(totals[i], i, y, total);
    }
    // nextPage() numbers the pages it leaves, so the last page gets its number here.
    footer();

    c.setFont(oldFont);
    c.setPen(oldPen);
    c.setBrush(oldBrush);
    return page;
}

QSize ListReport::previewSize() const
{
    return m_landscape ? QSize(ImageCanvas::PreviewHeight, ImageCanvas::PreviewWidth)
                       : QSize(ImageCanvas::PreviewWidth, ImageCanvas::PreviewHeight);
}

std::vector<QImage> ListReport::pageImages(const std::optional<PrintDestination> &destination) const
{
    PageRecorder pages(pageSizeFor(destination), PrintJob::Dpi);
    draw(pages);
    pages.finish();
    std::vector<QImage> images;
    for (int i = 0; i < pages.pages(); ++i)
        images.push_back(pages.image(i, previewSize()));
    return images;
}

QSize ListReport::pageSizeFor(const std::optional<PrintDestination> &destination) const
{
    // Rows and page breaks are worked out on this size, so it has to be the page that will be
    // printed on.
    return PrintJob::pageSize(destination ? *destination : PrintJob::current(), m_landscape);
}

bool ListReport::print(const PrintDestination &destination, QString *error) const
{
    // A copy, because landscape applies when either the destination or the report asks for it. The
    // caller's `error` may be null and is written only on failure.
    PrintDestination where = destination;
    where.landscape = where.landscape || m_landscape;
    PrintJob job(where, m_layout.title);
    const bool ok = job.run(1, [this](Canvas &c) { draw(c); });
    if (!ok && error)
        *error = job.errorText();
    return ok;
}

// Opens the window while the report is still being laid out, then waits until it is closed. The
// page functions given to the dialog hold a reference to the local recorder, so pages can be drawn
// only while this call runs.
void ListReport::preview(QWidget *parent, std::function<void()> printAction,
                         const std::optional<PrintDestination> &destination) const
{
    if (!printAction)
        printAction = [this] {
            // Without a printer the preview prints to a PDF file, as every other print does; a
            // failure is shown, never dropped.
            const std::optional<PrintDestination> dest = PrintJob::currentOrPdf();
            if (!dest)
                return;
            QString error;
            // Qt does not support exceptions passing out of a slot through its event loop. A false
            // result and a caught exception both end in the message below.
            try {
                if (print(*dest, &error))
                    return;
            } catch (const std::exception &e) {
                error = QStringLiteral("Errore durante la stampa: ") + QString::fromUtf8(e.what());
            }
            dialogs().error(error);
        };
    ListPreview dialog(parent);
    dialog.setWindowTitle(m_layout.title);
    dialog.setWindowModality(Qt::ApplicationModal);
    QObject::connect(&dialog, &ListPreview::printRequested, &dialog, [&printAction] { printAction(); });
    bool closed = false;
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&closed] { closed = true; });

    // The pages are laid out on the printer's page at its resolution, as the print lays them out,
    // and kept as drawn; a page becomes an image only when it is shown. A long report shows its
    // first page as soon as it is laid out and stays alive while the rest follows; closing the
    // window ends the drawing at the next page.
    struct Closed {};
    // Until the first page is on the display (the page counter goes on changing meanwhile).
    std::optional<BusyCursor> attesa(std::in_place, dialog.findChild<QWidget *>(QStringLiteral("Image")));
    PageRecorder pages(pageSizeFor(destination), PrintJob::Dpi);
    const QSize size = previewSize();
    bool drawing = true;
    // The first addPage() draws its page at once, so the window already has its content when
    // show() opens it.
    pages.onPageFinished = [&](int n) {
        dialog.addPage([&pages, n, size] { return pages.image(n - 1, size); });
        // A page reported during finish() is only added: Closed thrown at that point would be
        // outside the try block below, which is why `drawing` is cleared before finish() is
        // called.
        if (!drawing)
            return;
        if (dialog.pageCount() == 1) {
            dialog.show();
            attesa.reset();
        }
        QCoreApplication::processEvents();
        // Thrown after processEvents() has returned, so it unwinds draw() and not a Qt event
        // handler.
        if (closed)
            throw Closed{};
    };
    try {
        draw(pages);
    } catch (const Closed &) {
        return;
    }
    drawing = false;
    pages.finish();
    dialog.complete();
    // A print of one page is drawn whole before its window opens, in the loop below: the
    // hourglass stays until that page is painted.
    if (!closed && !dialog.isVisible())
        BusyCursor::untilPainted(dialog.findChild<QWidget *>(QStringLiteral("Image")));
    attesa.reset();
    // exec() would open a closed window again. A window already on the screen stays there, and
    // exec() waits for it to be closed.
    if (!closed)
        dialog.exec();
}

void ListReport::previewOn(QWidget *parent, const std::optional<PrintDestination> &destination) const
{
    if (!destination) {
        preview(parent);
        return;
    }
    // The same destination gives the preview its page size and takes the print. Without one, the
    // branch above leaves the destination to be looked up when the print button is pressed.
    const PrintDestination d = *destination;
    preview(
        parent,
        [this, d] {
            QString error;
            if (!print(d, &error))
                dialogs().error(error);
        },
        d);
}

} // namespace plat
