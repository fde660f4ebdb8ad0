// The hourglass put up for a screen the work changes stays until that screen is painted.

#include "platform/BusyCursor.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include "Dipinti.h"

using namespace plat;

namespace {

bool clessidra()
{
    return QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
}

// Runs the message loop until the hourglass is gone, giving up after `limitMs` (a bound for a
// loaded machine, not a time asked of the program): the milliseconds it took.
qint64 finoAGiu(int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (clessidra() && t.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.elapsed();
}

} // namespace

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
    finoAGiu(10000);
    EXPECT_FALSE(clessidra()) << "the hourglass stayed after the screen was painted";
    EXPECT_GE(dipinti.n, 1);
    EXPECT_TRUE(suAlDipinto) << "the paint came with the hourglass";
}

// The screen was painted during the work and nothing changed after: the hourglass must not wait
// for a paint nothing asks for (on the display it came only with the caret's next blink).
TEST(BusyCursor, GoesWhenTheScreenWasPaintedDuringTheWork)
{
    QLabel schermo(QStringLiteral("fattura"));
    schermo.resize(300, 200);
    Dipinti dipinti(&schermo);
    {
        const BusyCursor attesa(&schermo);
        schermo.show();
        for (int i = 0; i < 50 && dipinti.n == 0; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_GE(dipinti.n, 1);
    }
    // Passes of the loop only, no waiting on a clock: a paint the hourglass waits for must have
    // been asked already.
    for (int i = 0; i < 20 && clessidra(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(clessidra()) << "the hourglass waited for a paint nothing asked for";
}
