#include "reports/statistiche/RigheFile.h"

#include "db/DbfHeader.h"
#include "db/FileIo.h"

#include <QFile>

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace righe {

FileRighe::~FileRighe()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FileRighe::apri(const QString &path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    struct stat st {};
    db::DbfHeader intestazione;
    QString perche;
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !db::readDbfHeader(m_fd, uint64_t(st.st_size), intestazione, perche))
        return false;
    m_righe = intestazione.count;
    m_intestazione = intestazione.headerLength;
    m_lung = intestazione.recordLength;
    m_campi = std::move(intestazione.fields);
    // Only a file whose size is exactly its rows (and an end mark) is read here; one that a kill
    // or a cut copy left otherwise is put right by the engine when a cursor opens it.
    const off_t dati = off_t(m_intestazione) + off_t(m_righe) * m_lung;
    if (st.st_size != dati && st.st_size != dati + 1)
        return false;
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool FileRighe::leggi(char *dove, uint32_t prima, size_t quante) const
{
    return db::preadAll(m_fd, dove, quante * lunghezza(), off_t(m_intestazione) + off_t(prima) * m_lung);
}

size_t FetteDi(size_t righe, size_t lunghezza)
{
    // Below a few megabytes a second reader costs more than it saves.
    const size_t byte = righe * lunghezza;
    const size_t fette = byte / (size_t(8) << 20) + 1;
    return std::min<size_t>({fette, 4, std::max(1u, std::thread::hardware_concurrency())});
}

} // namespace righe
