/*
 * An event filter on the widget does the tallying and lets every event through.
 */
#pragma once

// Counts the paints of one widget.

#include <QEvent>
#include <QObject>
#include <QWidget>

class Dipinti : public QObject {
  public:
    explicit Dipinti(QWidget *w) : m_w(w) { w->installEventFilter(this); }
    int n = 0;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A match adds 1, anything else 0.
        n += o == m_w && e->type() == QEvent::Paint;
        return false;
    }

  private:
    QWidget *m_w;
};
