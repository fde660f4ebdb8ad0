#pragma once

// The cells of a read-only grid column whose texts must stay whole (amounts, totals): a text wider
// than its column is drawn in a smaller type, the largest that fits, down to 6 points, so a
// column may give room to names and dates without cutting its few wide figures. The cell's size
// hint is its text in the type it is drawn in. A text too wide even at 6 points ends in "…" and
// shows whole when pointed at.

#include <QStyledItemDelegate>

class QTableView;

namespace plat {

class WholeFigureDelegate : public QStyledItemDelegate {
  public:
    explicit WholeFigureDelegate(QTableView *view);

    // The smallest type a text takes, in points.
    static constexpr double SmallestPoints = 6;
    // The font `text` is drawn in within `width` pixels of cell: `font`, or a smaller one.
    static QFont fitted(const QFont &font, const QString &text, int width);

    // The whole text of a cell cut even in the smallest type, shown when pointed at (a tooltip
    // event on `index` of `view`, `room` pixels of text in `font`); false for a cell shown whole.
    static bool showCutText(QHelpEvent *event, QAbstractItemView *view, const QModelIndex &index,
                            const QFont &font, int room);

  protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

  private:
    QTableView *m_view;
};

// What a cell of `view` needs beside its text: the margins the item view leaves on either side.
int cellMargins(const QTableView *view);

} // namespace plat
