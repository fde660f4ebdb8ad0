/*
 * Presents the rows a db::Table has in view as a Qt table model. A list of bookmarks gives each
 * row its number; texts and colours are read when first asked for and kept in m_cache, by
 * preference through a second read-only cursor so that the table itself does not move. The table's
 * signals come in through scrolled(), stateChanged() and fieldChanged(), which refresh as little
 * as they can and otherwise call reload(). Edits go the other way: setData() writes into the
 * table's current row, and gotoRow() posts that row before leaving it.
 */
#include "CursorModel.h"

#include <QBrush>
#include <QFont>

#include <algorithm>

#include "ColumnWidths.h"
#include "FieldLink.h"
#include "QuietCursor.h"
#include "TypedNumber.h"

namespace plat {

using State = db::Table::State;

CursorModel::CursorModel(QObject *parent) : QAbstractTableModel(parent) {}

CursorModel::~CursorModel() = default;

// A second, read-only cursor on the same table, opened at first use and kept while it stays active
// and the table's name is the same. Null when the table is closed or the open fails, so callers
// need another way to the rows; a failed open is tried again at the next call.
db::Table *CursorModel::reader() const
{
    if (!m_table || !m_table->active() || !m_table->database())
        return nullptr;
    if (m_reader && m_reader->active() && m_reader->tableName() == m_table->tableName())
        return m_reader.get();
    try {
        auto r = std::make_unique<db::Table>(m_table->database(), m_table->tableName());
        r->setReadOnly(true);
        r->open();
        m_reader = std::move(r);
    } catch (const db::DbError &) {
        m_reader.reset(); // an exclusive table: rows are read by moving the cursor quietly
    }
    return m_reader.get();
}

void CursorModel::setTable(db::Table *table)
{
    m_reader.reset();
    if (m_table)
        disconnect(m_table, nullptr, this, nullptr);
    m_table = table;
    if (m_table) {
        connect(m_table, &db::Table::afterScroll, this, &CursorModel::scrolled);
        connect(m_table, &db::Table::stateChanged, this, &CursorModel::stateChanged);
        connect(m_table, &db::Table::fieldChanged, this, &CursorModel::fieldChanged);
    }
    reload();
}

void CursorModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    m_cache.clear();
    m_widest.reset();
    // Raised around endResetModel() so that whoever handles the reset can tell new columns from
    // new rows.
    m_columnsReset = true;
    endResetModel();
    m_columnsReset = false;
}

// Takes the rows in view and the inverse map m_rowOf, from bookmark to row number. Outside Browse
// both end up empty, which is why reload() does not call this during an edit or insert: the list
// taken before must stay in use until the row is posted or cancelled.
void CursorModel::collectMarks()
{
    m_marks.reset();
    m_rowOf.clear();
    if (!m_table || !m_table->active() || m_table->state() != State::Browse)
        return;
    try {
        m_marks = m_table->rowsInView();
    } catch (const db::DbError &) {
        return;
    }
    m_rowOf.reserve(qsizetype(m_marks->size()));
    for (size_t i = 0; i < m_marks->size(); ++i)
        m_rowOf.insert((*m_marks)[i], int(i));
}

void CursorModel::reload()
{
    beginResetModel();
    m_state = m_table ? m_table->state() : State::Inactive;
    m_order = m_table ? m_table->indexName() : QString();
    if (m_state == State::Inactive)
        m_reader.reset(); // the table may be packed or rebuilt now: hold no cursor on it
    if (m_state == State::Browse || m_state == State::Inactive)
        collectMarks();
    // The row being inserted has no bookmark yet and is counted apart: with 5 rows in view the
    // model has 6, and the new one is row 5.
    m_rows = int(marks()) + (m_state == State::Insert ? 1 : 0);
    m_cache.clear();
    endResetModel();
}

void CursorModel::gotoRow(int row)
{
    if (!m_table || !m_table->active() || row == currentRow() || row < 0 || row >= int(marks()))
        return;
    // Copied before the post, because post() can lead to reload() through the table's signals, and
    // that replaces m_marks.
    const db::Bookmark target = (*m_marks)[size_t(row)];
    if (m_table->state() == State::Edit || m_table->state() == State::Insert) {
        // The row left is stored as a save of its own.
        db::SaveScope salva(*m_table->database(), QStringLiteral("riga modificata nell'elenco"));
        m_table->post();
        salva.commit();
    }
    m_table->gotoBookmark(target);
}

// The row the table's cursor stands on: the last one during an insert, otherwise looked up by
// bookmark. It is -1 when the table is closed or its row is not in the list.
int CursorModel::currentRow() const
{
    if (!m_table || !m_table->active())
        return -1;
    if (m_table->state() == State::Insert)
        return m_rows - 1;
    return m_rowOf.value(m_table->bookmark(), -1);
}

