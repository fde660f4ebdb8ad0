#pragma once

// Reading a whole line table straight from its file for the statistics and the article chart: a
// cursor makes a field object and, for texts, a string for every cell it hands out, and copying the
// million lines of ten years costs more than the sums. The file is read in blocks of whole rows
// instead and the caller reads the few cells it needs of each row with db::cell, as a cursor reads
// them, in stored order.

#include "db/Dbf.h"
#include "db/Table.h"

#include <QString>

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

namespace righe {

// A column the caller reads: numbers (N, F) or text (C).
struct Colonna {
    const char *nome;
    bool numero;
};

// The rows of one table file, read a block at a time.
class FileRighe {
  public:
    // False when the file cannot be read this way: missing, damaged, its header and size
    // disagreeing (rows a kill left past the count, a cut row), or not readable.
    bool apri(const QString &path);
    ~FileRighe();

    const std::vector<db::FieldDef> &campi() const { return m_campi; }
    uint32_t righe() const { return m_righe; }
    size_t lunghezza() const { return size_t(m_lung); }
    // Rows [prima, prima + quante) into `dove`; false on a read error.
    bool leggi(char *dove, uint32_t prima, size_t quante) const;

  private:
    int m_fd = -1;
    uint32_t m_righe = 0;
    int m_intestazione = 0, m_lung = 0;
    std::vector<db::FieldDef> m_campi;
};

// The definitions of `colonne` in `file`; false when a column is missing or of another kind.
template <size_t N>
bool ColonneDi(const FileRighe &file, const std::array<Colonna, N> &colonne,
               std::array<const db::FieldDef *, N> &defs)
{
    for (size_t i = 0; i < N; ++i) {
        defs[i] = nullptr;
        for (const db::FieldDef &f : file.campi())
            if (f.name.compare(QLatin1String(colonne[i].nome), Qt::CaseInsensitive) == 0)
                defs[i] = &f;
        if (!defs[i] ||
            (colonne[i].numero ? !defs[i]->isNumber() : defs[i]->type != db::FieldType::Character))
            return false;
    }
    return true;
}

// Calls riga(const char *row, const std::array<const db::FieldDef *, N> &) for every row that is
// not deleted, in stored order; a `riga` taking a third argument gets the row's number too.
// Returns false, having called nothing, when the rows must be read through a cursor instead: a
// transaction is open (its rows reach the file at the commit), the file cannot be read directly,
// it holds no row, or a column is missing or of another kind; the cursor then reports what is
// wrong as it always has.
template <size_t N, class F>
bool PerOgniRiga(db::Database &db, const QString &tabella, const std::array<Colonna, N> &colonne, F &&riga)
{
    if (db.inTransaction())
        return false;
    const QString path = db.resolve(tabella);
    FileRighe file;
    if (path.isEmpty() || !file.apri(path) || file.righe() == 0)
        return false;
    std::array<const db::FieldDef *, N> defs{};
    if (!ColonneDi(file, colonne, defs))
        return false;
    // Blocks small enough to stay in the processor's cache while their rows are read.
    const size_t lung = file.lunghezza(), perBlocco = std::max<size_t>(1, (size_t(256) << 10) / lung);
    std::vector<char> buf(perBlocco * lung);
    for (uint32_t prima = 0; prima < file.righe(); prima += uint32_t(perBlocco)) {
        const size_t quante = std::min<size_t>(perBlocco, file.righe() - prima);
        if (!file.leggi(buf.data(), prima, quante)) {
            // Not one row has been handed over only when the first block failed.
            if (prima == 0)
                return false;
            throw db::DbError(QStringLiteral("Tabella %1: errore di lettura").arg(tabella));
        }
        const char *r = buf.data();
        for (size_t i = 0; i < quante; ++i, r += lung) {
            if (*r == '*')
                continue;
            if constexpr (std::is_invocable_v<F &, const char *, decltype(defs) &, uint32_t>)
                riga(r, defs, prima + uint32_t(i));
            else
                riga(r, defs);
        }
    }
    return true;
}

} // namespace righe
