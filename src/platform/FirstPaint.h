#pragma once

// The moment a screen reaches the display: its paint (the widget or anything inside it in the
// same window) has been drawn and handed to the window system, and, when asked, the few passes of
// the message loop that follow have painted it no more (item views lay themselves out and repaint
// once more right after their first paint).

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace plat {

// Calls `done(true)` once the next paint of `screen` from now is over and `quietPasses` passes of
// the message loop have gone by without another, or `done(false)` when the screen is hidden or
// deleted first; then deletes itself. Made with new and left to itself.
class PaintWatch : public QObject {
  public:
    PaintWatch(QWidget *screen, std::function<void(bool painted)> done, int quietPasses = 0);
    ~PaintWatch() override;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void pass();               // one pass of the message loop after the first paint
    void end(bool painted);    // and goes
    void finish(bool painted); // once
    QPointer<QWidget> m_screen;
    std::function<void(bool)> m_done;
    int m_quietPasses;
    int m_paints = 0; // paints of the screen so far
    int m_seen = 0;   // the paints counted at the last pass
    int m_passes = 0; // passes since the last paint
    bool m_ended = false;
};

// Runs the message loop until `screen` has been painted and the window system has drawn it, for
// at most `limitMs` (a window the system never exposes, minimised or on another desktop, must not
// hold the program up). False when it was not painted.
bool WaitUntilPainted(QWidget *screen, int limitMs);

} // namespace plat
