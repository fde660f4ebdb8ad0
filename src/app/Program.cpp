#include "Program.h"

#include <QApplication>
#include <QMainWindow>

int runProgram(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VORTANO ZEST - Fatturazione & Magazzino"));
    QMainWindow window;
    window.setWindowTitle(QApplication::applicationName());
    window.resize(800, 600);
    window.show();
    return app.exec();
}
