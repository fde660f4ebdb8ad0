// Field: reading and writing one column of a cursor's row.
#include "Table.h"
#include "NumberText.h"
#include "TableImpl.h"
#include "Values.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace db {

// Checks before each use that the field belongs to a table and that the table has its columns
// loaded, and throws DbError otherwise, so callers need no test of their own. The reference points
// into the table's column list and is not a copy. The index itself is not checked.
const FieldDef &Field::def() const
{
    if (!m_table || !m_table->d->defs)
        throw DbError(QStringLiteral("Campo di una tabella non aperta"));
    return m_table->d->columns()[size_t(m_index)];
}

// Text of a Character cell without its trailing blanks, built so that scanning many rows allocates
// little. One-character values come from a static table, a value equal to the last one read from
// that column comes from the cache, and the rest is decoded into the cache entry. `record` may be
// any row laid out with this table's columns.
QString Table::Impl::text(int index, const char *record) const
{
    const FieldDef &f = columns()[size_t(index)];
    const char *p = record + f.offset;
    int end = f.width;
    // Padding may be spaces or zero bytes; leading spaces are kept. A blank cell ends with `end`
    // at 0 and goes through the cache as an empty string.
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    // The unsigned subtraction tests two ranges at once: 0x41 - 0x80 wraps to a huge number and
    // passes, 0xE0 gives 0x60 and passes, while 0x85 gives 5 and fails. The bytes 0x80 to 0x9F
    // that fail need the code page.
    if (end == 1 && static_cast<unsigned char>(p[0]) - 0x80u >= 0x20u) {
        // One Latin-1 character (a kind, a flag): shared static text, nothing to count or free.
        // Each character is followed by a 0, as if the string had been allocated.
        static const std::array<char16_t, 512> kOne = [] {
            std::array<char16_t, 512> a{};
            // Characters sit at the even places and the zeros at the odd ones: 'A' (65) is at 130
            // and its terminator at 131.
            for (size_t i = 0; i < 256; ++i)
                a[2 * i] = char16_t(i);
            return a;
        }();
        // fromRawData keeps the pointer without copying, which holds here because kOne is static
        // and never changes after it is built.
        return QString::fromRawData(
            reinterpret_cast<const QChar *>(&kOne[2 * size_t(static_cast<unsigned char>(p[0]))]), 1);
    }
    if (size_t(index) >= texts.size())
        texts.resize(columns().size());
    TextCache &c = texts[size_t(index)];
    // The null test keeps an entry not yet filled from passing for a blank cell, whose length 0
    // would equal that of its empty key. The key is the trimmed bytes, so moving to a row with the
    // same value costs one comparison and no decoding.
    if (!c.value.isNull() && c.bytes.size() == end && std::memcmp(c.bytes.constData(), p, size_t(end)) == 0)
        return c.value;
    c.bytes.resize(end);
    std::memcpy(c.bytes.data(), p, size_t(end));
    bool latin1 = true;
    for (int i = 0; i < end && latin1; ++i)
        latin1 = static_cast<unsigned char>(p[i]) - 0x80u >= 0x20u;
    if (latin1) {
        // Below 0x80 and from 0xA0 on the code page is Latin-1: one byte, one character. The string
        // is rewritten in place when no caller holds it any more (Qt copies it first otherwise).
        c.value.resize(end);
        char16_t *out = reinterpret_cast<char16_t *>(c.value.data());
        for (int i = 0; i < end; ++i)
            out[i] = static_cast<unsigned char>(p[i]);
    } else {
        c.value = fromCodepage(p, end);
    }
    return c.value;
}

CurrentRow Table::row() const
{
    if (!active() || !d->defs)
        notOpen(d->tableName);
    // The row's own checks, once: the file's columns and the row's bytes as the table holds them now.
    return CurrentRow(d->row(), d->columns().data(), this);
}

// A Character column is read from the bytes taken when Table::row() was called; other types go
// back to the field, which asks the table for its row again. Just the index of `column` is used to
// find its definition here, so the column must be of the same table.
QString CurrentRow::text(const Field &column) const
{
    if (m_defs[column.index()].type == FieldType::Character)
        return m_table->d->text(column.index(), m_bytes);
    return column.asString();
}

