/*
 * Turns the sale's numbers and texts into the bytes that the drivers join into records. The number
 * functions share roundWhole(), except numberText(), which keeps up to nine decimals.
 */
#include "sales/register/CassaText.h"

#include "db/Dbf.h"

#include <cmath>

namespace cassa {

// Works on the absolute value and puts the sign back, so -2.5 gives -3; infinite and NaN values
// give 0.
double roundWhole(double value)
{
    if (!std::isfinite(value))
        return 0;
    // A product such as 2.675 * 100 lands a hair below its half; it still rounds up.
    const double a = std::floor(std::fabs(value) + 0.5 + 1e-9);
    return value < 0 ? -a : a;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    QString t = QString::number(value, 'f', 9);
    // The decimal point stops the loop: 10.000000000 shrinks to "10." and then "10", never to "1".
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString amountText(double value)
{
    const double cents = roundWhole(value * 100);
    QString t = QString::number(cents / 100, 'f', 2);
    // -0.001 rounds to zero cents but would still print as "-0.00".
    if (t.startsWith(QLatin1Char('-')) && cents == 0)
        t.remove(0, 1);
    return t.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString wholeText(double value)
{
    const double r = roundWhole(value);
    return QString::number(r == 0 ? 0.0 : r, 'f', 0);
}

// Text already as long as the width is returned whole, not cut.
QString zeroPadded(double value, int width)
{
    const QString t = wholeText(value);
    return t.size() >= width ? t : QString(width - t.size(), QLatin1Char('0')) + t;
}

QString dept2(const QString &department)
{
    bool ok = false;
    const int n = department.trimmed().toInt(&ok);
    if (!ok)
        return QStringLiteral("01");
    const QString t = QString::number(n);
    return t.size() == 1 ? QLatin1Char('0') + t : t;
}

QByteArray field(const QString &text, int width, bool pad, const QByteArray &delimiters, bool sevenBit)
{
    // Encoded first, so the width counts bytes of the record; each unwanted byte becomes one
    // blank, which leaves the length unchanged.
    QByteArray out = db::toCodepage(text);
    for (char &c : out) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || delimiters.contains(c) || (sevenBit && b >= 0x80))
            c = ' ';
    }
    if (width >= 0 && out.size() > width)
        out.truncate(width);
    if (pad && width >= 0 && out.size() < width)
        out.append(QByteArray(width - out.size(), ' '));
    return out;
}

QByteArray ascii(const QString &text)
{
    return text.toLatin1();
}

} // namespace cassa
