// The hourglass from the owner's click until the screen it opens is on the display, and not a
// moment after.

#include "platform/BusyCursor.h"
#include "platform/FirstPaint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace plat;

namespace {

bool clessidra()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Counts the paints of a widget.
class Dipinti : public QObject {
  public:
    explicit Dipinti(QWidget *w) : m_w(w) { w->installEventFilter(this); }
    int n = 0;

  protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        n += o == m_w && e->type() == QEvent::Paint;
        return false;
    }

  private:
    QWidget *m_w;
};

// Runs the message loop until the hourglass is gone, for at most `limitMs`: the milliseconds it took.
qint64 finoAGiu(int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (clessidra() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.elapsed();
}

} // namespace

// Work that runs the message loop paints the screen before it ends (an editor loading its
// document): nothing is left to paint, and the hourglass goes at once instead of waiting for a
// paint that only a caret's blink would bring.
TEST(BusyCursor, GoesWhenTheScreenWasPaintedDuringTheWork)
{
    QApplication::setCursorFlashTime(0);
    QLabel schermo(QStringLiteral("fattura"));
    schermo.resize(300, 200);
    schermo.show();
    ASSERT_TRUE(WaitUntilPainted(&schermo, 2000));
    Dipinti dipinti(&schermo);
    {
        const BusyCursor attesa(&schermo);
        schermo.setText(QStringLiteral("fattura 12"));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_GE(dipinti.n, 1) << "the work painted the screen";
    }
    const int prima = dipinti.n;
    EXPECT_LT(finoAGiu(2000), 500) << "the hourglass stayed after the screen was on the display";
    EXPECT_FALSE(clessidra());
    EXPECT_EQ(dipinti.n, prima) << "nothing was left to paint";
    QApplication::setCursorFlashTime(1000);
}

// The screen changed by the work and not yet painted: the hourglass until its paint, then gone.
TEST(BusyCursor, StaysUntilTheChangedScreenIsPainted)
{
    QLabel schermo(QStringLiteral("articoli"));
    schermo.resize(300, 200);
    Dipinti dipinti(&schermo);
    bool suAlDipinto = false;
    class Spia : public QObject {
      public:
        QWidget *w = nullptr;
        bool *su = nullptr;

      protected:
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (o == w && e->type() == QEvent::Paint)
                *su = clessidra();
            return false;
        }
    } spia;
    spia.w = &schermo;
    spia.su = &suAlDipinto;
    schermo.installEventFilter(&spia);
    {
        const BusyCursor attesa(&schermo);
        schermo.show();
        schermo.setText(QStringLiteral("articoli: 20.000"));
    }
    EXPECT_TRUE(clessidra()) << "the screen is not painted yet";
    EXPECT_LT(finoAGiu(2000), 500);
    EXPECT_GE(dipinti.n, 1);
    EXPECT_TRUE(suAlDipinto) << "the paint came with the hourglass";
    EXPECT_FALSE(clessidra());
}
