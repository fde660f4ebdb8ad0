#pragma once

// The main window as the screens under the menus know it: the work panel that embedded screens
// live in, the window that owns their dialogs, and whether the handheld poll runs. The main window
// sets them when it is made and takes them back when it goes: null and false while there is none.

class QFrame;
class QWidget;

namespace Finestra {

QWidget *principale();
QFrame *pannello();
bool palmare();

void imposta(QWidget *finestra, QFrame *pannello, bool palmare);
void togli(QWidget *finestra);

} // namespace Finestra
