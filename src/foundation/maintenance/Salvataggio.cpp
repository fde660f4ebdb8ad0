/*
 * Copies the data tables and the settings into one ZIP archive, puts such an archive back, and
 * sets the yearly numbers to zero. One table list drives both directions: the backup walks it to
 * find the files on disk, and the restore accepts only names built from it. Both close the shared
 * FDB before the files are touched and reopen it through one helper, which does nothing when FDB
 * is null. The restore checks only names here and leaves contents and moves to Ripristino::esegui;
 * the status it ends with decides whether the tables are opened again.
 */
#include "foundation/maintenance/Salvataggio.h"

#include "foundation/maintenance/Ripristino.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The tables of the backup, in archive order, with the files each one has.
struct BackupTable {
    const char *name;
    // Separated by exactly one space: the split keeps empty parts, so a double space would yield a
    // name such as "ACCONTI." with no extension.
    const char *extensions;
};
// A table added here is both saved and accepted at restore. One taken out makes the restore refuse
// every archive that still holds its files.
const BackupTable kBackup[] = {
    {"ACCONTI", "DBF MDX"},     {"ACQUISTI", "DBF MDX"},     {"AGENTI", "DBF MDX"},
    {"ARCART_A", "DBF MDX"},    {"ARCART_B", "DBF MDX"},     {"ARCART_C", "DBF MDX"},
    {"ARCART_D", "DBF MDX"},    {"ARCART_F", "DBF MDX"},     {"ARCART_O", "DBF MDX"},
    {"ARCART_P", "DBF MDX"},    {"ARCART_R", "DBF MDX"},     {"ARCART_S", "DBF MDX"},
    {"ARCART_V", "DBF MDX"},    {"ARTICOLI", "DBF MDX DBT"}, {"ARTICOLO", "DBF DBT"},
    {"BANCO", "DBF MDX"},       {"BANK0", "DBF MDX"},        {"BANK1", "DBF MDX"},
    {"BANK2", "DBF MDX"},       {"BANK3", "DBF MDX"},        {"BOLLE", "DBF MDX"},
    {"BOLLEACQ", "DBF MDX"},    {"CATEGOR", "DBF MDX"},      {"CLIENTE", "DBF DBT"},
    {"CLIENTI", "DBF MDX DBT"}, {"CONFIG", "DBF DBT"},       {"COUNTERS", "DBF"},
    {"ELEMENTI", "DBF"},        {"FORNITOR", "DBF MDX DBT"}, {"NOTAM", "DBF MDX"},
    {"OGGETTO", "DBF MDX"},     {"ORDINI", "DBF MDX"},       {"PAGAMENT", "DBF MDX"},
    {"PREVENTI", "DBF MDX"},    {"PRIMANOT", "DBF MDX"},     {"RICEVUTE", "DBF MDX"},
    {"SCADIVAA", "DBF MDX"},    {"SEMPLICE", "DBF MDX"},     {"SSCORTA", "DBF MDX"},
    {"SUFFISSI", "DBF MDX"},    {"TABLE1", "DBF MDX"},       {"TABLE2", "DBF MDX"},
    {"TABLE3", "DBF MDX"},      {"TABLE4", "DBF MDX"},       {"TABLE5", "DBF MDX"},
    {"TABLE6", "DBF DBT"},      {"TIPMERCE", "DBF MDX"},     {"TNOTA", "DBF"},
    {"VENDITE", "DBF MDX"},     {"VETTORI", "DBF MDX"},      {"ARCART_L", "DBF MDX"},
    {"ORDINICL", "DBF MDX"},
};

// A file of `folder` whatever the case of its name; empty when there is none.
QString findFile(const QDir &folder, const QString &name)
{
    // The exact name is tried first, which spares reading the folder and wins where the file
    // system keeps "CLIENTI.DBF" and "clienti.dbf" apart.
    const QString exact = folder.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    for (const QString &entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return {};
}

// Every file the backup may hold, upper case.
QStringList allNames()
{
    // These are the names allowed, not the names required: "CLIENTI" with "DBF MDX DBT" gives
    // CLIENTI.DBF, CLIENTI.MDX and CLIENTI.DBT, though an archive may lack the index.
    QStringList names;
    for (const BackupTable &t : kBackup)
        for (const QString &ext : QString::fromLatin1(t.extensions).split(QLatin1Char(' ')))
            names << QLatin1String(t.name) + QLatin1Char('.') + ext;
    names << QStringLiteral("DATI.INI");
    return names;
}

void reopenDatabase()
{
    if (!FDB)
        return;
    FDB->Database.open();
    FDB->OpenTables();
}

} // namespace

