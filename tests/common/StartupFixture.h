#pragma once

// A fresh program folder with its tables, the database module and the configuration, as the
// program has them after start, with scripted dialogs.

#include "Children.h"
#include "TempFolder.h"
#include "foundation/startup/Config.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        PathProgramma = dir.path();
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
    }
    void TearDown() override
    {
        delete FConfig;
        FConfig = nullptr;
        delete FDB;
        FDB = nullptr;
        PathProgramma.clear();
    }
    void makeConfig() { FConfig = new TFConfig; }
    // A child process a test ends: the program's database module started in `folder`, its
    // dialogs failing it.
    void avviaProgrammaFiglio(const QString &folder)
    {
        PathProgramma = folder;
        dialogs.setFailureHandler(childFailed);
        dialogs.install();
        FDB = new TFDB;
        FDB->FDBCreate();
    }
    // The same in the folder the parent gave (cartellaFiglio()); false in a process that is no
    // such child.
    bool avviaSeFiglio()
    {
        if (cartellaFiglio().isEmpty())
            return false;
        avviaProgrammaFiglio(cartellaFiglio());
        return true;
    }

    // Writes columns of the one CONFIG row.
    void setConfig(const std::vector<std::pair<QString, QString>> &values)
    {
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.first();
        t.edit();
        for (const auto &[col, value] : values)
            t.fieldByName(col).setString(value);
        t.post();
    }
    QString configValue(const QString &column)
    {
        db::Table t(&FDB->Database, QStringLiteral("CONFIG"));
        t.open();
        t.first();
        return t.fieldByName(column).asString();
    }
    void writeIni(const QByteArray &text)
    {
        QFile f(dir.file(QStringLiteral("Dati.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    TempFolder dir{true};
    plat::ScriptedDialogs dialogs{[](const QString &m) { ADD_FAILURE() << m.toStdString(); }};
};
