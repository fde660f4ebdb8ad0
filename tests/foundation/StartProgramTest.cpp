// The program's start on a fresh archive, in a process of its own (the start-up forms are the
// process's globals): the main window is on screen while the other forms are built, with the
// hourglass and nothing in it answering (closing it included); once every form is there it answers and the hourglass
// is gone.
#include "Children.h"
#include "SlowDisplay.h"
#include "TempFolder.h"
#include "Xvfb.h"

#include "app/Program.h"
#include "articles/Inventar.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "app/Main.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QChildEvent>
#include <QCursor>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

TEST(StartProgramChild, MainWindowWaitsForTheFormsWithTheHourglass)
{
    const QString folder = qEnvironmentVariable("ZEST_START_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by StartProgramTest";
    PathProgramma = folder;
    plat::ScriptedDialogs dialogs([](const QString &m) { childFailed(m); });
    dialogs.install();
    // Looks at the window at every pass of the message queue the start makes.
    bool seen = false, answering = false, hourglass = false, closed = true;
    QTimer look;
    look.setInterval(0);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (seen || !FMain || !FMain->isVisible() || FInventario)
            return;
        seen = true;
        answering = FMain->centralWidget()->isEnabled();
        hourglass =
            QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // The owner closing the window then would leave a program with no window and the
        // archive held.
        closed = FMain->close();
    });
    look.start();
    const std::optional<int> fine = startProgram();
    look.stop();
    EXPECT_FALSE(fine.has_value());
    EXPECT_TRUE(seen) << "the main window was not on screen while the forms were built";
    EXPECT_FALSE(answering);
    EXPECT_TRUE(hourglass);
    EXPECT_FALSE(closed) << "the window closed while the start-up was building its forms";
    ASSERT_NE(FMain, nullptr);
    EXPECT_NE(FInventario, nullptr);
    EXPECT_TRUE(FMain->isVisible());
    EXPECT_TRUE(FMain->centralWidget()->isEnabled());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    std::fflush(stdout);
    // The forms stay: the process ends here, as the program's own end would.
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(StartProgramTest, MainWindowWaitsForTheFormsWithTheHourglass)
{
    TempFolder dir(true);
    const std::vector<ChildResult> r = runChildren(QStringLiteral("StartProgramChild.*"),
                                                   {{{QStringLiteral("ZEST_START_FOLDER"), dir.path()}}}, 1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].exitCode, 0) << r[0].out.toStdString();
}

// On a real display the main window's first picture reaches the display before the other start-up
// forms are built: built first, on a busy machine or a display that answers late, they left the
// owner for as long as they took with a window mapped and nothing drawn in it. What the program
// sends reaches the display here 300 ms late (a relay in front of the X server), so a picture handed
// over just before the forms are built is not there yet; what the display shows is read from the
// server directly.
TEST(StartProgramChild, TheMainWindowIsOnTheDisplayBeforeTheFormsAreBuilt)
{
    const QString folder = qEnvironmentVariable("ZEST_START_FOLDER_X");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by StartProgramTest";
    PathProgramma = folder;
    plat::ScriptedDialogs dialogs([](const QString &m) { childFailed(m); });
    dialogs.install();
    // The first form after the main window is made as its child: at that moment the display must
    // show the main window as the program draws it. What the display shows is read by ImageMagick
    // from the X server; what the program draws, by rendering the window afresh.
    struct Spia : QObject {
        QString file;
        bool guardato = false;
        double uguali = 0; // share of the window's pixels the display shows as drawn
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (guardato || !FMain || o != FMain || e->type() != QEvent::ChildAdded || !FMain->isVisible() ||
                !static_cast<QChildEvent *>(e)->child()->isWidgetType())
                return false;
            guardato = true;
            QProcess import;
            import.start(QStringLiteral("import"),
                         {QStringLiteral("-display"), qEnvironmentVariable("ZEST_X_SERVER"),
                          QStringLiteral("-window"), QStringLiteral("root"), file});
            if (!import.waitForFinished(120000) || import.exitCode() != 0)
                return false;
            const QImage schermo = QImage(file).convertToFormat(QImage::Format_RGB32);
            const QImage finestra = FMain->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QPoint a = FMain->geometry().topLeft();
            int tutti = 0, pari = 0;
            for (int y = 0; y < finestra.height(); y += 2)
                for (int x = 0; x < finestra.width(); x += 2) {
                    const QRgb p = finestra.pixel(x, y);
                    const QPoint s = a + QPoint(x, y);
                    ++tutti;
                    if (!schermo.rect().contains(s))
                        continue;
                    const QRgb q = schermo.pixel(s);
                    pari += qAbs(qRed(p) - qRed(q)) < 16 && qAbs(qGreen(p) - qGreen(q)) < 16 &&
                            qAbs(qBlue(p) - qBlue(q)) < 16;
                }
            uguali = tutti ? double(pari) / tutti : 0;
            return false;
        }
    } spia;
    spia.file = QDir(folder).filePath(QStringLiteral("schermo.png"));
    {
        // The hourglass's cursor is loaded from the display first: loading it waits for the display,
        // which the start would otherwise do by chance while its window is being exposed.
        QWidget prova;
        prova.setCursor(Qt::WaitCursor);
        prova.show();
        QGuiApplication::sync();
    }
    qApp->installEventFilter(&spia);
    const std::optional<int> fine = startProgram();
    qApp->removeEventFilter(&spia);
    EXPECT_FALSE(fine.has_value());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_TRUE(spia.guardato) << "no form was built after the main window was shown";
    EXPECT_GT(spia.uguali, 0.9) << "a form was built before the main window was drawn on the display";
    EXPECT_NE(FInventario, nullptr);
    std::fflush(stdout);
    ::_exit(::testing::Test::HasFailure() ? 1 : 0);
}

TEST(StartProgramTest, TheMainWindowIsOnTheDisplayBeforeTheFormsAreBuilt)
{
    Xvfb x;
    QString perche;
    ASSERT_TRUE(x.start(perche)) << perche.toStdString();
    SlowDisplay lento(x.number(), 300);
    ASSERT_TRUE(lento.start());
    TempFolder dir(true);
    const std::vector<ChildResult> r =
        runChildren(QStringLiteral("StartProgramChild.TheMainWindowIsOnTheDisplayBeforeTheFormsAreBuilt"),
                    {{{QStringLiteral("ZEST_START_FOLDER_X"), dir.path()},
                      {QStringLiteral("ZEST_TEST_PLATFORM"), QStringLiteral("xcb")},
                      {QStringLiteral("DISPLAY"), lento.display()},
                      {QStringLiteral("QT_XCB_NO_MITSHM"), QStringLiteral("1")},
                      {QStringLiteral("ZEST_X_SERVER"), x.display()}}},
                    1);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].exitCode, 0) << r[0].out.toStdString();
}

TEST(StartProgramTest, NumbersAreItalianWhateverTheMachinesSettings)
{
    const QLocale prima;
    QLocale::setDefault(QLocale::c());
    prepareApplication(*qApp);
    EXPECT_EQ(FormatNumero(1234.5, 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(QLocale().toDouble(QStringLiteral("1.234,5")), 1234.5);
    QLocale::setDefault(prima);
}

} // namespace