void CursorModel::scrolled()
{
    if (!m_table || !m_table->active() || m_table->state() != m_state || m_state != State::Browse) {
        reload();
        return;
    }
    // The same view when the cursor's rows in view are the ones shown; otherwise a new range,
    // filter or order came in, or rows came or went.
    std::shared_ptr<const std::vector<db::Bookmark>> rows;
    try {
        rows = m_table->rowsInView();
    } catch (const db::DbError &) {
    }
    // A failed read leaves `rows` null and ends in a reload. The pointers are compared before the
    // contents, so a cursor that only moved costs no walk over the list.
    if (!rows || !m_marks || m_table->indexName() != m_order || (rows != m_marks && *rows != *m_marks)) {
        reload();
        return;
    }
    // The cursor only moved: the same list of the same rows, nothing to read again. A new list of
    // the same rows means a row changed (another cursor may have posted): the texts are read again.
    if (rows == m_marks)
        return;
    // m_rowOf needs no rebuilding: the bookmarks are equal and in the same order, and only the
    // cached texts may be out of date.
    m_marks = std::move(rows);
    m_cache.clear();
    if (m_rows > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}

void CursorModel::stateChanged()
{
    const State s = m_table ? m_table->state() : State::Inactive;
    const State before = m_state;
    // Starting an edit or an insert leaves the other rows as they were, so one row is refreshed,
    // or one added at the end, without a reset. Any other change of state reloads, since a post or
    // a cancel can change which rows are in view and their order.
    if (before == State::Browse && s == State::Edit) {
        m_state = s;
        fieldChanged();
    } else if (before == State::Browse && s == State::Insert) {
        m_state = s;
        beginInsertRows({}, m_rows, m_rows);
        ++m_rows;
        endInsertRows();
    } else if (s != before) {
        reload();
    }
}

void CursorModel::fieldChanged()
{
    const int r = currentRow();
    if (r < 0 || r >= m_rows)
        return;
    // Only this row leaves the cache. The next request reads it from m_table again, with the
    // values not posted yet.
    m_cache.erase(r);
    emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}

// Reads every column of the row `source` stands on. Each cell has its own try, so a field that
// cannot be read gives an empty text and the other cells are still filled; the three lists keep
// one entry per column, as data() indexes them by column.
CursorModel::Row CursorModel::readRow(db::Table &source) const
{
    Row row;
    row.raw.reserve(qsizetype(m_columns.size()));
    row.shown.reserve(qsizetype(m_columns.size()));
    row.colors.reserve(m_columns.size());
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const GridColumn &col = m_columns[c];
        QString raw, shown;
        try {
            // A column shown through its own text keeps its stored text unread until an editor
            // asks for it (a number read twice otherwise, at every new set of rows).
            if (!col.field.isEmpty() && !col.text)
                raw = source.fieldByName(col.field).asString();
            shown = col.text ? col.text(source) : raw;
        } catch (const db::DbError &) {
        }
        row.raw << raw;
        row.shown << shown;
        CellColors colors;
        colors.background = col.color;
        if (cellColors) {
            try {
                cellColors(source, int(c), colors);
            } catch (const db::DbError &) {
            }
        }
        row.colors.push_back(colors);
    }
    return row;
}

// The texts and colours of one row, from the cache or read now; null when the row is out of range
// or cannot be read at this moment. The pointer looks into m_cache, so use it before anything
// drops that entry.
const CursorModel::Row *CursorModel::row(int r) const
{
    if (!m_table || !m_table->active() || r < 0 || r >= m_rows)
        return nullptr;
    if (const auto known = m_cache.find(r); known != m_cache.end())
        return &known->second;
    // Filled only by a read that got through: a row that failed is not cached and is tried again
    // at the next request.
    std::optional<Row> slot;
    const auto kept = [&]() -> const Row * {
        return slot ? &m_cache.emplace(r, std::move(*slot)).first->second : nullptr;
    };
    const int current = currentRow();
    // The cursor's own row is read from m_table, since the second cursor would give the stored
    // values and not those being typed.
    if (r == current) {
        slot = readRow(*m_table);
        return kept();
    }
    if (r >= int(marks()))
        return nullptr;
    if (db::Table *rd = reader()) {
        try {
            rd->gotoBookmark((*m_marks)[size_t(r)]);
            slot = readRow(*rd);
        } catch (const db::DbError &) {
        }
        return kept();
    }
    // No second cursor: move this one quietly, which can be done only while no row is edited.
    if (m_table->state() != State::Browse)
        return nullptr;
    const QuietCursor quiet(m_table.data());
    try {
        m_table->gotoBookmark((*m_marks)[size_t(r)]);
        slot = readRow(*m_table);
    } catch (const db::DbError &) {
    }
    return kept();
}