// A memo changed but not yet saved is looked up first: the setters leave the row's block number as
// it was, so the row alone would still answer for the old memo.
bool Field::isNull() const
{
    const FieldDef &f = def();
    if (f.isBlob() && m_table->d->pendingBlobs.count(m_index))
        return m_table->d->pendingBlobs.at(m_index).isEmpty();
    return cell::isBlank(m_table->d->row(), f);
}

// Blank numbers, logicals and dates give an empty string, which keeps a blank number apart from a
// zero. Numbers take the decimal separator of the default locale, so this text is for showing:
// putNumber stores text with a point instead.
QString Field::asString() const
{
    if (!m_table || !m_table->d->defs)
        def(); // says the table is not open
    const FieldDef &f = m_table->d->columns()[size_t(m_index)];
    const char *row = m_table->d->row();
    switch (f.type) {
    case FieldType::Character:
        return m_table->d->text(m_index, row);
    case FieldType::Numeric:
    case FieldType::Float:
        if (cell::isBlank(row, f))
            return {};
        return numtext::shortest(cell::number(row, f), QLocale().decimalPoint().at(0));
    case FieldType::Logical:
        if (cell::isBlank(row, f))
            return {};
        return cell::logical(row, f) ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date: {
        const QDate day = cell::date(row, f);
        return day.isValid() ? day.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    }
    case FieldType::Memo:
    case FieldType::Binary: {
        // asBytes sends columns that are not blobs back to asString, so isBlob must hold for both
        // of these types; otherwise the two would call each other without end.
        const QByteArray b = asBytes();
        return fromCodepage(b.constData(), int(b.size()));
    }
    }
    return {};
}

double Field::asFloat() const
{
    if (!m_table || !m_table->d->defs)
        def(); // says the table is not open
    // A number column, the usual case, read straight from the row.
    const Table::Impl &d = *m_table->d;
    const FieldDef &f = d.columns()[size_t(m_index)];
    if (f.isNumber())
        return numtext::parseCell(d.row(), f.offset, f.width);
    return floatOf(d.row());
}

// Reads a value from another row without moving the cursor. It takes the row from the file's
// records and not from the buffer the setters write to.
double Field::asFloatAt(Bookmark row) const
{
    def(); // a field of a table not open says so
    const Table::Impl &d = *m_table->d;
    // The order matters: the range is checked before isDeleted is asked, and before the bookmark
    // is narrowed to 32 bits.
    if (row < 0 || row >= qint64(d.file().recordCount()) || d.file().isDeleted(uint32_t(row)))
        throw DbError(QStringLiteral("Tabella %1: la riga cercata non esiste più").arg(d.st->name()));
    return floatOf(d.file().record(uint32_t(row)));
}

// Shared by asFloat and asFloatAt, so that it depends on the row passed in and not on the cursor.
// Dates and blobs throw instead of giving 0.
double Field::floatOf(const char *row) const
{
    const FieldDef &f = def();
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        return cell::number(row, f);
    case FieldType::Logical:
        return cell::logical(row, f) ? 1 : 0;
    // Three attempts, cheapest first: a direct parse of the bytes, then blank counted as 0, then
    // the conversion putString also uses for typed numbers. Text that none of them takes throws,
    // with the value and the column in the message.
    case FieldType::Character: {
        double fast = 0;
        if (numtext::tryParse(row + f.offset, f.width, fast))
            return fast;
        if (cell::isBlank(row, f))
            return 0;
        const QString s = cell::text(row, f).trimmed();
        bool ok = false;
        const double v = values::toNumber(s, &ok);
        if (!ok)
            throw DbError(QStringLiteral("Tabella %1: \"%2\" della colonna %3 non è un numero")
                              .arg(m_table->d->st->name(), s, f.name));
        return v;
    }
    default:
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non è numerica").arg(m_table->d->st->name(), f.name));
    }
}

// Rounds halves away from zero (2.5 gives 3, -2.5 gives -3), then holds the result to the limits
// of int: 3,000,000,000 gives 2,147,483,647. Converting a double out of range to int would be
// undefined behaviour.
int Field::asInteger() const
{
    const double v = std::round(asFloat());
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

bool Field::asBoolean() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    switch (f.type) {
    case FieldType::Logical:
        return cell::logical(row, f);
    case FieldType::Numeric:
    case FieldType::Float:
        return cell::number(row, f) != 0;
    default:
        return values::toLogical(cell::text(row, f));
    }
}

