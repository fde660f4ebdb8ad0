// Waiting for a screen's paint: over when the paint came or the time ran out, and nothing of the
// wait left behind to wake the program later.

#include "platform/FirstPaint.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <gtest/gtest.h>

#include "Dipinti.h"

using namespace plat;

namespace attesa_dipinto {

// Timers still to fire on this thread's loop that belong to no object of the caller: those set
// with QTimer::singleShot hang under the loop itself.
int timersOfTheLoop()
{
    QAbstractEventDispatcher *loop = QAbstractEventDispatcher::instance();
    int n = 0;
    for (QObject *o : loop->children())
        n += int(loop->registeredTimers(o).size());
    return n;
}

struct Caso {
    const char *nome;
    bool giaDipinto; // painted before the wait, nothing asking for another paint
    int limiteMs;
    bool atteso;
};

} // namespace attesa_dipinto

// A wait over (by the paint, or by the time with nothing to paint) leaves no timer running: one
// left would wake the program seconds later in the middle of whatever the owner does then.
TEST(WaitUntilPainted, EndsByThePaintOrTheTimeAndLeavesNoTimerBehind)
{
    using namespace attesa_dipinto;
    const Caso casi[] = {
        {"painted: the limit far away", false, 60000, true},
        {"nothing to paint: the limit reached", true, 30, false},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        QLabel schermo(QStringLiteral("clienti"));
        schermo.resize(300, 200);
        ::Dipinti dipinti(&schermo);
        schermo.show();
        if (c.giaDipinto) {
            for (int i = 0; i < 200 && dipinti.n == 0; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            ASSERT_GE(dipinti.n, 1);
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        }
        const int prima = timersOfTheLoop();
        EXPECT_EQ(WaitUntilPainted(&schermo, c.limiteMs), c.atteso);
        EXPECT_EQ(timersOfTheLoop(), prima) << "the wait left a timer to fire later";
    }
}