// The stored text of a cell whose column is shown through its own text. It looks for the row in
// the same order as row(), the cursor's row first, but keeps nothing, as it is wanted only when an
// editor opens.
QString CursorModel::storedText(int r, size_t c) const
{
    const QString &campo = m_columns[c].field;
    try {
        if (r == currentRow())
            return m_table->fieldByName(campo).asString();
        if (r < 0 || r >= int(marks()))
            return {};
        if (db::Table *rd = reader()) {
            rd->gotoBookmark((*m_marks)[size_t(r)]);
            return rd->fieldByName(campo).asString();
        }
        if (m_table->state() != State::Browse)
            return {};
        const QuietCursor quiet(m_table.data());
        m_table->gotoBookmark((*m_marks)[size_t(r)]);
        return m_table->fieldByName(campo).asString();
    } catch (const db::DbError &) {
        return {};
    }
}

// For each sized column, the shown texts of the `count` rows that weigh most, plus the row being
// edited. The weight is the sum of the advances of the field's stored bytes, so no text is laid
// out here: with W at 9 and i at 3, "WW" weighs 18 and comes before "iiii" at 12. Without a second
// cursor every list is empty.
std::vector<QStringList> CursorModel::widestTexts(int count, const std::array<double, 256> &advance) const
{
    std::vector<QStringList> out(m_columns.size());
    db::Table *rd = reader();
    if (!rd || count <= 0)
        return out;
    // The rows chosen last stand while the list holds the same rows with the same bytes.
    const std::pair<uint64_t, uint64_t> stamp = rd->rowsStamp();
    // m_widest keeps row positions, not texts, so a match saves the walk over all the rows while
    // the texts below still come from row(). Other advances or another count change the choice and
    // force a new walk.
    const bool same = m_widest && m_widest->stamp == stamp && m_widest->count == count &&
                      m_widest->advance == advance &&
                      (m_widest->marks == m_marks || (m_widest->marks && m_marks && *m_widest->marks == *m_marks));
    if (!same) {
        Widest w{m_marks, stamp, advance, count, std::vector<std::vector<int>>(m_columns.size()),
                 std::vector<bool>(m_columns.size(), false)};
        // Each stored column's weight on every row, from the row's bytes.
        std::vector<int> fields(m_columns.size(), -1);
        // Holds only the columns to be weighed, and fields[c] is the place of column c in it, or
        // -1. With three stored columns of which the second has width 0, fields is 0, -1, 1.
        std::vector<db::Field> cols;
        try {
            for (size_t c = 0; c < m_columns.size(); ++c) {
                const QString &campo =
                    m_columns[c].field.isEmpty() ? m_columns[c].sizedBy : m_columns[c].field;
                if (!campo.isEmpty() && m_columns[c].width > 0) {
                    fields[c] = int(cols.size());
                    cols.push_back(rd->fieldByName(campo));
                }
            }
        } catch (const db::DbError &) {
            return out;
        }
        const size_t n = marks();
        std::vector<std::vector<std::pair<double, int>>> pesi(cols.size());
        for (auto &p : pesi)
            p.reserve(n);
        for (size_t i = 0; i < (cols.empty() ? 0 : n); ++i) {
            try {
                rd->gotoBookmark((*m_marks)[i]);
            } catch (const db::DbError &) {
                continue; // a row gone since: the next new set of rows leaves it out
            }
            const db::CurrentRow riga = rd->row();
            for (size_t k = 0; k < cols.size(); ++k) {
                double peso = 0;
                // Where char is signed, a byte above 127 would be a negative index without the
                // cast.
                for (const char b : riga.bytes(cols[k]))
                    peso += advance[uchar(b)];
                pesi[k].emplace_back(peso, int(i));
            }
        }
        for (size_t c = 0; c < m_columns.size(); ++c) {
            if (fields[c] < 0)
                continue;
            w.sized[c] = true;
            w.rows[c] = PiuPesanti(pesi[size_t(fields[c])], count);
        }
        m_widest = std::move(w);
    }
    const int current = currentRow();
    const bool aperta = m_table->state() == State::Edit || m_table->state() == State::Insert;
    for (size_t c = 0; c < m_columns.size() && c < m_widest->rows.size(); ++c) {
        if (!m_widest->sized[c])
            continue;
        for (const int i : m_widest->rows[c])
            if (const Row *r = row(i))
                out[c] << r->shown.at(int(c));
        // The weights come from stored bytes, which say nothing of what is being typed, so the
        // open row is added whatever its weight. It can then appear twice.
        if (aperta)
            if (const Row *r = row(current))
                out[c] << r->shown.at(int(c));
    }
    return out;
}

int CursorModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CursorModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CursorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= int(m_columns.size()))
        return {};
    const size_t c = size_t(index.column());
    // Answered before row() is called, so asking for the alignment never reads the table.
    if (role == Qt::TextAlignmentRole)
        return int(m_columns[c].align);
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::BackgroundRole &&
        role != Qt::ForegroundRole)
        return {};
    const Row *r = row(index.row());
    // A row that cannot be read now still gets its column's own background; the other roles stay
    // empty.
    if (!r)
        return role == Qt::BackgroundRole && m_columns[c].color.isValid() ? QVariant(m_columns[c].color)
                                                                          : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return r->shown.at(int(c));
    case Qt::EditRole:
        // readRow() leaves `raw` empty for a column with its own text, so the stored text is
        // fetched here.
        return m_columns[c].text && !m_columns[c].field.isEmpty() ? storedText(index.row(), c) : r->raw.at(int(c));
    case Qt::BackgroundRole:
        return r->colors[c].background.isValid() ? QVariant(r->colors[c].background) : QVariant();
    case Qt::ForegroundRole:
        return r->colors[c].foreground.isValid() ? QVariant(r->colors[c].foreground) : QVariant();
    }
    return {};
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= int(m_columns.size()))
        return {};
    const GridColumn &col = m_columns[size_t(section)];
    if (role == Qt::DisplayRole)
        return col.caption;
    if (role == Qt::ForegroundRole && col.titleColor.isValid())
        return col.titleColor;
    if (role == Qt::BackgroundRole && col.titleBackground.isValid())
        return QBrush(col.titleBackground);
    if (role == Qt::FontRole && col.titleBold) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

Qt::ItemFlags CursorModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() < int(m_columns.size())) {
        const GridColumn &col = m_columns[size_t(index.column())];
        // A column without a field has nowhere to store a value. setData() checks this same flag,
        // so a change to the rule applies to both the editor and the write.
        if (!m_readOnly && !col.readOnly && !col.field.isEmpty())
            f |= Qt::ItemIsEditable;
    }
    return f;
}

// The width of the character field behind a column; 0 for other types, for a column without a
// field and when the field cannot be looked up.
int CursorModel::textLength(int column) const
{
    if (!m_table || !m_table->active() || column < 0 || column >= int(m_columns.size()) ||
        m_columns[size_t(column)].field.isEmpty())
        return 0;
    try {
        const db::Field f = m_table->fieldByName(m_columns[size_t(column)].field);
        return f.type() == db::FieldType::Character ? f.def().width : 0;
    } catch (const db::DbError &) {
        return 0;
    }
}

// Writes a typed value into the table's field and leaves the row open: nothing here posts it.
// False means the value was refused, with the reason sent through writeFailed, except for the
// checks before the try, which refuse silently. The view is refreshed through fieldChanged(), not
// from here.
bool CursorModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !m_table || !m_table->active() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const GridColumn &col = m_columns[size_t(index.column())];
    if (!FieldLink::acceptText(value.toString()))
        return false;
    try {
        if (index.row() != currentRow())
            gotoRow(index.row()); // leaving a row being edited posts it, as moving a cursor did
        if (m_table->state() == State::Browse) {
            if (m_table->isEmpty())
                m_table->append();
            else
                m_table->edit();
        }
        db::Field f = m_table->fieldByName(col.field);
        const QString text = value.toString();
        const bool numero = f.type() == db::FieldType::Numeric || f.type() == db::FieldType::Float;
        // A blank entry empties a number or a date before any parsing, so it is not reported as a
        // bad number. In character and memo fields blanks are text and are stored as typed.
        if (text.trimmed().isEmpty() && f.type() != db::FieldType::Character &&
            f.type() != db::FieldType::Memo) {
            f.clear();
        } else if (numero) {
            bool ok = false;
            const double v = readTypedNumber(text, &ok);
            if (!ok) {
                emit writeFailed(notANumberMessage(text));
                return false;
            }
            // What the figure means first (a VAT rate, a discount), then what the column holds.
            if (col.refuse) {
                // The column's rule gets the row counted from 1, while the model counts from 0.
                if (const QString why = col.refuse(*m_table, index.row() + 1, v); !why.isEmpty()) {
                    emit writeFailed(why);
                    return false;
                }
            }
            if (!numberFits(v, f.def().width, f.def().decimals)) {
                emit writeFailed(
                    tooLargeMessage(text, col.caption.isEmpty() ? col.field : col.caption, f.def().width));
                return false;
            }
            f.setFloat(v);
        } else {
            f.setString(text);
        }
    } catch (const db::DbError &e) {
        emit writeFailed(e.message());
        return false;
    }
    return true;
}

} // namespace plat
