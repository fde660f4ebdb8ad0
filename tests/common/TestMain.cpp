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
#include <QLocale>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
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
    return RUN_ALL_TESTS();
}
