#include "foundation/maintenance/Ripristino.h"

#include "db/Catalogue.h"
#include "db/Dbf.h"
#include "db/Journal.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/SchemaUpgrade.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Ripristino {

namespace {

// The list of files to put in place; its presence means the restore was decided.
const char *const kElenco = "ELENCO";
const char *const kFine = "FINE";

QString cartellaLavoro()
{
    return PathProgramma + QStringLiteral("DATI.ripristino");
}

// The work folder once every file has left it, on its way out.
QString cartellaFatta()
{
    return PathProgramma + QStringLiteral("DATI.ripristino-fatto");
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool removeTree(const QString &path)
{
    const QFileInfo fi(path);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isSymLink() || !fi.isDir())
        return QFile::remove(path);
    return QDir(path).removeRecursively();
}

// A file of `folder` whatever the case of its name; empty when there is none.
QString findFile(const QDir &folder, const QString &name)
{
    if (QFileInfo::exists(folder.filePath(name)))
        return name;
    for (const QString &entry : folder.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    return {};
}

// Where a backup entry goes, relative to the program folder.
QString destinazione(const QString &upper)
{
    if (upper == QLatin1String("DATI.INI")) {
        const QString found = findFile(QDir(PathProgramma), QStringLiteral("Dati.ini"));
        return found.isEmpty() ? QStringLiteral("Dati.ini") : found;
    }
    const QString found = findFile(QDir(PathProgramma + QStringLiteral("DATI")), upper);
    return QStringLiteral("DATI/") + (found.isEmpty() ? upper : found);
}

struct Spostamento {
    QString nome;         // in the work folder
    QString destinazione; // relative to the program folder
};

void scriviElenco(const std::vector<Spostamento> &elenco)
{
    QByteArray text;
    for (const Spostamento &s : elenco)
        text += s.nome.toUtf8() + '\t' + s.destinazione.toUtf8() + '\n';
    text += QByteArray(kFine) + '\n';
    const QString temp = cartellaLavoro() + QStringLiteral("/ELENCO.tmp");
    QFile f(temp);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size() || !f.flush() ||
        ::fsync(f.handle()) != 0)
        throw std::runtime_error(QStringLiteral("Impossibile scrivere %1.").arg(temp).toStdString());
    f.close();
    db::faults::point();
    const QString path = cartellaLavoro() + QLatin1Char('/') + QLatin1String(kElenco);
    if (std::rename(encoded(temp).constData(), encoded(path).constData()) != 0 ||
        !syncFolder(cartellaLavoro()))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere %1.").arg(path).toStdString());
    db::faults::point();
}

std::vector<Spostamento> leggiElenco()
{
    const QString path = cartellaLavoro() + QLatin1Char('/') + QLatin1String(kElenco);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossibile leggere %1.").arg(path).toStdString());
    const QList<QByteArray> lines = f.readAll().split('\n');
    std::vector<Spostamento> out;
    bool fine = false;
    for (const QByteArray &line : lines) {
        if (line == kFine) {
            fine = true;
            break;
        }
        const QList<QByteArray> parts = line.split('\t');
        const QString nome = QString::fromUtf8(parts.value(0));
        const QString dest = QString::fromUtf8(parts.value(1));
        const bool inDati = dest.startsWith(QLatin1String("DATI/")) && plat::Zip::isBareName(dest.mid(5));
        if (parts.size() != 2 || !plat::Zip::isBareName(nome) || (!inDati && !plat::Zip::isBareName(dest)))
            break;
        out.push_back({nome, dest});
    }
    if (!fine)
        throw std::runtime_error(
            QStringLiteral("Il ripristino dell'archivio interrotto non può essere completato: l'elenco %1 è "
                           "danneggiato.")
                .arg(path)
                .toStdString());
    return out;
}

// Moves every file still in the work folder to its place, then clears the work folder away.
// Each step can be repeated after an interruption.
void completa()
{
    const QString lavoro = cartellaLavoro();
    for (const Spostamento &s : leggiElenco()) {
        const QString from = lavoro + QLatin1Char('/') + s.nome;
        if (!QFileInfo::exists(from))
            continue; // moved before the interruption
        db::faults::point();
        const QString to = PathProgramma + s.destinazione;
        if (std::rename(encoded(from).constData(), encoded(to).constData()) != 0)
            throw std::runtime_error(QStringLiteral("Ripristino non concluso: impossibile sostituire %1.\r"
                                                    "Il ripristino sarà completato al prossimo avvio.")
                                         .arg(QDir::toNativeSeparators(to))
                                         .toStdString());
    }
    db::faults::point();
    if (!syncFolder(PathProgramma + QStringLiteral("DATI")) || !syncFolder(PathProgramma))
        throw std::runtime_error(
            QStringLiteral("Ripristino non concluso: impossibile registrare su disco la "
                           "cartella DATI.\rIl ripristino sarà completato al prossimo avvio.")
                .toStdString());
    db::faults::point();
    removeTree(cartellaFatta());
    if (std::rename(encoded(lavoro).constData(), encoded(cartellaFatta()).constData()) == 0) {
        syncFolder(PathProgramma);
        db::faults::point();
        removeTree(cartellaFatta());
    }
}

bool stessoTipo(db::FieldType a, db::FieldType b)
{
    auto gruppo = [](db::FieldType t) {
        switch (t) {
        case db::FieldType::Float:
            return db::FieldType::Numeric;
        case db::FieldType::Binary:
            return db::FieldType::Memo;
        default:
            return t;
        }
    };
    return gruppo(a) == gruppo(b);
}

} // namespace

