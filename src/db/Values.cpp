/*
 * Turns program values into the forms that filters and index keys compare with what is on disk:
 * numbers, logicals, code-page text and yyyymmdd dates. Each conversion looks at the type held by
 * the QVariant first and falls back to reading its text. The functions keep no state between
 * calls; the one shared datum is a constant case table, which compareBytes uses when asked to
 * ignore case.
 */
#include "Values.h"
#include "Dbf.h"
#include "NumberText.h"

#include <QDate>
#include <QLocale>

#include <array>
#include <cmath>

namespace db::values {

namespace {

// Built at compile time. Each byte starts as itself and only lower-case letters are then
// redirected to their capitals, so digits, signs and capitals fold to themselves.
constexpr std::array<unsigned char, 256> makeFold()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = static_cast<unsigned char>(i);
    for (int c = 'a'; c <= 'z'; ++c)
        t[size_t(c)] = static_cast<unsigned char>(c - 32);
    // Accented capitals lie 32 below, so 0xE0 (à) becomes 0xC0 (À). 0xF7 is the division sign, not
    // a letter, and 0xFF is left out because 32 below it is ß.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7)
            t[size_t(c)] = static_cast<unsigned char>(c - 32);
    // These pairs lie outside the regular block and do not follow the distance of 32.
    t[0x9A] = 0x8A; // š
    t[0x9C] = 0x8C; // œ
    t[0x9E] = 0x8E; // ž
    t[0xFF] = 0x9F; // ÿ
    return t;
}
constexpr std::array<unsigned char, 256> kFold = makeFold();

} // namespace

int compareBytes(const char *a, int alen, const char *b, int blen, bool fold)
{
    const int n = alen < blen ? alen : blen;
    for (int i = 0; i < n; ++i) {
        // Plain char may be signed; without the cast, accented bytes would be negative and sort
        // before ASCII.
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (fold) {
            x = kFold[x];
            y = kFold[y];
        }
        if (x != y)
            return x < y ? -1 : 1;
    }
    return alen < blen ? -1 : alen > blen ? 1 : 0;
}

bool isNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

double toNumber(const QVariant &v, bool *ok)
{
    *ok = true;
    // Null counts as a valid zero, so `ok` stays true.
    if (v.isNull() || !v.isValid())
        return 0;
    if (isNumeric(v)) {
        // NaN compares equal to nothing and infinity fits no column: neither is a value.
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            *ok = false;
            return 0;
        }
        return d;
    }
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    const QString s = v.toString().trimmed();
    if (s.isEmpty())
        return 0;
    QLocale loc;
    // With grouping allowed, an Italian locale would read "1.234" as 1234. Refused here, it falls
    // through to the second reading, which takes the dot as the decimal sign.
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    bool good = false;
    double d = loc.toDouble(s, &good);
    if (good && std::isfinite(d))
        return d;
    const QByteArray c = s.toLatin1();
    if (numtext::tryParse(c.constData(), int(c.size()), d))
        return d;
    *ok = false;
    return 0;
}

bool toLogical(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    if (isNumeric(v))
        return v.toDouble() != 0;
    // Upper-casing lets "si" or "vero" match too; text outside the list, empty included, is false.
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("S") ||
           s == QLatin1String("TRUE") || s == QLatin1String("1") || s == QLatin1String("SI") ||
           s == QLatin1String("VERO");
}

bool storable(const QVariant &v)
{
    if (isNumeric(v) || v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::QDate ||
        v.typeId() == QMetaType::QDateTime || v.isNull())
        return true;
    return outsideCodepage(v.toString()).isEmpty();
}

QByteArray textKey(const QVariant &v)
{
    QByteArray b;
    if (isNumeric(v))
        b = numtext::shortest(v.toDouble(), QLatin1Char('.')).toLatin1();
    else if (v.typeId() == QMetaType::QDate)
        b = v.toDate().toString(QStringLiteral("dd/MM/yyyy")).toLatin1();
    else
        b = toCodepage(v.toString());
    // Cells padded with blanks or zero bytes must give the same key as the bare text: "AB  "
    // becomes "AB". Leading blanks stay, as they count in the comparison.
    while (!b.isEmpty() && (b.back() == ' ' || b.back() == '\0'))
        b.chop(1);
    return b;
}

QByteArray dateKey(const QVariant &v)
{
    QDate d;
    if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        d = v.toDate();
    } else {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return {};
        // The formats are tried in turn until one gives a real date: "31/12/2024" gives
        // "20241231".
        d = QDate::fromString(s, QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            d = QDate::fromString(s, QStringLiteral("yyyyMMdd"));
        if (!d.isValid())
            d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid())
            return s.toLatin1(); // compared as it is
    }
    if (!d.isValid())
        return {};
    // With the year first, the byte order of the keys is also the order of the dates.
    return d.toString(QStringLiteral("yyyyMMdd")).toLatin1();
}

} // namespace db::values
