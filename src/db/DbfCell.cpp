// Encoding and decoding of one cell inside a record buffer.
#include "DbfImpl.h"
#include "NumberText.h"

#include <charconv>
#include <cmath>

namespace db {

namespace cell {

// A zero byte counts as blank just like a space, here and in text and blockNumber.
bool isBlank(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    for (int i = 0; i < f.width; ++i)
        if (p[i] != ' ' && p[i] != '\0')
            return false;
    return true;
}

// Trailing blanks are padding for every kind; leading ones are kept only in Character cells, where
// they may belong to the value. A numeric cell "  12.5" gives "12.5", a Character cell " AB  "
// gives " AB".
QString text(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    int end = f.width;
    while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    int begin = 0;
    if (f.type != FieldType::Character)
        while (begin < end && p[begin] == ' ')
            ++begin;
    return fromCodepage(p + begin, end - begin);
}

double number(const char *record, const FieldDef &f)
{
    return numtext::parse(record + f.offset, f.width);
}

bool logical(const char *record, const FieldDef &f)
{
    const char c = record[f.offset];
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

QDate date(const char *record, const FieldDef &f)
{
    const char *p = record + f.offset;
    if (f.width < 8)
        return {};
    int v[8];
    // One byte that is not a digit gives a null date, so the blanks setDate writes for an invalid
    // date read back as null.
    for (int i = 0; i < 8; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return {};
        v[i] = p[i] - '0';
    }
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    return d.isValid() ? d : QDate();
}

uint32_t blockNumber(const char *record, const FieldDef &f)
{
    // Only blanks around plain digits point at a block: "-1" or stray text would otherwise read as
    // some other row's memo.
    const char *p = record + f.offset;
    int i = 0, end = f.width;
    while (i < end && (p[i] == ' ' || p[i] == '\0'))
        ++i;
    while (end > i && (p[end - 1] == ' ' || p[end - 1] == '\0'))
        --end;
    uint64_t v = 0;
    for (; i < end; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return 0;
        v = v * 10 + uint64_t(p[i] - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however wide the cell is:
        // "4294967296" gives 0. A blank cell skips the loop and gives 0 too, the value
        // setBlockNumber stores as blanks.
        if (v > 0xFFFFFFFFu)
            return 0;
    }
    return uint32_t(v);
}

void setBlank(char *record, const FieldDef &f)
{
    std::memset(record + f.offset, ' ', size_t(f.width));
}

void setText(char *record, const FieldDef &f, const QString &value)
{
    const QByteArray bytes = toCodepage(value);
    // The cut counts code page bytes: with a width of 5, "ROSSINI" is stored as "ROSSI".
    const int n = std::min<int>(int(bytes.size()), f.width);
    std::memcpy(record + f.offset, bytes.constData(), size_t(n));
    std::memset(record + f.offset + n, ' ', size_t(f.width - n));
}

void setNumber(char *record, const FieldDef &f, double value, const QString &table)
{
    if (!std::isfinite(value))
        throw DbError(QStringLiteral("Tabella %1: valore non numerico per la colonna %2").arg(table, f.name));
    char buf[numtext::kBufferSize];
    const int n = numtext::formatFixed(value, f.width, f.decimals, buf);
    // A value that does not fit throws before the record is touched, so the cell keeps its old
    // content.
    if (n < 0) {
        throw DbError(QStringLiteral("Tabella %1: il valore %2 non entra nella colonna %3 (%4,%5)")
                          .arg(table, numtext::shortest(value, QLatin1Char('.')), f.name)
                          .arg(f.width)
                          .arg(f.decimals));
    }
    // Numbers are right-aligned: 5 characters in a width of 8 leave three blanks and start at
    // offset + 3.
    std::memset(record + f.offset, ' ', size_t(f.width - n));
    std::memcpy(record + f.offset + f.width - n, buf, size_t(n));
}

void setLogical(char *record, const FieldDef &f, bool value)
{
    record[f.offset] = value ? 'T' : 'F';
}

void setDate(char *record, const FieldDef &f, const QDate &value)
{
    // The year limits keep the text at exactly the 8 bytes copied below: 7 March 2024 becomes
    // "20240307".
    if (!value.isValid() || value.year() < 1 || value.year() > 9999) {
        setBlank(record, f);
        return;
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", value.year(), value.month(), value.day());
    std::memcpy(record + f.offset, buf, 8);
}

void setBlockNumber(char *record, const FieldDef &f, uint32_t block)
{
    if (block == 0) {
        setBlank(record, f);
        return;
    }
    char buf[16];
    // The field width pads on the left: block 37 in a cell of 10 becomes eight blanks and "37".
    const int n = std::snprintf(buf, sizeof buf, "%*u", f.width, block);
    std::memcpy(record + f.offset, buf + (n - f.width), size_t(f.width));
}

} // namespace cell

} // namespace db
