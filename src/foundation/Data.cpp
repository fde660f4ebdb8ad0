/*
 * Opens the database on the DATI folder and upgrades its schema before opening the lookup tables,
 * so that these open on the upgraded structure.
 */
#include "Data.h"

#include "ConfigGlobals.h"
#include "SchemaUpgrade.h"

TFDB *FDB = nullptr;

TFDB::TFDB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FDB"));
}

TFDB::~TFDB() = default;

void TFDB::FDBCreate()
{
    Database.close();
    QString folder = PathProgramma + QStringLiteral("DATI");
    Database.setFolder(folder);
    Database.open();
    upgradeStatements = SchemaUpgrade::run(Database);
    OpenTables();
}

void TFDB::OpenTables()
{
    // Closing first lets this be called again to reopen them.
    for (db::Table *t : {&TMerce, &TOggetto, &Tvettori, &TPagamento, &TCategorie, &TFornitori}) {
        t->close();
        t->open();
    }
}
