// The program's start on a fresh archive, in a process of its own (the start-up forms are the
// process's globals): the main window is on screen while the other forms are built, with the
// hourglass and nothing in it answering (closing it included); once every form is there it answers and the hourglass
// is gone.
#include "Children.h"
#include "TempFolder.h"

#include "app/Program.h"
#include "articles/Inventar.h"
#include "foundation/shared/Routines.h"
#include "foundation/startup/ConfigGlobals.h"
#include "app/Main.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QCursor>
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
