#pragma once

// A small banded list report over a cursor: a title band (first page), column captions (every
// page), one detail row per row in view, a totals band after the last row and the page footer
// "Pag. " + n. The layout is a value given for each print; the report keeps no state between
// prints. Positions are design units of a band 1200 wide, scaled to the page.

#include "PrintJob.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <functional>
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

class ListReport {
  public:
    static constexpr int DesignWidth = 1200;

    ListReport(ListLayout layout, db::Table *source);

    // Draws all pages from the first row in view; the cursor is put back on its row and its
    // bound controls are not disturbed. Returns the number of pages.
    int draw(Canvas &canvas) const;

    std::vector<QImage> pageImages() const; // preview pages, 776 x 1150
    // One copy on `destination`; false with `error` set when it cannot be printed.
    bool print(const PrintDestination &destination, QString *error = nullptr) const;
    // The preview dialog, modal. Its print button runs `printAction`, or prints one copy on the
    // current printer when none is given (on a PDF file the user picks when no printer is
    // installed; an error is shown).
    void preview(QWidget *parent = nullptr, std::function<void()> printAction = {}) const;

    const ListLayout &layout() const { return m_layout; }

  private:
    QString cellText(const ListColumn &column) const;
    ListLayout m_layout;
    db::Table *m_source;
};

} // namespace plat
