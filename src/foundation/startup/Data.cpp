#include "foundation/startup/Data.h"

#include "db/Journal.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/SchemaUpgrade.h"
#include "platform/Dialogs.h"

#include <utility>

TFDB *FDB = nullptr;

namespace {
// The save RecuperaSalvataggio undid, told by the next FDBCreate.
QString &salvataggioAnnullato()
{
    static QString nome;
    return nome;
}
} // namespace

void TFDB::RecuperaSalvataggio()
{
    QString nome;
    db::Journal::recover(PathProgramma + QStringLiteral("DATI"), &nome);
    if (!nome.isEmpty())
        salvataggioAnnullato() = nome;
}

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
    Database.setSavesRequired(true);
    Database.open();
    upgradeStatements = SchemaUpgrade::run(Database);
    OpenTables();
    QString undone = Database.undoneSave();
    if (undone.isEmpty())
        undone = std::exchange(salvataggioAnnullato(), QString());
    if (!undone.isEmpty())
        plat::dialogs().information(
            QStringLiteral("Un salvataggio non concluso (%1) è stato annullato: gli archivi sono "
                           "com'erano prima di quel salvataggio.")
                .arg(undone));
    const QStringList repaired = Database.repairedTables();
    if (!repaired.isEmpty())
        plat::dialogs().information(
            QStringLiteral("Le seguenti tabelle erano danneggiate e sono state riparate: %1.\rLe "
                           "eventuali righe incomplete sono state spostate nei file .CUT della "
                           "cartella DATI.")
                .arg(repaired.join(QStringLiteral(", "))));
}

void TFDB::OpenTables()
{
    for (db::Table *t : {&TMerce, &TOggetto, &Tvettori, &TPagamento, &TCategorie, &TFornitori}) {
        t->close();
        t->open();
    }
}
