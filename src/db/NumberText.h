#pragma once

// Numbers as dBASE stores them: right-aligned text in fixed columns. Parsing works on the record
// bytes without allocating; formatting never gives an exponent.

#include <QChar>
#include <QString>

namespace db::numtext {

constexpr int kBufferSize = 720; // any double in fixed notation with up to 255 decimals

// Blank or unreadable text reads 0.
double parse(const char *text, int length);
// Like parse, but tells whether the text was a number (blank, "nan" and "inf" are not).
bool tryParse(const char *text, int length, double &value);

// `value` with `decimals` decimals (fewer when the column is too narrow for them), rounded half
// away from zero on its shortest decimal form. Returns the length written to `out`, or -1 when
// even the integer part does not fit in `width`.
int formatFixed(double value, int width, int decimals, char *out);

// Shortest text that reads back as `value`: plain digits for whole numbers, never an exponent.
QString shortest(double value, QChar decimalPoint);

} // namespace db::numtext