QString controllaTabella(const QString &dbfPath, const QString &name)
{
    const QFileInfo fi(dbfPath);
    if (fi.isSymLink() || !fi.isFile())
        return QStringLiteral("non è un file");
    const db::TableDef *def = db::findTableDef(name);
    if (!def)
        return QStringLiteral("tabella sconosciuta");
    QFile file(dbfPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("impossibile leggere il file");
    const QByteArray head = file.read(32);
    const qint64 size = file.size();
    file.close();
    if (head.size() < 32)
        return QStringLiteral("file troppo corto per una tabella (%1 byte)").arg(size);
    auto le = [&head](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint64(static_cast<unsigned char>(head[at + i])) << (8 * i);
        return v;
    };
    const quint64 count = le(4, 4);
    const quint64 headerLength = le(8, 2);
    const quint64 recordLength = le(10, 2);
    try {
        const std::unique_ptr<db::DbfFile> table = db::DbfFile::open(dbfPath, true);
        if (headerLength + count * recordLength > quint64(size))
            return QStringLiteral("l'intestazione indica %1 righe ma il file ne contiene %2")
                .arg(count)
                .arg(table->recordCount());
        const QStringList aggiunte = SchemaUpgrade::addedColumns(def->name);
        for (const db::FieldDef &column : def->fields) {
            const int at = table->fieldIndex(column.name);
            if (at < 0) {
                if (!aggiunte.contains(column.name))
                    return QStringLiteral("manca la colonna %1 della tabella %2").arg(column.name, def->name);
                continue;
            }
            if (!stessoTipo(table->fields()[size_t(at)].type, column.type))
                return QStringLiteral("la colonna %1 non è del tipo della tabella %2")
                    .arg(column.name, def->name);
        }
    } catch (const db::DbError &e) {
        QString why = e.message();
        const QString prefix = QStringLiteral("Tabella ");
        const qsizetype colon = why.indexOf(QLatin1String(": "));
        if (why.startsWith(prefix) && colon > 0)
            why = why.mid(colon + 2);
        return why;
    }
    return {};
}

QString esegui(const QString &archivePath, const QStringList &names, int &files)
{
    files = 0;
    const QString lavoro = cartellaLavoro();
    const QString rifiuto = QStringLiteral("\rNessun file è stato ripristinato.");
    if (QFileInfo::exists(lavoro + QLatin1Char('/') + QLatin1String(kElenco)))
        return QStringLiteral("Un ripristino precedente non si è concluso: chiudere e riaprire il programma "
                              "per completarlo.");
    for (const QString &folder : {PathProgramma, PathProgramma + QStringLiteral("DATI")}) {
        if (!QFileInfo(folder).isWritable())
            return QStringLiteral("Impossibile scrivere nella cartella %1.")
                       .arg(QDir::toNativeSeparators(folder)) +
                   rifiuto;
    }
    removeTree(cartellaFatta());
    removeTree(lavoro);
    if (!QDir().mkdir(lavoro))
        return QStringLiteral("Impossibile creare la cartella di lavoro %1.")
                   .arg(QDir::toNativeSeparators(lavoro)) +
               rifiuto;
    db::faults::point();

    struct Pulizia {
        QString cartella;
        bool tieni = false;
        ~Pulizia()
        {
            if (!tieni)
                removeTree(cartella);
        }
    } pulizia{lavoro};

    QSet<QString> upper;
    for (const QString &name : names)
        upper.insert(name.toUpper());

    // Every entry read and flushed into the work folder.
    const QDir dirLavoro(lavoro);
    const plat::Zip::Result extracted = plat::Zip::extractAll(archivePath, [&](const QString &name) {
        db::faults::point();
        return dirLavoro.filePath(name.toUpper());
    });
    if (!extracted)
        return extracted.error + rifiuto;

    // Every table checked as the table of its name, with its memo file.
    for (const QString &name : upper) {
        const QFileInfo fi(name);
        const QString base = fi.completeBaseName();
        const QString ext = fi.suffix();
        if (ext == QLatin1String("DBT") && !upper.contains(base + QStringLiteral(".DBF")))
            return QStringLiteral("Il file \"%1\" dell'archivio non ha la sua tabella %2.DBF.")
                       .arg(name, base) +
                   rifiuto;
        if (ext != QLatin1String("DBF"))
            continue;
        const QString why = controllaTabella(dirLavoro.filePath(name), base);
        if (!why.isEmpty())
            return QStringLiteral("Il file \"%1\" dell'archivio non è una tabella valida: %2.")
                       .arg(name, why) +
                   rifiuto;
    }

    std::vector<Spostamento> elenco;
    for (const QString &name : names)
        elenco.push_back({name.toUpper(), destinazione(name.toUpper())});
    try {
        scriviElenco(elenco);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what()) + rifiuto;
    }
    // Decided: from here an interruption is finished at the next start.
    pulizia.tieni = true;
    completa();
    files = int(elenco.size());
    return {};
}

