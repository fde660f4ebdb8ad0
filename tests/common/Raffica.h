#pragma once

// Keys as the window system delivers them, each stamped with the time it was pressed: a scanner's
// burst (its digits and Enter a few milliseconds apart) or a key pressed by hand, with no sleeping.

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

// Where the keys of the message box up now go: its focused button, else the box.
inline QWidget *TastiDelRiquadro(QMessageBox *box)
{
    QWidget *f = QApplication::focusWidget();
    return f && f->window() == box ? f : box;
}

// One key pressed at `ms` (and let go a millisecond later) in `w`.
inline void TastoAlle(QWidget *w, int key, const QString &testo, ulong ms)
{
    QKeyEvent giu(QEvent::KeyPress, key, Qt::NoModifier, testo);
    giu.setTimestamp(ms);
    QApplication::sendEvent(w, &giu);
    QKeyEvent su(QEvent::KeyRelease, key, Qt::NoModifier, testo);
    su.setTimestamp(ms + 1);
    QApplication::sendEvent(w, &su);
}

// The key that types `c`: a figure, a letter (its capital's key) or the space.
inline int TastoDi(QChar c)
{
    if (c.isDigit())
        return Qt::Key_0 + c.digitValue();
    if (c == QLatin1Char(' '))
        return Qt::Key_Space;
    return Qt::Key_A + (c.toUpper().unicode() - u'A');
}

// A scanner reading `codice` (figures, and letters a supplier's code begins with) and Enter into
// the box, from `ms`, a key every `passo` ms; returns the time of its Enter.
inline ulong RafficaNelRiquadro(QMessageBox *box, const QString &codice, ulong ms, ulong passo = 4)
{
    for (const QChar c : codice) {
        TastoAlle(TastiDelRiquadro(box), TastoDi(c), QString(c), ms);
        ms += passo;
    }
    TastoAlle(TastiDelRiquadro(box), Qt::Key_Return, QStringLiteral("\r"), ms);
    return ms;
}

// Runs `sulla` once, from inside its own loop, on the first message box that comes up while
// `chiedi` runs (looked for every 5 ms); false when none came up.
inline bool SullaDomanda(const std::function<void(QMessageBox *)> &sulla, const std::function<void()> &chiedi)
{
    bool vista = false;
    QTimer attesa;
    attesa.setInterval(5);
    QObject::connect(&attesa, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || vista)
            return;
        vista = true;
        attesa.stop();
        sulla(box);
    });
    attesa.start();
    chiedi();
    attesa.stop();
    return vista;
}