int BackupArchivi(const QString &archivePath, bool report, const std::function<void(int percent)> &progress)
{
    plat::BusyCursor busy;
    QCoreApplication::processEvents();

    // PathProgramma has to end with a separator, since the names are simply appended to it.
    const QDir dati(PathProgramma + QStringLiteral("DATI"));
    const QDir program(PathProgramma);
    std::vector<plat::Zip::Entry> entries;
    for (const BackupTable &t : kBackup) {
        for (const QString &ext : QString::fromLatin1(t.extensions).split(QLatin1Char(' '))) {
            const QString name = QLatin1String(t.name) + QLatin1Char('.') + ext;
            const QString path = findFile(dati, name);
            // Index files are never written by this program; a table file that is missing is.
            if (path.isEmpty() && ext == QLatin1String("DBF"))
                throw std::runtime_error(("Tabella mancante: " + name).toStdString());
            // Stored under the list's upper-case name whatever the case on disk, so "Clienti.dbf"
            // goes in as "CLIENTI.DBF".
            if (!path.isEmpty())
                entries.push_back({path, name});
        }
    }
    // A missing settings file is no error: the archive then holds the tables alone.
    const QString ini = findFile(program, QStringLiteral("Dati.ini"));
    if (!ini.isEmpty())
        entries.push_back({ini, QStringLiteral("DATI.INI")});

    QDir().mkpath(QFileInfo(archivePath).absolutePath());
    // Closed only once the list of files is complete, so a missing table throws above with the
    // database still open.
    if (FDB)
        FDB->Database.close();
    // The outcome is kept and looked at after reopening; throwing first would leave the program
    // without its tables.
    const plat::Zip::Result result = plat::Zip::write(archivePath, entries, progress);
    reopenDatabase();
    if (!result)
        throw std::runtime_error(result.error.toStdString());
    if (report)
        plat::dialogs().information(
            QStringLiteral("Salvataggio dati eseguito con successo!\r\rSono stati archiviati %1 "
                           "files in:\r\r%2")
                .arg(result.files)
                .arg(archivePath));
    return result.files;
}

QStringList BackupFileNames()
{
    return allNames();
}

QString NomeArchivioBackup(const QString &chosen)
{
    const QFileInfo fi(chosen);
    QString name = fi.fileName().toUpper();
    if (!name.contains(QLatin1String(".QVK")))
        name += QStringLiteral(".QVK");
    // The folder is cut by the length of the name as chosen, because `name` may have grown by now.
    // From "c:/copie/marzo" (14 characters, 5 of them the name) the first 9 stay, giving
    // "c:/copie/MARZO.QVK".
    const QString folder = chosen.left(chosen.size() - fi.fileName().size());
    return folder + name;
}

RestoreResult RipristinaArchivio(const QString &archivePath, const std::function<void(int percent)> &progress)
{
    plat::BusyCursor busy;
    // The status starts as Refused, so a return that sets only `error` already reports a refusal.
    RestoreResult r;
    if (FDB)
        FDB->Database.close();

    // Anything that ends the restore early opens the database again.
    struct Reopen {
        // A reference, so the destructor sees the status as it stands on leaving; each outcome
        // must therefore be set before its return. `r` is declared earlier and outlives this
        // guard.
        RestoreResult &r;
        ~Reopen()
        {
            if (r.status != RestoreResult::Restored && r.status != RestoreResult::Incomplete) {
                // An exception leaving a destructor would end the program, so a failed reopening
                // is swallowed and `error` keeps the reason for the refusal.
                try {
                    reopenDatabase();
                } catch (...) {
                }
            }
        }
    } reopen{r};

    QStringList names;
    if (!plat::Zip::list(archivePath, names, &r.error)) {
        r.error += QStringLiteral("\rNessun file è stato ripristinato.");
        return r;
    }
    if (names.isEmpty()) {
        r.status = RestoreResult::Empty;
        return r;
    }

    // Only the files a backup holds, each once: anything else could write where it must not.
    const QStringList expected = allNames();
    // Holds upper-case names, because "clienti.dbf" and "CLIENTI.DBF" would land on the same file
    // in DATI.
    QSet<QString> seen;
    for (const QString &name : names) {
        const QString upper = name.toUpper();
        if (!plat::Zip::isBareName(name) || !expected.contains(upper)) {
            r.error = QStringLiteral("L'archivio contiene un file non previsto: \"%1\".\r"
                                     "Nessun file è stato ripristinato.")
                          .arg(name);
            return r;
        }
        if (seen.contains(upper)) {
            r.error = QStringLiteral("Il file \"%1\" compare due volte nell'archivio.\r"
                                     "Nessun file è stato ripristinato.")
                          .arg(name);
            return r;
        }
        seen.insert(upper);
    }

    // Read, checked and put in place as one step that an interruption cannot leave half done.
    try {
        // A returned text means refused with everything as it was; an exception may also mean a
        // restore still pending, which the handler tells apart.
        const QString error = Ripristino::esegui(archivePath, names, r.files, progress);
        if (!error.isEmpty()) {
            r.error = error;
            return r;
        }
    } catch (const std::exception &e) {
        r.error = QString::fromUtf8(e.what());
        // Once decided, the restore is finished at the next start: the tables stay closed.
        if (Ripristino::inSospeso())
            r.status = RestoreResult::Incomplete;
        return r;
    }
    r.status = RestoreResult::Restored;
    return r;
}

void InizioAnno(db::Database &db)
{
    // The new values gather in `ini` and reach the file only with the save after the loop, so a
    // further number to restart is just one more section and key pair.
    plat::IniBatch ini(PathProgramma + QStringLiteral("Dati.ini"));
    const char *const keys[][2] = {{"FATTURA", "RIBA"},   {"NOTACCREDITO", "NUMERO"}, {"BANCO", "DAILY"},
                                   {"BANCO", "GLOBAL"},   {"RESOMERCE", "NUMERO"},    {"ACQUISTI", "NUMERO"},
                                   {"BOLLEACQ", "NUMERO"}};
    for (const auto &k : keys)
        ini.writeString(QLatin1String(k[0]), QLatin1String(k[1]), QStringLiteral("0"));
    ini.save(db, QStringLiteral("inizio anno"));
}
