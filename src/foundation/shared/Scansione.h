#pragma once

// One table read straight from its file, from the first row to the last, in large blocks of whole
// rows: no cursor, no in-memory copy, no tags. A pass over a million lines costs little more than
// reading the file.

#include "db/Dbf.h"
#include "db/DbfHeader.h"
#include "db/FileIo.h"
#include "db/Table.h"
#include "foundation/shared/Aiutanti.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Deleted rows are left out.
// The header is read as the file layer reads it; rows are handed over as the bytes on disk.
class Scansione {
  public:
    // Rows are read in blocks that stay in the processor's cache while they are summed.
    static constexpr size_t kBlocco = size_t(256) << 10;

    Scansione(db::Database &db, const QString &tabella) : Scansione(percorso(db, tabella), tabella) {}
    // The table's file found beforehand (percorso): the scan touches nothing of the database, so
    // it may run on a thread of its own.
    Scansione(const QString &path, const QString &tabella) : m_tabella(tabella), m_path(path)
    {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0)
            fail(QStringLiteral("impossibile aprire il file (%1)").arg(db::errnoText()));
        leggiIntestazione();
    }
    ~Scansione()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Scansione(const Scansione &) = delete;
    Scansione &operator=(const Scansione &) = delete;

    // The file of `tabella` in the database's folder; DbError when there is none.
    static QString percorso(db::Database &db, const QString &tabella)
    {
        const QString path = db.resolve(tabella);
        if (path.isEmpty())
            throw db::DbError(QStringLiteral("Tabella %1: file inesistente in %2")
                                  .arg(tabella, QDir::toNativeSeparators(db.folder())));
        return path;
    }

    // The column `nome`, nullptr when the file has none.
    const db::FieldDef *trova(const char *nome) const
    {
        for (const db::FieldDef &f : m_campi)
            if (f.name == QLatin1String(nome))
                return &f;
        return nullptr;
    }

    const db::FieldDef &campo(const char *nome) const
    {
        for (const db::FieldDef &f : m_campi)
            if (f.name == QLatin1String(nome))
                return f;
        throw db::DbError(
            QStringLiteral("Tabella %1: colonna %2 inesistente").arg(m_tabella, QLatin1String(nome)));
    }

    template <class F> void perOgniRiga(F &&riga)
    {
        if (m_righe == 0)
            return;
        const size_t lung = size_t(m_lungRiga);
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        const size_t perBlocco = std::max<size_t>(1, kBlocco / lung);
        std::vector<char> buf(perBlocco * lung);
        uint64_t fatte = 0;
        off_t at = off_t(m_lungIntestazione);
        while (fatte < m_righe) {
            const size_t n = size_t(std::min<uint64_t>(perBlocco, m_righe - fatte));
            leggi(buf.data(), n * lung, at);
            const char *p = buf.data();
            for (size_t i = 0; i < n; ++i, p += lung)
                if (*p != '*')
                    riga(p);
            fatte += n;
            at += off_t(n * lung);
        }
    }

    // Rows in blocks for readers working side by side: block b holds rows
    // [b * righePerBlocco(), ...). Reading is safe from several threads (pread).
    size_t righePerBlocco() const { return std::max<size_t>(1, kBlocco / size_t(m_lungRiga)); }
    uint32_t righe() const { return m_righe; }
    size_t lunghezzaRiga() const { return size_t(m_lungRiga); }
    void leggiRighe(char *dove, uint32_t prima, size_t quante) const
    {
        leggi(dove, quante * size_t(m_lungRiga), off_t(m_lungIntestazione) + off_t(prima) * m_lungRiga);
    }

    // Reads the blocks on a few threads (the copy from the page cache and the number parsing are
    // most of the work) and hands each live row to a decoder made once per thread by `fabbrica`:
    // void(const char *riga, std::vector<T> &blocco). The blocks come back in file order, so a
    // caller walking them sees the rows as one pass from the first to the last. The first error
    // of any thread stops the others and is thrown here.
    template <class T, class Fabbrica> std::vector<std::vector<T>> perBlocchi(Fabbrica fabbrica) const
    {
        const size_t perBlocco = righePerBlocco(), lung = lunghezzaRiga();
        const size_t blocchi = (size_t(m_righe) + perBlocco - 1) / perBlocco;
        std::vector<std::vector<T>> uscite(blocchi);
        if (blocchi == 0)
            return uscite;
        InPezzi(blocchi, [&] {
            return [&, decodifica = fabbrica(), buf = std::vector<char>(perBlocco * lung)](size_t b) mutable {
                const uint32_t prima = uint32_t(b * perBlocco);
                const size_t quante = std::min<size_t>(perBlocco, m_righe - prima);
                leggiRighe(buf.data(), prima, quante);
                const char *p = buf.data();
                for (size_t i = 0; i < quante; ++i, p += lung)
                    if (*p != '*')
                        decodifica(p, uscite[b]);
            };
        });
        return uscite;
    }

  private:
    [[noreturn]] void fail(const QString &cosa) const
    {
        throw db::DbError(QStringLiteral("Tabella %1: %2").arg(QDir::toNativeSeparators(m_path), cosa));
    }

    void leggi(void *dove, size_t n, off_t at) const
    {
        auto *p = static_cast<char *>(dove);
        while (n > 0) {
            const ssize_t r = ::pread(m_fd, p, n, at);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                fail(r < 0 ? QStringLiteral("errore di lettura (%1)").arg(db::errnoText())
                           : QStringLiteral("file troncato"));
            p += r;
            n -= size_t(r);
            at += r;
        }
    }

    void leggiIntestazione()
    {
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode))
            fail(QStringLiteral("non è un file"));
        const uint64_t dimensione = uint64_t(st.st_size);
        db::DbfHeader intestazione;
        QString perche;
        if (!db::readDbfHeader(m_fd, dimensione, intestazione, perche))
            fail(perche);
        m_righe = intestazione.count;
        m_lungIntestazione = intestazione.headerLength;
        m_lungRiga = intestazione.recordLength;
        m_campi = std::move(intestazione.fields);
        if (dimensione < uint64_t(m_lungIntestazione) + uint64_t(m_righe) * uint64_t(m_lungRiga))
            fail(QStringLiteral("file troncato: l'intestazione dichiara %1 righe").arg(m_righe));
    }

    QString m_tabella;
    QString m_path;
    int m_fd = -1;
    uint32_t m_righe = 0;
    int m_lungIntestazione = 0;
    int m_lungRiga = 0;
    std::vector<db::FieldDef> m_campi;
};
