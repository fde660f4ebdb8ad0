#pragma once

// The letters of the captions many screens share. The owner learns one key for "Salva", "Data" or
// "Cliente" and finds it on every screen where the caption stands; the other controls of a screen
// take letters from their own words around these.

#include <QChar>
#include <QString>

namespace plat {

// The letter of a shared caption (its text as shown, with or without its mark, a closing colon
// or a letter shown after it); a null character for any other text.
QChar LetteraComune(const QString &didascalia);

} // namespace plat
