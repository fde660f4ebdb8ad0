/*
 * Lets the import of a file survive an interruption by leaving two traces on disk, a note and a
 * changed file name. Taking a file writes the note first and renames second; finishing or undoing
 * settles the file first and removes the note last, so the note is there whenever the file may be
 * in between. At the next start the counter value in the note is compared with the stored one to
 * decide which way to settle. Folders are flushed after each step, to keep that order on disk too.
 */
#include "PresaInCarico.h"

#include "db/FileIo.h"
#include "db/Journal.h"
#include "db/Table.h"
#include "foundation/shared/Counters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

using db::errnoText;

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Flushing a file does not cover its entry in the folder, so a rename or removal is made lasting
// by flushing the folder itself. This is a best effort: a folder that cannot be opened is passed
// over.
void syncFolder(const QString &folder)
{
    const int fd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// What recupera needs to settle an import: the original and the taken path, the counter's name,
// and its value before any document was stored.
struct Nota {
    QString file;
    QString presa;
    QString contatore;
    int valore = 0;
};

// Written beside the tables and flushed, by a rename, so it is either whole or absent.
void scriviNota(const QString &cartellaDati, const Nota &n)
{
    const QString path = QDir(cartellaDati).filePath(TPresaInCarico::nomeNota());
    const QString temp = path + QStringLiteral(".tmp");
    // One value to a line, closed by "FINE", by which leggiNota recognises a complete note.
    const QByteArray text = n.file.toUtf8() + '\n' + n.presa.toUtf8() + '\n' + n.contatore.toUtf8() + '\n' +
                            QByteArray::number(n.valore) + "\nFINE\n";
    QFile f(temp);
    // Each step runs only if the one before succeeded. The bytes must be on disk before the
    // rename, or a power cut could leave the final name on an incomplete note.
    bool ok = f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size() &&
              f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    ok = ok && std::rename(encoded(temp).constData(), encoded(path).constData()) == 0;
    if (!ok) {
        // Taken before the removal, which could change errno.
        const QString why = errnoText();
        QFile::remove(temp);
        throw std::runtime_error(
            QStringLiteral("Impossibile scrivere %1 (%2): il file %3 non è stato importato.")
                .arg(QDir::toNativeSeparators(path), why, QFileInfo(n.file).fileName())
                .toStdString());
    }
    syncFolder(cartellaDati);
}

// False means there is no note to read, the usual case at start; a note that is there but
// incomplete throws.
bool leggiNota(const QString &cartellaDati, Nota &n)
{
    QFile f(QDir(cartellaDati).filePath(TPresaInCarico::nomeNota()));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> righe = f.readAll().split('\n');
    bool ok = false;
    // value() gives an empty item past the end, so a short note reaches the check below instead of
    // reading out of range.
    n.file = QString::fromUtf8(righe.value(0));
    n.presa = QString::fromUtf8(righe.value(1));
    n.contatore = QString::fromUtf8(righe.value(2));
    n.valore = righe.value(3).toInt(&ok);
    if (!ok || righe.value(4) != "FINE" || n.file.isEmpty() || n.presa.isEmpty() || n.contatore.isEmpty())
        throw std::runtime_error(QStringLiteral("La nota %1 di un'importazione dal terminale è danneggiata.")
                                     .arg(QDir::toNativeSeparators(f.fileName()))
                                     .toStdString());
    return true;
}

void togliNota(const QString &cartellaDati)
{
    QFile::remove(QDir(cartellaDati).filePath(TPresaInCarico::nomeNota()));
    syncFolder(cartellaDati);
}

// The stored last number of a counter.
int ultimo(db::Database &db, const QString &contatore)
{
    // A step of 0 gives the next number without taking it: if the next is 42, the last is 41.
    return NextCounter(db, contatore, 0) - 1;
}

} // namespace

QString TPresaInCarico::nomeNota()
{
    return QStringLiteral("PALMARE.IMP");
}

