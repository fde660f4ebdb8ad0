#pragma once

// What the document editors' tests check of the totals: whether a totals box shows its whole
// figure as the screen draws it, and a save refused because the totals cannot be stored.

#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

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

// The text of the last dialog shown, empty when none was.
inline QString UltimoDetto(const plat::ScriptedDialogs &dialogs)
{
    return dialogs.shown().empty() ? QString() : dialogs.shown().back().text;
}

// `salva` (a click on the save button) refused with one message saying that the document was not
// saved (or `detto`: a cell's own words), and no other dialog.
inline void SalvataggioRifiutato(plat::ScriptedDialogs &dialogs, const std::function<void()> &salva,
                                 const QString &detto = QStringLiteral("non è stato salvato"))
{
    const size_t detti = dialogs.shown().size();
    dialogs.expectError(detto);
    salva();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.shown().size(), detti + 1);
}