// Text is tried in the one form putDate writes, dd/MM/yyyy. Text that does not match, and columns
// of other types, give an invalid QDate and no exception.
QDate Field::asDate() const
{
    const FieldDef &f = def();
    const char *row = m_table->d->row();
    if (f.type == FieldType::Date)
        return cell::date(row, f);
    if (f.type == FieldType::Character)
        return QDate::fromString(cell::text(row, f).trimmed(), QStringLiteral("dd/MM/yyyy"));
    return {};
}

QByteArray Field::asBytes() const
{
    const FieldDef &f = def();
    if (!f.isBlob())
        return toCodepage(asString());
    const auto &pending = m_table->d->pendingBlobs;
    // A pending value is returned before the memo file is touched, and so without being noted as a
    // memo read.
    if (auto it = pending.find(m_index); it != pending.end())
        return it->second;
    if (Reader::current())
        m_table->d->noteMemoRead();
    return m_table->d->file().readBlob(cell::blockNumber(m_table->d->row(), f));
}

namespace {
// The gate of the setters: it throws unless the table is being edited or a row inserted. Each
// setter calls it before storing anything, so a refused change leaves both the buffer and the
// pending blobs as they were.
char *editRow(Table *t, const FieldDef &f, const QString &tableName)
{
    Table::State s = t->state();
    if (s != Table::State::Edit && s != Table::State::Insert)
        throw DbError(QStringLiteral("Tabella %1: la colonna %2 si cambia solo in modifica o inserimento")
                          .arg(tableName, f.name));
    return nullptr;
}

// Being noreturn, it can close the blob cases of putString without a break. Field::setString never
// gets there with a blob, since it puts those among the pending ones.
[[noreturn]] void notInRow(const FieldDef &f, const QString &table)
{
    throw DbError(
        QStringLiteral("Tabella %1: la colonna %2 non si scrive nei byte della riga").arg(table, f.name));
}
} // namespace

