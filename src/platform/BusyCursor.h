#pragma once

// The hourglass while long work runs: set on construction, taken back on destruction (also when
// the work ends with an exception). Nests. Given the screen the work opens or changes, it stays
// after the work until that screen has been painted: until then the window shows the old picture
// and answers nothing, and a normal cursor over it would say the opposite.

#include <QPointer>
#include <QWidget>

namespace plat {

class BusyCursor {
  public:
    BusyCursor();
    // Kept after this object goes until `screen`'s next paint (or until it is hidden or deleted);
    // taken back at once when the screen is not on the display by then.
    explicit BusyCursor(QWidget *screen);
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // The screen the work opens, once it is made: as given to the constructor.
    void setScreen(QWidget *screen) { m_screen = screen; }

    // The hourglass from now until `screen`'s next paint, or until it is hidden or deleted: for a
    // window a modal loop is about to show.
    static void untilPainted(QWidget *screen);

    // Whether an hourglass is up; safe to ask from any thread (a watchdog asks it while the
    // window is busy).
    static bool shown();

  private:
    QPointer<QWidget> m_screen; // a screen deleted by the work itself is not waited for
};

} // namespace plat
