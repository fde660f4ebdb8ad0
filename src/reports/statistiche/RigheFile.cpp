#include "reports/statistiche/RigheFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace righe {

namespace {

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool leggiTutto(int fd, void *dove, size_t n, off_t at)
{
    auto *p = static_cast<char *>(dove);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
        at += r;
    }
    return true;
}

} // namespace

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
    unsigned char h[32];
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 32 || !leggiTutto(m_fd, h, 32, 0))
        return false;
    m_righe = le32(h + 4);
    m_intestazione = le16(h + 8);
    m_lung = le16(h + 10);
    if (m_intestazione < 33 || m_intestazione > st.st_size || m_lung < 2)
        return false;
    std::vector<unsigned char> desc(size_t(m_intestazione - 32));
    if (!leggiTutto(m_fd, desc.data(), desc.size(), 32))
        return false;
    int offset = 1;
    for (size_t at = 0; at + 32 <= desc.size() && desc[at] != 0x0D; at += 32) {
        const unsigned char *d = &desc[at];
        int lungNome = 0;
        while (lungNome < 11 && d[lungNome] != 0)
            ++lungNome;
        db::FieldDef f;
        f.name = QString::fromLatin1(reinterpret_cast<const char *>(d), lungNome).trimmed().toUpper();
        f.type = db::FieldType(d[11]);
        f.width = d[16];
        f.decimals = d[17];
        if (f.type == db::FieldType::Character) {
            f.width = d[16] | (d[17] << 8); // long text widths use both bytes
            f.decimals = 0;
        }
        f.offset = offset;
        offset += f.width;
        m_campi.push_back(f);
    }
    // Only a file whose size is exactly its rows (and an end mark) is read here; one that a kill
    // or a cut copy left otherwise is put right by the engine when a cursor opens it.
    const off_t dati = off_t(m_intestazione) + off_t(m_righe) * m_lung;
    if (m_campi.empty() || offset != m_lung || (st.st_size != dati && st.st_size != dati + 1))
        return false;
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

bool FileRighe::leggi(char *dove, uint32_t prima, size_t quante) const
{
    return leggiTutto(m_fd, dove, quante * lunghezza(), off_t(m_intestazione) + off_t(prima) * m_lung);
}

} // namespace righe
