#pragma once

// A number as a user types it into an entry: Italian form with the decimal comma and, if the
// user likes, the thousands dot ("1.234,50"); a plain decimal point ("3.5") is read too.

#include <QString>

namespace plat {

// The value of the text; *ok false (and 0) when it is no finite number. Empty text is no number.
double readTypedNumber(const QString &text, bool *ok);

// What the user is told when a text typed where a number belongs is no number.
QString notANumberMessage(const QString &text);

// Whether `value` fits a number column `width` characters wide with `decimals` decimals (with
// fewer decimals if need be, as the table stores it).
bool numberFits(double value, int width, int decimals);
// What the user is told when the number typed as `text` is too large for the column captioned
// `column`, `width` characters wide: the largest it holds, the previous value kept.
QString tooLargeMessage(const QString &text, const QString &column, int width);

} // namespace plat
