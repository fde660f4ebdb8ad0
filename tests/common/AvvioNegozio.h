#pragma once

// The program started on a folder as the shop starts it (a save left halfway put back first,
// then the tables opened and closed again); what it told the owner meanwhile, one text each.

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/ScriptedDialogs.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

inline QStringList dettoAllAvvio(plat::ScriptedDialogs &dialogs, const QString &cartella)
{
    PathProgramma = cartella;
    const size_t giaMostrati = dialogs.shown().size();
    EXPECT_NO_THROW(TFDB::RecuperaSalvataggio());
    FDB = new TFDB;
    EXPECT_NO_THROW(FDB->FDBCreate());
    delete FDB;
    FDB = nullptr;
    QStringList detto;
    for (size_t d = giaMostrati; d < dialogs.shown().size(); ++d)
        detto << dialogs.shown()[d].text;
    return detto;
}