// The note goes first: a stop between the two steps leaves a note and an untouched file, which
// recupera can settle, while a renamed file without a note would go unnoticed. The counter is read
// here because it must be the value before the documents are stored.
TPresaInCarico::TPresaInCarico(db::Database &db, const QString &file, const QString &contatore)
    : m_cartellaDati(db.folder()), m_file(file), m_presa(file + QStringLiteral(".presa"))
{
    scriviNota(m_cartellaDati, {m_file, m_presa, contatore, ultimo(db, contatore)});
    db::faults::point();
    if (std::rename(encoded(m_file).constData(), encoded(m_presa).constData()) != 0) {
        const QString why = errnoText();
        // Cleaned up here because the destructor does not run when a constructor throws.
        togliNota(m_cartellaDati);
        throw std::runtime_error(QStringLiteral("Impossibile rinominare il file %1 per importarlo (%2).\r"
                                                "Il file non è stato importato.")
                                     .arg(QFileInfo(m_file).fileName(), why)
                                     .toStdString());
    }
    syncFolder(QFileInfo(m_file).absolutePath());
    db::faults::point();
}

// Reached without concludi when storing threw, which is what gives the file its name back.
TPresaInCarico::~TPresaInCarico()
{
    if (!m_concluso)
        annulla();
}

void TPresaInCarico::annulla()
{
    // Failing here leaves the note, and the next start puts the file back.
    if (std::rename(encoded(m_presa).constData(), encoded(m_file).constData()) != 0)
        return;
    syncFolder(QFileInfo(m_file).absolutePath());
    togliNota(m_cartellaDati);
}

void TPresaInCarico::concludi()
{
    // Set before anything else: if a later step throws, the destructor must not restore the name
    // of a file whose documents are stored, or it would be imported twice.
    m_concluso = true;
    db::faults::point();
    QFile::remove(m_presa); // a file left under the taken name is never imported again
    syncFolder(QFileInfo(m_file).absolutePath());
    db::faults::point();
    togliNota(m_cartellaDati);
}

QString TPresaInCarico::recupera(db::Database &db)
{
    Nota n;
    if (!leggiNota(db.folder(), n))
        return {};
    const QString nome = QFileInfo(n.file).fileName();
    QString messaggio;
    // With 41 in the note, a counter still at 41 means nothing was stored, and any other value,
    // such as 43, that the documents are in.
    if (ultimo(db, n.contatore) != n.valore) {
        // The taken file may already be gone, if the stop came after its removal but before the
        // note's.
        if (QFileInfo::exists(n.presa) && !QFile::remove(n.presa))
            throw std::runtime_error(QStringLiteral("Impossibile eliminare il file %1 (%2).")
                                         .arg(QDir::toNativeSeparators(n.presa), errnoText())
                                         .toStdString());
        messaggio = QStringLiteral("L'importazione del file %1 del terminale era stata interrotta dopo la "
                                   "registrazione dei documenti: l'importazione è completa.")
                        .arg(nome);
    } else {
        // Without a taken file the stop came before the renaming, and the file still has its own
        // name.
        if (QFileInfo::exists(n.presa) &&
            std::rename(encoded(n.presa).constData(), encoded(n.file).constData()) != 0)
            throw std::runtime_error(QStringLiteral("Impossibile rinominare il file %1 (%2).")
                                         .arg(QDir::toNativeSeparators(n.presa), errnoText())
                                         .toStdString());
        messaggio =
            QStringLiteral("L'importazione del file %1 del terminale era stata interrotta prima della "
                           "registrazione dei documenti: nessun documento è stato registrato e il "
                           "file sarà importato di nuovo.")
                .arg(nome);
    }
    syncFolder(QFileInfo(n.file).absolutePath());
    // Reached only once the file is settled; the exceptions above leave the note, so the next
    // start tries again.
    togliNota(db.folder());
    return messaggio;
}
