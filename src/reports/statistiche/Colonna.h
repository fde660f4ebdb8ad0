/*
 * Builds a grid column that is always read-only from the caller's field, caption and width. Unless
 * given, the alignment is left and vertically centred, the text function empty and both colours
 * invalid.
 */
#pragma once

// A read-only grid column of the statistics screens.

#include "platform/CursorModel.h"

inline plat::GridColumn colonna(const QString &campo, const QString &titolo, int larghezza,
                                Qt::Alignment allinea = Qt::AlignLeft | Qt::AlignVCenter,
                                std::function<QString(db::Table &)> testo = {},
                                const QColor &coloreTitolo = {}, const QColor &colore = {})
{
    plat::GridColumn g;
    g.field = campo;
    g.caption = titolo;
    g.width = larghezza;
    g.align = allinea;
    g.text = std::move(testo);
    g.readOnly = true;
    g.titleColor = coloreTitolo;
    g.color = colore;
    return g;
}
