#include "foundation/startup/Data.h"

#include "db/Journal.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/SchemaUpgrade.h"
#include "platform/Dialogs.h"

#include <utility>

TFDB *FDB = nullptr;

namespace {
// The save RecuperaSalvataggio undid, told by the next FDBCreate, and the files outside the
// program's folder that rollback could not put back.
QString &salvataggioAnnullato()
{
    static QString nome;
    return nome;
}
QStringList &fileNonRipristinati()
{
    static QStringList file;
    return file;
}
} // namespace

void TFDB::RecuperaSalvataggio()
{
    QString nome;
    QStringList nonRipristinati;
    db::Journal::recover(PathProgramma + QStringLiteral("DATI"), &nome, &nonRipristinati);
    if (!nome.isEmpty())
        salvataggioAnnullato() = nome;
    if (!nome.isEmpty() || !nonRipristinati.isEmpty())
        fileNonRipristinati() = nonRipristinati;
}

TFDB::TFDB(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("FDB"));
}

TFDB::~TFDB() = default;

void TFDB::FDBCreate()
{
    // A table another program changed under the open screens: the owner is told.
    db::Database::setChangedBehindNotice([](const QString &messaggio) { plat::dialogs().error(messaggio); });
    db::Database::lookOncePerTurn();
    Database.close();
    QString folder = PathProgramma + QStringLiteral("DATI");
    Database.setFolder(folder);
    Database.setSavesRequired(true);
    Database.open();
    upgradeStatements = SchemaUpgrade::run(Database);
    OpenTables();
    QString undone = Database.undoneSave();
    QStringList nonRipristinati = Database.filesNotRestored();
    if (undone.isEmpty()) {
        // Told by the start's own recovery, before the database was opened.
        undone = std::exchange(salvataggioAnnullato(), QString());
        QStringList prima = std::exchange(fileNonRipristinati(), QStringList());
        if (!undone.isEmpty() || !prima.isEmpty())
            nonRipristinati = prima;
    }
    if (!undone.isEmpty()) {
        QStringList testo{QStringLiteral("Un salvataggio non concluso (%1) è stato annullato: gli archivi "
                                         "sono com'erano prima di quel salvataggio.")
                              .arg(undone)};
        testo += nonRipristinati;
        plat::dialogs().information(testo.join(QLatin1Char('\r')));
    } else if (!nonRipristinati.isEmpty()) {
        // A file an earlier start could not put back: put back now, or still waiting.
        plat::dialogs().information(nonRipristinati.join(QLatin1Char('\r')));
    }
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
