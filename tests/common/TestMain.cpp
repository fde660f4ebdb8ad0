// Every test program runs inside one QApplication on the offscreen platform with the Italian locale,
// every test starts from the same process-wide settings whatever ran before it, and the program's
// writes outside a save fail the test while the tests' own rows go in (ScrittureProva.h).
#include "ProcessGlobals.h"
#include "ScrittureProva.h"
#include "db/Table.h"

#include "app/RiempiLanciatori.h"
#include "platform/ProgramStyle.h"
#include "platform/Schermi.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {

// Every temporary folder of this test program and of its children goes under one folder of its
// own, removed at the end: a child ended on purpose in the middle of a write, or by _exit, cannot
// remove its own, and a run of the suite left half a gigabyte in /tmp that way. A child finds the
// folder set and uses it. Open to every user, for the children run as an ordinary user.
QString cartellaTemporaneaDelProgramma()
{
    if (qEnvironmentVariableIsSet("ZEST_TEST_TMP_RADICE"))
        return {};
    const QByteArray comune = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
    QByteArray modello = comune + "/zest-test-XXXXXX";
    if (!::mkdtemp(modello.data()) || ::chmod(modello.constData(), 01777) != 0)
        return {};
    qputenv("ZEST_TEST_TMP_COMUNE", comune); // for what test programs share, such as the fresh tables
    qputenv("ZEST_TEST_TMP_RADICE", modello);
    qputenv("TMPDIR", modello);
    return QString::fromLocal8Bit(modello);
}

} // namespace

int main(int argc, char **argv)
{
    const QString radice = cartellaTemporaneaDelProgramma();
    // A child that needs a real display is given one by its parent.
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsSet("ZEST_TEST_PLATFORM") ? qgetenv("ZEST_TEST_PLATFORM")
                                                                               : QByteArray("offscreen"));
    plat::Applicazione app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    plat::InstallaStile(); // as the program does at start-up
    ::testing::InitGoogleTest(&argc, argv);
    ProcessGlobals::install();
    RiempiLanciatori(); // as the program does at start-up
    db::Database::setOutsideSaveCheck(&ScritturaDiProva);
    const int esito = RUN_ALL_TESTS();
    if (!radice.isEmpty())
        QDir(radice).removeRecursively();
    return esito;
}
