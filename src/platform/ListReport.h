#pragma once

// A small banded list report over a cursor: a title band (first page), column captions (every
// page), one detail row per row in view, a totals band after the last row and the page footer
// "Pag. " + n. The layout is a value given for each print; the report keeps no state between
// prints. Positions are design units of a band 1200 wide, scaled to the page.

#include "FittedColumn.h"
#include "PrintJob.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace db {
class Table;
}

namespace plat {

class Canvas;

struct ListColumn {
    QString caption;
    QString field;                            // a column of the cursor, or
    std::function<QString(db::Table &)> text; // a text computed from the current row (wins over field)
    int width = 100;                          // design units
    Qt::Alignment align = Qt::AlignLeft;      // AlignLeft, AlignRight or AlignHCenter
    bool amount = false;                      // amounts are printed a size larger
    QString total;                            // text of the totals band under this column
};

struct ListLayout {
    QString title;         // the big title, e.g. "ELENCO FATTURE"
    QString period;        // under the title, e.g. " ANNO 2026"; may be empty
    QString company;       // right of the title: company name and VAT number
    QString subject;       // under the period (the customer or supplier of a statement); may be empty
    QString totalsCaption; // beside the totals ("TOTALI"); may be empty
    std::vector<ListColumn> columns;
};

// One column of a ListPage: its caption, its weight, whether it is printed at all, and whether
// its texts are figures (numbers, codes, amounts: a smaller type, never a second line).
struct PageColumn {
    QString caption;
    int weight = 1;
    bool used = true;
    bool figure = false;
};

// The page of the print menu's lists, drawn in printer pixels: the usable width is the page
// width less 100, rows start 50 pixels from the left edge and stop at 97% of the page height.
// The title block holds the two company lines and today's date in words; every page carries the
// boxed column captions and "- n -" at its foot. A column's width is its weight times the width
// divided by the sum of the weights in use. Every text is whole (FittedColumn): the caller may
// measure a column's texts first (fit), giving the column one smaller size where one is too wide;
// a text still too wide takes more lines and its row grows. The caller writes a row's cells;
// endRow() draws them, turning the page first when the row would cross the limit, rules the row
// off and turns the page.
class ListPage {
  public:
    static constexpr int X0 = 50;

    ListPage(Canvas &canvas, const QString &fontName, int bodyPoints, int restartY,
             std::vector<PageColumn> columns);

    Canvas &canvas() { return m_c; }
    int width() const { return m_w; }  // usable width W
    int bottom() const { return m_b; } // the limit B
    int page() const { return m_page; }
    int columnX(size_t i) const { return m_x[i]; }
    int columnWidth(size_t i) const { return m_width[i]; }
    int totalWidth() const { return m_total; }

    // Sets the font of the page: `points` in the page's face.
    void font(int points, bool bold = false);
    // A text centred on half the usable width at y, in the current font.
    void centred(const QString &text);
    // Company lines in 10 points bold, each followed by a line; then the date line
    // "dd Mese yyyy" in the normal style at y (y stays on it). h becomes the height of "X".
    void titleBlock(const QString &line1, const QString &line2, const QDate &today);
    // The boxed captions, then the body font and the page number at the foot.
    void heading();
    // Makes the column's type one at which `value` fits too, in the body font.
    void fit(size_t column, const QString &value);
    // The same for the text made of these pieces, each as its bytes in the tables' code page.
    void fit(size_t column, std::span<const QByteArrayView> pieces);
    // True when any text of at most `characters` characters fits the column in the body font, so
    // its texts need no fitting (a column not printed holds any).
    bool holdsAny(size_t column, int characters);
    // For a pass that fits many texts: the column, to be fitted with the canvas in the body font
    // (bodyFont()); none for a column not printed.
    FittedColumn *fitted(size_t column);
    void bodyFont() { font(m_body); }
    // A text of the row at column x + 10.
    void text(size_t column, const QString &value);
    // A text of the row ending 10 pixels before the column's right edge.
    void amount(size_t column, const QString &value);
    // The row's cells drawn at y (on a new page when its further lines would reach the limit);
    // y += the row's height, a rule under the columns, y += 7; a new page with its heading when
    // the next row would reach the limit.
    void endRow();
    void newPage();

    int y = 100;
    int h = 0;

  private:
    struct Cell {
        size_t column;
        QString value;
        bool right;
    };
    void cell(size_t column, const QString &value, bool right);
    Canvas &m_c;
    QString m_face;
    int m_body;
    int m_restart;
    std::vector<PageColumn> m_cols;
    std::vector<int> m_x, m_width;
    std::vector<FittedColumn> m_fitted;
    std::vector<Cell> m_row;
    int m_w, m_b, m_total = 0;
    int m_page = 1;
    int m_textBottom = 0; // under the lowest centred text since the last heading
};

// Italian month names, January first.
QString nomeMese(int month);

class ListReport {
  public:
    static constexpr int DesignWidth = 1200;

    ListReport(ListLayout layout, db::Table *source);
    // A report whose pages a routine of its own draws (on a ListPage or freely); it returns the
    // number of pages. Preview and print work as for the banded report.
    ListReport(const QString &title, std::function<int(Canvas &)> pages);

    // Draws all pages from the first row in view; the cursor is put back on its row and its
    // bound controls are not disturbed. Returns the number of pages.
    int draw(Canvas &canvas) const;

    // The preview's pages (fitting 776 x 1150, or 1150 x 776 across the sheet): the pages of
    // the print on `destination` (the current printer when none is given, a PDF file's page when
    // there is none), laid out as the print lays them out.
    std::vector<QImage> pageImages(const std::optional<PrintDestination> &destination = {}) const;
    // One copy on `destination`; false with `error` set when it cannot be printed.
    bool print(const PrintDestination &destination, QString *error = nullptr) const;
    // The preview dialog, modal, showing the pages of the print on `destination` as pageImages
    // does. Its print button runs `printAction`, or prints one copy on the current printer when
    // none is given (on a PDF file the user picks when no printer is installed; an error is
    // shown). The window opens with the first page while the others are still being laid out,
    // and events go on between pages; closing it ends the drawing.
    void preview(QWidget *parent = nullptr, std::function<void()> printAction = {},
                 const std::optional<PrintDestination> &destination = {}) const;
    // The preview of the print on the chosen `destination`, whose print button prints one copy
    // there (a failure is shown); without one, as preview() on the current printer.
    void previewOn(QWidget *parent, const std::optional<PrintDestination> &destination) const;

    const ListLayout &layout() const { return m_layout; }
    // Pages across the sheet, in the preview and on the printer.
    void setLandscape(bool on) { m_landscape = on; }
    bool landscape() const { return m_landscape; }

  private:
    QString cellText(const ListColumn &column) const;
    QSize previewSize() const;
    QSize pageSizeFor(const std::optional<PrintDestination> &destination) const;
    ListLayout m_layout;
    db::Table *m_source;
    std::function<int(Canvas &)> m_pages;
    bool m_landscape = false;
};

} // namespace plat