namespace cell {

// Writes into the row bytes it is given, whether or not they are a cursor's buffer; `table` serves
// the error messages. Empty text blanks a number, logical or date column, so it does not become 0
// or false. Text that cannot be converted throws before the cell is changed.
void putString(char *row, const FieldDef &f, const QString &v, const QString &table)
{
    switch (f.type) {
    case FieldType::Character:
        cell::setText(row, f, v);
        break;
    case FieldType::Numeric:
    case FieldType::Float: {
        if (v.trimmed().isEmpty()) {
            cell::setBlank(row, f);
            break;
        }
        bool ok = false;
        const double n = values::toNumber(v, &ok);
        if (!ok)
            throw DbError(QStringLiteral("Tabella %1: \"%2\" non è un numero valido per la colonna %3")
                              .arg(table, v, f.name));
        cell::setNumber(row, f, n, table);
        break;
    }
    case FieldType::Logical:
        if (v.trimmed().isEmpty())
            cell::setBlank(row, f);
        else
            cell::setLogical(row, f, values::toLogical(v));
        break;
    case FieldType::Date: {
        if (v.trimmed().isEmpty()) {
            cell::setBlank(row, f);
            break;
        }
        QDate day = QDate::fromString(v.trimmed(), QStringLiteral("dd/MM/yyyy"));
        // The second form takes days and months without a leading zero, still day first: 5/3/2024
        // is 5 March.
        if (!day.isValid())
            day = QDate::fromString(v.trimmed(), QStringLiteral("d/M/yyyy"));
        if (!day.isValid())
            throw DbError(QStringLiteral("Tabella %1: \"%2\" non è una data valida per la colonna %3")
                              .arg(table, v, f.name));
        cell::setDate(row, f, day);
        break;
    }
    case FieldType::Memo:
    case FieldType::Binary:
        notInRow(f, table);
    }
}

void putNumber(char *row, const FieldDef &f, double v, const QString &table)
{
    switch (f.type) {
    case FieldType::Numeric:
    case FieldType::Float:
        cell::setNumber(row, f, v, table);
        break;
    case FieldType::Logical:
        cell::setLogical(row, f, v != 0);
        break;
    case FieldType::Character:
        // Always a point, whatever the locale, so that the text stored in a table does not change
        // with the settings of the machine: 1.5 is stored as "1.5".
        cell::setText(row, f, numtext::shortest(v, QLatin1Char('.')));
        break;
    default:
        throw DbError(QStringLiteral("Tabella %1: la colonna %2 non accetta numeri").arg(table, f.name));
    }
}

// Number columns get 1 or 0, the same values floatOf gives for a logical; text columns get T or F,
// not the True or False of asString.
void putLogical(char *row, const FieldDef &f, bool v, const QString &table)
{
    switch (f.type) {
    case FieldType::Logical:
        cell::setLogical(row, f, v);
        break;
    case FieldType::Numeric:
    case FieldType::Float:
        cell::setNumber(row, f, v ? 1 : 0, table);
        break;
    case FieldType::Character:
        cell::setText(row, f, v ? QStringLiteral("T") : QStringLiteral("F"));
        break;
    default:
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non accetta valori logici").arg(table, f.name));
    }
}

void putDate(char *row, const FieldDef &f, const QDate &v, const QString &table)
{
    if (f.type == FieldType::Date)
        cell::setDate(row, f, v);
    else if (f.type == FieldType::Character)
        cell::setText(row, f, v.isValid() ? v.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    else
        throw DbError(QStringLiteral("Tabella %1: la colonna %2 non accetta date").arg(table, f.name));
}

} // namespace cell

// Blob text is turned into code page bytes and kept apart under the column's index; other types go
// into the edit buffer. The signal comes last, so nothing is announced when a check or a
// conversion throws. It is sent even if the value is the same as before.
void Field::setString(const QString &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    if (f.isBlob())
        d.pendingBlobs[m_index] = toCodepage(v);
    else
        cell::putString(d.buffer.data(), f, v, d.st->name());
    emit m_table->fieldChanged(m_index);
}

// Has no branch for blobs: a memo column reaches the default case of putNumber and throws.
// setBoolean and setDate work the same way through their own helpers.
void Field::setFloat(double v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    cell::putNumber(d.buffer.data(), f, v, d.st->name());
    emit m_table->fieldChanged(m_index);
}

void Field::setBoolean(bool v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    cell::putLogical(d.buffer.data(), f, v, d.st->name());
    emit m_table->fieldChanged(m_index);
}

void Field::setDate(const QDate &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    cell::putDate(d.buffer.data(), f, v, d.st->name());
    emit m_table->fieldChanged(m_index);
}

// A blob takes the bytes as they are, with no code page conversion; a Character column has them
// decoded as code page text first. Other types throw.
void Field::setBytes(const QByteArray &v)
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    if (f.isBlob())
        d.pendingBlobs[m_index] = v;
    else if (f.type == FieldType::Character)
        cell::setText(d.buffer.data(), f, fromCodepage(v.constData(), int(v.size())));
    else
        throw DbError(
            QStringLiteral("Tabella %1: la colonna %2 non accetta dati binari").arg(d.st->name(), f.name));
    emit m_table->fieldChanged(m_index);
}

void Field::clear()
{
    const FieldDef &f = def();
    Table::Impl &d = *m_table->d;
    editRow(m_table, f, d.st->name());
    // An empty pending entry is stored rather than the entry removed: without one, isNull and
    // asBytes would go back to the block number in the row and find the old memo.
    if (f.isBlob())
        d.pendingBlobs[m_index] = QByteArray();
    else
        cell::setBlank(d.buffer.data(), f);
    emit m_table->fieldChanged(m_index);
}

// Chooses the setter by the type of the variant, not of the column; the setter then converts to
// the column's type or throws. A null variant clears the column, and a QDateTime loses its time.
void Field::setValue(const QVariant &v)
{
    if (v.isNull() || !v.isValid()) {
        clear();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        setBoolean(v.toBool());
        return;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        setDate(v.toDate());
        return;
    case QMetaType::QByteArray:
        setBytes(v.toByteArray());
        return;
    default:
        break;
    }
    if (values::isNumeric(v))
        setFloat(v.toDouble());
    else
        setString(v.toString());
}

} // namespace db