bool inSospeso()
{
    return QFileInfo::exists(cartellaLavoro() + QLatin1Char('/') + QLatin1String(kElenco));
}

Esito recupera()
{
    Esito esito = Esito::Nessuno;
    if (QFileInfo(cartellaLavoro()).isDir()) {
        if (QFileInfo::exists(cartellaLavoro() + QLatin1Char('/') + QLatin1String(kElenco))) {
            completa();
            esito = Esito::Completato;
        } else {
            if (!removeTree(cartellaLavoro()))
                throw std::runtime_error(QStringLiteral("Impossibile eliminare la cartella %1.")
                                             .arg(QDir::toNativeSeparators(cartellaLavoro()))
                                             .toStdString());
            esito = Esito::Annullato;
        }
    }
    if (QFileInfo(cartellaFatta()).exists()) {
        removeTree(cartellaFatta());
        if (esito == Esito::Nessuno)
            esito = Esito::Completato;
    }
    return esito;
}

QString messaggio(Esito esito)
{
    switch (esito) {
    case Esito::Completato:
        return QStringLiteral("Il ripristino dell'archivio era stato interrotto prima della fine ed è stato "
                              "completato: gli archivi sono quelli del file di salvataggio.");
    case Esito::Annullato:
        return QStringLiteral("Il ripristino dell'archivio era stato interrotto prima della fine ed è stato "
                              "annullato: gli archivi sono rimasti quelli di prima.");
    case Esito::Nessuno:
        break;
    }
    return {};
}

} // namespace Ripristino
