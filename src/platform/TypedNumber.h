#pragma once

// A number as a user types it into an entry: Italian form with the decimal comma and, if the
// user likes, the thousands dot ("1.234,50"); a plain decimal point ("3.5") is read too.

#include <QString>

namespace plat {

// The value of the text; *ok false (and 0) when it is no finite number. Empty text is no number.
double readTypedNumber(const QString &text, bool *ok);

// What the user is told when a text typed where a number belongs is no number.
QString notANumberMessage(const QString &text);

} // namespace plat
