#pragma once

#include "platform/CursorModel.h"

namespace plat {

// A column on a stored field, left aligned.
inline GridColumn ColonnaGriglia(const QString &campo, const QString &titolo, int larghezza)
{
    GridColumn c;
    c.field = campo;
    c.caption = titolo;
    c.width = larghezza;
    return c;
}

} // namespace plat
