#pragma once

// The letters of a screen (Alt + the underlined letter): every button, check box, option button and
// tab page in view gets a letter of its own, and so does every caption of a field that a letter
// of its text is free for (Alt moves to the field). AssegnaAcceleratori (Tasti.h) hands them out.

#include <QList>

class QKeySequence;

class QWidget;

namespace plat {

// The controls whose coming into view or being enabled changes the letters of `schermo`.
QList<QWidget *> ControlliConLettera(QWidget *schermo);

// A letter that more controls of `schermo` show (a window with more controls than keys, whose
// sections share letters): the one in the section holding the focus acts, else the first. False
// when no control shows it.
bool LetteraInSezione(QWidget *schermo, const QKeySequence &tasto);

} // namespace plat
