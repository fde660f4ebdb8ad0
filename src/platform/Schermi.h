#pragma once

// Each screen reads the tables for itself: what it is shown from is written down by the engine
// for the screen (db::Reader), so that its saves refuse rows another program changed since and
// its figures follow them (Riletti.h). The application delivers every event with the reader of
// the screen it goes to made current: no screen has to say what it read.
// A screen is a window (a dialog, a card) or a form in the main window's work panel; a popup
// belongs to the window it opens from. A screen hidden has read nothing.

#include <QApplication>

class QObject;
class QWidget;

namespace db {
class Reader;
}

namespace plat {

// The panel whose children are screens (the main window's work panel).
void SegnaPannello(QWidget *pannello);
// The screen `o` belongs to; nullptr when none.
QWidget *SchermoDi(QObject *o);
// The reader of the screen `o` belongs to, made on first use; nullptr when none.
db::Reader *LettoreDi(QObject *o);

class Applicazione : public QApplication {
  public:
    Applicazione(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace plat
