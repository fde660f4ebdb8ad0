#pragma once

// The texts and numbers of the cash-register records. Registers read Italian numbers, so the
// decimal separator is always ",", whatever the system's regional settings; records are bytes in
// the tables' single-byte code page.

#include <QByteArray>
#include <QString>

namespace cassa {

// Rounded to the nearest whole number, halves away from zero.
double roundWhole(double value);
// Shortest decimal text with "," ("2", "2,5", "12,5").
QString numberText(double value);
// Two decimals with ",", no padding ("7,00").
QString amountText(double value);
// Rounded, no decimals, no padding ("320").
QString wholeText(double value);
// Rounded, no decimals, right-aligned in `width` with zeros in place of the leading blanks
// ("0001500"; a minus sign stays where the formatting puts it).
QString zeroPadded(double value, int width);
// The department as two digits: "0" in front of one digit, "01" when the text is no number.
QString dept2(const QString &department);

// A text from the articles for a record field: control bytes, the bytes in `delimiters` and,
// on a 7-bit line, every byte from 0x80 become blanks; then it is cut to `width` bytes (no cut
// when width < 0) and, with `pad`, filled with blanks to `width`.
QByteArray field(const QString &text, int width, bool pad, const QByteArray &delimiters, bool sevenBit);

// Plain ASCII record text (codes, digits, separators) as bytes.
QByteArray ascii(const QString &text);

} // namespace cassa
