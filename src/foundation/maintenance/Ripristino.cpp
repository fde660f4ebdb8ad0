#include "foundation/maintenance/Ripristino.h"

#include "db/Catalogue.h"
#include "db/Dbf.h"
#include "db/FileIo.h"
#include "db/Journal.h"
#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/SchemaUpgrade.h"
#include "platform/IniFile.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace Ripristino {

namespace {

using db::syncFolder;

// The list of files to put in place; its presence means the restore was decided.
const char *const kElenco = "ELENCO";
const char *const kFine = "FINE";

QString cartellaLavoro()
{
    return PathProgramma + QStringLiteral("DATI.ripristino");
}

// The work folder on its way out once the new files are all in place, or once the old ones are
// all back.
QString cartellaFatta()
{
    return PathProgramma + QStringLiteral("DATI.ripristino-fatto");
}
QString cartellaAnnullata()
{
    return PathProgramma + QStringLiteral("DATI.ripristino-annullato");
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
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

// Where the old files wait, inside the work folder, until the last new one is in place.
QString cartellaVecchi()
{
    return cartellaLavoro() + QStringLiteral("/VECCHI");
}

// Its presence says the restore is going back to the old files.
const char *const kAnnulla = "ANNULLA";

bool esiste(const QString &path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// A file moved within the program folder; the Italian reason when it cannot be.
void sposta(const QString &da, const QString &a, const QString &cosa)
{
    db::faults::point();
    if (std::rename(encoded(da).constData(), encoded(a).constData()) != 0)
        throw std::runtime_error(QStringLiteral("impossibile %1 %2 (%3)")
                                     .arg(cosa, QDir::toNativeSeparators(da), db::errnoText())
                                     .toStdString());
}

void registra(const QStringList &cartelle)
{
    db::faults::point();
    for (const QString &c : cartelle)
        if (!syncFolder(c))
            throw std::runtime_error(QStringLiteral("impossibile registrare su disco la cartella %1 (%2)")
                                         .arg(QDir::toNativeSeparators(c), db::errnoText())
                                         .toStdString());
}

// The work folder, once nothing in it is needed, out of the way under the name `via` and gone. A
// failure here only leaves a folder that the next start throws away, telling which way it went.
void togliLavoro(const QString &via)
{
    try {
        removeTree(via);
        if (std::rename(encoded(cartellaLavoro()).constData(), encoded(via).constData()) == 0) {
            syncFolder(PathProgramma);
            db::faults::point();
            removeTree(via);
        }
    } catch (const std::exception &) {
    }
}

// Forward: every old file first moved aside (the proof that each can be replaced), then every
// new file into its place, the old ones kept until the last is in. Each step can be repeated
// after an interruption: a new file still in the work folder is not in place yet, an old file
// in VECCHI is aside.
void scambia(const std::vector<Spostamento> &elenco)
{
    const QString lavoro = cartellaLavoro();
    const QString vecchi = cartellaVecchi();
    const QStringList cartelle{PathProgramma + QStringLiteral("DATI"), PathProgramma, vecchi};
    if (!QFileInfo(vecchi).isDir()) {
        if (!QDir().mkdir(vecchi))
            throw std::runtime_error(QStringLiteral("impossibile creare la cartella %1 (%2)")
                                         .arg(QDir::toNativeSeparators(vecchi), db::errnoText())
                                         .toStdString());
        registra({lavoro});
    }
    for (const Spostamento &s : elenco) {
        const QString nuovo = lavoro + QLatin1Char('/') + s.nome;
        const QString posto = PathProgramma + s.destinazione;
        const QString vecchio = vecchi + QLatin1Char('/') + s.nome;
        if (esiste(nuovo) && esiste(posto) && !esiste(vecchio))
            sposta(posto, vecchio, QStringLiteral("sostituire"));
    }
    registra(cartelle);
    for (const Spostamento &s : elenco) {
        const QString nuovo = lavoro + QLatin1Char('/') + s.nome;
        if (esiste(nuovo))
            sposta(nuovo, PathProgramma + s.destinazione, QStringLiteral("mettere al suo posto"));
    }
    registra(cartelle);
}

// Backward: every new file in place back to the work folder, every old one back to its place.
// The mark makes an interruption go on backward at the next start.
void annulla(const std::vector<Spostamento> &elenco)
{
    const QString lavoro = cartellaLavoro();
    const QString vecchi = cartellaVecchi();
    const QString segno = lavoro + QLatin1Char('/') + QLatin1String(kAnnulla);
    if (!esiste(segno)) {
        QFile f(segno);
        if (!f.open(QIODevice::WriteOnly) || ::fsync(f.handle()) != 0)
            throw std::runtime_error(QStringLiteral("impossibile scrivere %1 (%2)")
                                         .arg(QDir::toNativeSeparators(segno), db::errnoText())
                                         .toStdString());
        f.close();
        registra({lavoro});
    }
    for (const Spostamento &s : elenco) {
        const QString nuovo = lavoro + QLatin1Char('/') + s.nome;
        const QString posto = PathProgramma + s.destinazione;
        if (!esiste(nuovo) && esiste(posto))
            sposta(posto, nuovo, QStringLiteral("togliere"));
    }
    for (const Spostamento &s : elenco) {
        const QString vecchio = vecchi + QLatin1Char('/') + s.nome;
        if (esiste(vecchio))
            sposta(vecchio, PathProgramma + s.destinazione, QStringLiteral("rimettere"));
    }
    registra({PathProgramma + QStringLiteral("DATI"), PathProgramma});
    togliLavoro(cartellaAnnullata());
}

QString nonConcluso(const QString &why)
{
    return QStringLiteral(
               "Ripristino non concluso: %1.\rGli archivi di prima saranno rimessi al prossimo avvio.")
        .arg(why);
}

// A decided restore carried to its end, or back to the old files when it cannot get there.
// True when the new files are in place. std::runtime_error when even going back failed.
bool porta(const std::vector<Spostamento> &elenco, QString &perche)
{
    if (!esiste(cartellaLavoro() + QLatin1Char('/') + QLatin1String(kAnnulla))) {
        bool fatto = true;
        try {
            scambia(elenco);
        } catch (const std::exception &e) {
            perche = QString::fromUtf8(e.what());
            fatto = false;
        }
        if (fatto) {
            togliLavoro(cartellaFatta()); // every new file is in place: the old ones can go
            return true;
        }
    }
    try {
        annulla(elenco);
    } catch (const std::exception &e) {
        throw std::runtime_error(nonConcluso(QString::fromUtf8(e.what())).toStdString());
    }
    return false;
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

// A memo file's header names the next free block: one past the file's end by more than a block
// cannot be true (a header claiming 4,294,967,295 blocks of a file of one), and a backup that
// carries one would refuse every note written after it.
QString controllaMemo(const QString &dbtPath, bool dbase3)
{
    if (dbtPath.isEmpty())
        return {};
    QFile memo(dbtPath);
    if (!memo.open(QIODevice::ReadOnly))
        return QStringLiteral("impossibile leggere il file dei memo");
    const QByteArray head = memo.read(24);
    const quint64 size = quint64(memo.size());
    if (head.size() < 24)
        return {}; // told by the table's own check
    auto le = [&head](int at, int bytes) {
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= quint64(static_cast<unsigned char>(head[at + i])) << (8 * i);
        return v;
    };
    quint64 block = 512;
    if (!dbase3 && le(20, 2) >= 64 && le(20, 2) % 64 == 0)
        block = le(20, 2);
    const quint64 next = le(0, 4);
    const quint64 blocks = (size + block - 1) / block;
    if (next > blocks + 1)
        return QStringLiteral("il file dei memo %1 dichiara %2 blocchi ma ne contiene %3")
            .arg(QFileInfo(dbtPath).fileName())
            .arg(next)
            .arg(blocks);
    return {};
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
        // A memo the program would read as empty is no backup to put in place of the shop's.
        if (const QString memo = table->memoDamage(); !memo.isEmpty())
            throw db::DbError(memo.section(QLatin1Char('\r'), 0, 0));
        if (const QString memo = controllaMemo(table->memoPath(), head.at(0) == '\x83'); !memo.isEmpty())
            return memo;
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

qint64 limiteVoce(const QString &name, const QByteArray &head)
{
    auto le = [&head](int at, int bytes) -> quint64 {
        quint64 v = 0;
        for (int i = 0; i < bytes && at + i < head.size(); ++i)
            v |= quint64(static_cast<unsigned char>(head[at + i])) << (8 * i);
        return v;
    };
    const QString ext = QFileInfo(name).suffix().toUpper();
    if (ext == QLatin1String("DBF")) {
        // Shorter than a header: what it holds is what it is, and the check of the table says so.
        if (head.size() < 32)
            return head.size();
        const quint64 recordLength = le(10, 2);
        return qint64(le(8, 2) + (le(4, 4) + 1) * recordLength + 1);
    }
    if (ext == QLatin1String("DBT")) {
        if (head.size() < 24)
            return head.size();
        quint64 block = le(20, 2);
        if (block < 64 || block % 64 != 0)
            block = 512;
        return qint64((std::max<quint64>(le(0, 4), 1) + 1) * block);
    }
    if (ext == QLatin1String("MDX")) {
        if (head.size() < 44)
            return head.size();
        const quint64 blockPages = std::max<quint64>(le(20, 2), 1);
        return qint64((le(32, 4) + blockPages) * 512);
    }
    if (name.compare(QLatin1String("DATI.INI"), Qt::CaseInsensitive) == 0)
        return 1 << 20;
    return -1;
}

QString esegui(const QString &archivePath, const QStringList &names, int &files,
               const std::function<void(int percent)> &progress)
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
    removeTree(cartellaAnnullata());
    removeTree(lavoro);
    if (!QDir().mkdir(lavoro))
        return QStringLiteral("Impossibile creare la cartella di lavoro %1.")
                   .arg(QDir::toNativeSeparators(lavoro)) +
               rifiuto;

    struct Pulizia {
        QString cartella;
        bool tieni = false;
        ~Pulizia()
        {
            if (!tieni)
                removeTree(cartella);
        }
    } pulizia{lavoro};
    db::faults::point();

    QSet<QString> upper;
    for (const QString &name : names)
        upper.insert(name.toUpper());

    // Every entry read and flushed into the work folder.
    const QDir dirLavoro(lavoro);
    const plat::Zip::Result extracted = plat::Zip::extractAll(
        archivePath,
        [&](const QString &name) {
            db::faults::point();
            return dirLavoro.filePath(name.toUpper());
        },
        [](const QString &name, const QByteArray &head) { return plat::Zip::Limit{limiteVoce(name, head), {}}; },
        progress);
    if (!extracted)
        return extracted.error + rifiuto;

    // The settings: a file that holds none would start the program on every default in silence.
    if (upper.contains(QStringLiteral("DATI.INI"))) {
        QFile ini(dirLavoro.filePath(QStringLiteral("DATI.INI")));
        if (!ini.open(QIODevice::ReadOnly))
            return QStringLiteral("Impossibile leggere il file \"DATI.INI\" dell'archivio.") + rifiuto;
        if (const QString why = plat::IniFile::notSettings(ini.readAll()); !why.isEmpty())
            return QStringLiteral("Il file \"DATI.INI\" dell'archivio non è un file di impostazioni valido: %1.")
                       .arg(why) +
                   rifiuto;
    }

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
    // Decided: from here an interruption is finished (or undone) at the next start.
    pulizia.tieni = true;
    QString perche;
    if (!porta(elenco, perche))
        return QStringLiteral("Ripristino non eseguito: %1.\rGli archivi sono rimasti quelli di prima.")
            .arg(perche);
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
            QString perche;
            esito = porta(leggiElenco(), perche) ? Esito::Completato : Esito::Annullato;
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
    if (QFileInfo(cartellaAnnullata()).exists()) {
        removeTree(cartellaAnnullata());
        if (esito == Esito::Nessuno)
            esito = Esito::Annullato;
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
