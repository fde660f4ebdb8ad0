#pragma once

// The rows in view of a cursor as a table model, for the grids. The rows' bookmarks are taken from
// the cursor when the view changes; a row's texts are read on demand through a second, read-only cursor on the
// same table, so the forms' cursor never moves (and rows stay readable while one is edited). Calculated
// columns and cell colours come from callbacks that read the cursor positioned on the row.

#include "db/Table.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plat {

struct GridColumn {
    QString field; // stored column (editable unless readOnly); may be empty for a calculated one
    QString caption;
    int width = 64; // pixels; 0 hides the column
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    // Shown text computed from a cursor on the row: a calculated column, or a stored one formatted.
    std::function<QString(db::Table &)> text;
    bool readOnly = false;
    QColor titleColor;      // caption text colour
    QColor titleBackground; // caption background
    bool titleBold = false;
    QColor color;      // cell background
    // In a list that fits its width (ColumnWidths.h): a name takes the room the figures leave,
    // `width` its weight; any other column is a figure, as wide as its caption, its `sample` (a
    // usual widest text) and its texts in view need, and as its `width` where the room allows.
    bool name = false;
    QString sample{};
    // Why the row (the cursor on it) does not take `value` typed into this number column, in the
    // owner's words (a VAT rate over 99,99, a discount over 100 %); empty when it does. `riga`
    // counts the grid's rows from 1.
    std::function<QString(db::Table &, int riga, double value)> refuse{};
    // A calculated column whose widest texts stand on the rows where this stored column's are
    // (a price worked out from the stored one): the list is sized on those rows too.
    QString sizedBy{};
};

struct CellColors {
    QColor background; // invalid = the column's or the grid's own
    QColor foreground;
};

class CursorModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CursorModel(QObject *parent = nullptr);

    void setTable(db::Table *table);
    db::Table *table() const { return m_table; }
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn> &columns() const { return m_columns; }
    void setReadOnly(bool on) { m_readOnly = on; }

    ~CursorModel() override;

    // Per-cell colours, asked with a cursor on the row.
    std::function<void(db::Table &, int column, CellColors &)> cellColors;

    // The model row of the cursor's current row (the new row while inserting); -1 when none.
    int currentRow() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    // The characters a text column holds; 0 when the column is no text column.
    int textLength(int column) const;

    // By column, the shown texts on the rows of the whole list whose stored bytes `weigh` finds
    // widest, up to `count` rows each (the row being edited or inserted as well), in one walk: a
    // column sized on every row without laying out each. Empty for a calculated column with no
    // `sizedBy`.
    // `advance` gives each byte's width: the rows are chosen again only when it, the rows or
    // their bytes changed since the last call.
    std::vector<QStringList> widestTexts(int count, const std::array<double, 256> &advance) const;

    void reload(); // everything read again
    // True while the model tells of a reset that brought other columns (setColumns); a reset for
    // new rows leaves the columns and their captions as they were.
    bool columnsReset() const { return m_columnsReset; }
    // Moves the cursor (not quietly) to model row `row`, posting a row being edited first.
    // DbError goes to the caller.
    void gotoRow(int row);

  signals:
    void writeFailed(const QString &message);

  private:
    struct Row {
        QStringList shown;
        QStringList raw;
        std::vector<CellColors> colors;
    };
    Row readRow(db::Table &source) const;
    QString storedText(int row, size_t column) const; // a column's stored text, read now
    db::Table *reader() const;
    const Row *row(int r) const;
    void scrolled();
    void stateChanged();
    void fieldChanged();

    QPointer<db::Table> m_table;
    mutable std::unique_ptr<db::Table> m_reader;
    std::vector<GridColumn> m_columns;
    void collectMarks();
    // The texts of the rows read so far (those shown): dropped whole at each new set of rows.
    mutable std::unordered_map<int, Row> m_cache;
    // The rows in view, in order: the cursor's own list, shared with whoever else reads the view.
    std::shared_ptr<const std::vector<db::Bookmark>> m_marks;
    size_t marks() const { return m_marks ? m_marks->size() : 0; }
    QHash<db::Bookmark, int> m_rowOf;
    int m_rows = 0;
    db::Table::State m_state = db::Table::State::Inactive;
    QString m_order; // the tag the rows were collected in
    // The rows widestTexts chose by column, with what they were chosen on.
    struct Widest {
        std::shared_ptr<const std::vector<db::Bookmark>> marks;
        std::pair<uint64_t, uint64_t> stamp;
        std::array<double, 256> advance{};
        int count = 0;
        std::vector<std::vector<int>> rows;
        std::vector<bool> sized; // a stored column (or one sized by one)
    };
    mutable std::optional<Widest> m_widest;
    bool m_readOnly = false;
    bool m_columnsReset = false;
};

} // namespace plat
