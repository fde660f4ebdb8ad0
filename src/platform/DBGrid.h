#pragma once

// A grid over the rows in view of a cursor. Its current row is the cursor's: clicking a row moves
// the cursor (and every control bound to it), and moving the cursor moves the grid. Leaving a row
// being edited posts it. Tab leaves the grid from its last cell (Shift+Tab from its first), a list
// of whole rows at once, and Ctrl+Tab (Ctrl+Shift+Tab) from anywhere in it, an open cell or a
// control laid over a cell included. A grid with a name column fits its columns to its width by
// the rule of ColumnWidths.h, on every row of the list (its widest texts found from their bytes),
// again at each new size, new set of rows or font; it draws a text wider than its column in a
// smaller type, and one too wide even so ends in "…" and shows whole when pointed at.

#include "CursorModel.h"

#include <QHash>
#include <QTableView>

#include <array>
#include <optional>

namespace plat {

class DBGrid : public QTableView {
    Q_OBJECT
  public:
    explicit DBGrid(const QString &name, QWidget *parent = nullptr);

    void setDataSource(db::Table *table);
    db::Table *table() const { return m_model->table(); }
    void setColumns(std::vector<GridColumn> columns);
    CursorModel *cursorModel() const { return m_model; }
    void setCellColors(std::function<void(db::Table &, int column, CellColors &)> colors);
    void setReadOnly(bool on);
    void setRowSelect(bool on); // whole rows highlighted

    // The shown text of a cell (tests and readers of the grid).
    QString cellText(int row, int column) const;

    // Whether `text` in the grid's type is whole in `column` as it is wide now.
    bool wholeIn(const QString &text, int column) const;

    // Whether the columns fit the width (some column is a name).
    bool fitsWidth() const { return m_fits; }
    // A column at least `pixels` wide while the room allows and never narrower than `least` while
    // the floors fit (a total shown under it, in its own type and in the smallest); 0 for none.
    void setColumnNeed(int column, int pixels, int least = 0);
    // The columns fitted to the width now (a grid that fits its width does so by itself).
    void fitColumns();
    // While one is held, a new set of rows leaves the columns to be fitted once: by the owner's
    // own fitColumns (with the totals it shows under them), or as the last hold ends.
    class FitHold {
      public:
        explicit FitHold(DBGrid *grid) : m_grid(grid) { ++m_grid->m_fitHolds; }
        ~FitHold();
        FitHold(const FitHold &) = delete;
        FitHold &operator=(const FitHold &) = delete;

      private:
        DBGrid *m_grid;
    };

    // Asked before a cell's own editor opens: a form that puts its own control over the cell
    // answers false there, so Tab or a key does not open a second editor under it.
    void setEditAllowed(std::function<bool(const QModelIndex &)> allowed)
    {
        m_editAllowed = std::move(allowed);
    }
    using QTableView::edit;
    // The value typed into the open cell editor written to the cursor, and the editor closed, as
    // leaving the cell does but without moving on; nothing when no editor is open. False when the
    // cell refused the value (writeFailed told why; the cell keeps what it held).
    bool commitEdit();
    bool isEditing() const { return state() == EditingState; } // a cell editor is open

    // The focus to the control after the grid in the tab order (before it with `next` false), the
    // open cell editor's value taken first.
    void leave(bool next);

  protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    // Enter on a row of a list opens it, as a double click does.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    // A value the cell refuses as the focus leaves it (the owner clicked elsewhere, "Salva" say) is
    // told then; the click's own action that hands the cells over (commitEdit) stops as well.
    void commitData(QWidget *editor) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  signals:
    void writeFailed(const QString &message);

  private:
    void followCursor();
    bool currentQuietly(const QModelIndex &target); // false: the view must be told
    int m_ownListeners = 0; // what listens to the selection of the grid itself
    static QEvent::Type layoutEvent();
    bool m_layoutAsked = false;
    void rowChosen(const QModelIndex &current, const QModelIndex &previous);
    void applyWidths();
    bool atEdge(bool next) const;
    int textWidth(const QString &text) const; // a cell's text with the cell's margins
    int smallWidth(const QString &text) const; // the same in the smallest type a cell takes
    // Each 8-bit byte's width in the grid's type: a text's width is found from its bytes, the
    // advances of its letters summed (no layout).
    const std::array<double, 256> &advances() const;
    void forgetWidths(); // the font or the style changed
    // A column's caption width (captionWidth), kept until the columns or the header's type change.
    int captionNeed(int column) const;
    void lookAtHeader() const; // the kept caption widths dropped when the header's type changed
    mutable std::vector<int> m_captions;
    mutable QFont m_captionFont;
    mutable const QStyle *m_captionStyle = nullptr;
    mutable bool m_captionBold = false;
    // What the rows measured last need by column (full type, smallest type), kept while the same
    // rows are in view: the list's own totals fit the grid again right after a new set of rows.
    std::vector<std::pair<int, int>> m_rowNeeds;
    int m_rowNeedsFrom = -1, m_rowNeedsCount = -1;
    mutable QHash<QString, int> m_fullWidth, m_smallWidth;
    mutable std::optional<QFont> m_smallFont; // the grid's type at the smallest size
    mutable std::array<double, 256> m_advance{};
    mutable bool m_advanceKnown = false;
    // The widest texts of every row, kept until the rows, their texts or the font change (the
    // grid fits its columns again at each new size too).
    std::vector<QStringList> m_widest;
    bool m_widestKnown = false;
    CursorModel *m_model;
    bool m_fits = false;
    bool m_fitting = false;
    int m_fitHolds = 0;
    bool m_fitPending = false;
    void fitOrHold(); // fitted now, or once the holds end
    // The header's least section, kept until its font or style changes (asked at every fit).
    mutable int m_leastSection = -1;
    std::vector<std::pair<int, int>> m_extraNeed; // by column: need and floor
    bool m_syncing = false;
    int m_column = 0; // the column of the last current cell
    std::function<bool(const QModelIndex &)> m_editAllowed;
    QPersistentModelIndex m_editing; // the cell whose editor was opened last
    bool m_consegnando = false;      // commitEdit is handing the open cell over
    bool m_rifiutoInSospeso = false; // refused as the focus left, until the owner's next press
};

} // namespace plat
