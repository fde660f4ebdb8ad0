#pragma once

// Conversions shared by filters and index keys: values from the program to what is on disk.

#include <QByteArray>
#include <QVariant>

namespace db::values {

// Byte comparison of 8-bit text, shorter first on a common prefix; `fold` ignores letter case
// (Windows-1252 letters, accented ones included). Returns <0, 0, >0.
int compareBytes(const char *a, int alen, const char *b, int blen, bool fold);

bool isNumeric(const QVariant &v);
// Numbers, Booleans, and text read with the default locale (no group separators) or with '.'.
// Null and empty text read 0. `ok` false when the value is not a number, NaN and infinity
// (typed as "nan", "inf") included.
double toNumber(const QVariant &v, bool *ok);
bool toLogical(const QVariant &v);
// False for text holding a character the code page cannot hold: no cell can equal it.
bool storable(const QVariant &v);
// Code-page bytes of the text, trailing blanks cut; numbers as their shortest digits.
QByteArray textKey(const QVariant &v);
// "yyyymmdd" of a date, or of text "dd/mm/yyyy", "yyyymmdd" or ISO; empty when null.
QByteArray dateKey(const QVariant &v);

} // namespace db::values
