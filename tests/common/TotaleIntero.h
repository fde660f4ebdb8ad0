#pragma once

// Whether a totals box shows its whole figure, as the screen draws it.

#include <QCoreApplication>
#include <QLineEdit>
#include <QPoint>
#include <QStringList>

#include <initializer_list>
#include <string>

// True when the box's figure can be read whole: the box lies inside its window and under no other
// control of its form, and nothing of its text is scrolled off its left edge. The layout first
// gives the box its width, and the box is painted, which places its text.
inline bool TotaleIntero(QLineEdit *box)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    box->grab();
    if (box->mapTo(box->window(), QPoint(box->width(), 0)).x() > box->window()->width())
        return false;
    for (QObject *o : box->parentWidget()->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (w && w != box && w->isVisible() && w->geometry().intersects(box->geometry()))
            return false;
    }
    return box->cursorPositionAt(QPoint(box->contentsRect().left() + 1, box->height() / 2)) == 0;
}

// The boxes checked on a wide screen and on one of 800 x 600: `finestra` resized to each width,
// and `editor` with it when it is a form inside it. Empty when every box is whole; otherwise the
// boxes that are not, with the width.
inline std::string TotaliNonInteri(QWidget *finestra, QWidget *editor,
                                   std::initializer_list<QLineEdit *> caselle)
{
    QStringList out;
    for (const int larghezza : {1000, 800}) {
        finestra->resize(larghezza, 600);
        if (editor != finestra)
            editor->resize(finestra->size());
        for (QLineEdit *c : caselle)
            if (!TotaleIntero(c))
                out << QStringLiteral("%1 at %2").arg(c->objectName()).arg(larghezza);
    }
    return out.join(QStringLiteral(", ")).toStdString();
}
