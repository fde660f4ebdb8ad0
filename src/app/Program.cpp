#include "Program.h"

#include "articles/Cartella.h"
#include "articles/Inventar.h"
#include "articles/articoli.h"
#include "foundation/Aboutr.h"
#include "foundation/Altri.h"
#include "foundation/Config.h"
#include "foundation/ConfigGlobals.h"
#include "foundation/Data.h"
#include "foundation/Main.h"
#include "foundation/arccli.h"
#include "foundation/quit.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QLocale>

#include <exception>

namespace {
void passMessages()
{
    QCoreApplication::processEvents();
}
} // namespace

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORTANO ZEST - Fatturazione & Magazzino"));
    QApplication::setApplicationDisplayName(QApplication::applicationName());
    QLocale::setDefault(QLocale::system());
    PathProgramma = QCoreApplication::applicationDirPath() + QLatin1Char('/');

    // The start-up forms, in their fixed order, each after one pass of the message queue.
    passMessages();
    FMain = new TFMain;
    passMessages();
    FDB = new TFDB(FMain);
    try {
        FDB->FDBCreate();
    } catch (const std::exception &e) {
        plat::dialogs().error(QString::fromUtf8(e.what()));
        return 1;
    }
    passMessages();
    FConfig = new TFConfig(FMain);
    if (!FConfig->ControlloAccesso())
        return 0;
    passMessages();
    FInventario = new TFInventario(&FDB->Database, FMain);
    passMessages();
    FArticoli = new TFArticoli(&FDB->Database, FMain);
    passMessages();
    Fcartella = new TFcartella(FMain);
    passMessages();
    FQuit = new TFQuit(FMain);
    passMessages();
    FAboutr = new TFAboutr(FMain);
    passMessages();
    FArccli = new TFArccli(&FDB->Database, FMain);
    passMessages();
    FAltri = new TFAltri(FMain);

    FMain->showMaximized();
    const int rc = app.exec();
    delete FMain;
    return rc;
}
