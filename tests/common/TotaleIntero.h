#pragma once

// Whether a totals box shows its whole figure, as the screen draws it.

#include <QCoreApplication>
#include <QLineEdit>
#include <QPoint>

// True when nothing of the box's text is scrolled off its left edge: the layout has given the box
// its width, the box has been painted (which places its text), and the first point inside it lies
// before the first character.
inline bool TotaleIntero(QLineEdit *box)
{
    QCoreApplication::processEvents();
    box->grab();
    return box->cursorPositionAt(QPoint(box->contentsRect().left() + 1, box->height() / 2)) == 0;
}
