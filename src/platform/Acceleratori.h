#pragma once

// The letters of a screen (Alt + the underlined letter): every button, check box, option button and
// tab page gets a letter of its own, and so does every caption of a field that a letter of its
// text is free for (Alt moves to the field). AssegnaAcceleratori (Tasti.h) hands them out.

#include <QList>

class QWidget;

namespace plat {

// AssegnaAcceleratori (Tasti.h), giving the controls whose coming into view or being enabled
// changes the letters of `schermo`, read in the same walk of the screen.
QList<QWidget *> AssegnaLettere(QWidget *schermo, bool daCapo);

// The main window's work panel (InstallaPila); null before there is one.
QWidget *PannelloDiLavoro();

} // namespace plat
