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
#include <atomic>
#include <exception>
#include <functional>
#include <system_error>
#include <thread>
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

// Opens the file of `tabella` for a direct read of `colonne`, their definitions in `defs`; false
// when the rows must go through a cursor instead (see PerOgniRiga).
template <size_t N>
bool ApriRighe(db::Database &db, const QString &tabella, const std::array<Colonna, N> &colonne, FileRighe &file,
               std::array<const db::FieldDef *, N> &defs)
{
    if (db.inTransaction())
        return false;
    const QString path = db.resolve(tabella);
    return !path.isEmpty() && file.apri(path) && file.righe() != 0 && ColonneDi(file, colonne, defs);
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
    FileRighe file;
    std::array<const db::FieldDef *, N> defs{};
    if (!ApriRighe(db, tabella, colonne, file, defs))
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

// How many readers PerOgniRigaAFette may use for a file of `righe` rows of `lunghezza` bytes: one
// for a small file, up to four for a big one (never more than the processor's cores).
size_t FetteDi(size_t righe, size_t lunghezza);

// As PerOgniRiga, with the file read by `fette` readers side by side (FetteDi), each a run of whole
// blocks: riga(k, row, defs) is called by reader k for the rows of its run, in stored order, and
// the runs follow one another in the file, so a caller that keeps what each reader gathers apart
// and puts the parts together in reader order sees the rows in stored order. `prima(fette)` is
// called once with the number of readers before any row. False, having called nothing, as for
// PerOgniRiga; a read error or an exception of `riga` reaches the caller after every reader
// stopped. With `mentre`, the caller's thread runs it while every run is read by a helper (an
// exception of it stops the readers and reaches the caller).
template <size_t N, class P, class F>
bool PerOgniRigaAFette(db::Database &db, const QString &tabella, const std::array<Colonna, N> &colonne,
                       P &&prima, F &&riga, const std::function<void()> &mentre = {})
{
    FileRighe file;
    std::array<const db::FieldDef *, N> defs{};
    if (!ApriRighe(db, tabella, colonne, file, defs))
        return false;
    const size_t lung = file.lunghezza(), perBlocco = std::max<size_t>(1, (size_t(256) << 10) / lung);
    const size_t blocchi = (file.righe() + perBlocco - 1) / perBlocco;
    const size_t fette = FetteDi(file.righe(), lung);
    prima(fette);
    std::vector<std::exception_ptr> errori(fette);
    std::atomic<bool> fermo{false};
    const auto lettore = [&](size_t k) noexcept {
        try {
            std::vector<char> buf(perBlocco * lung);
            const size_t da = blocchi * k / fette, a = blocchi * (k + 1) / fette;
            for (size_t b = da; b < a && !fermo.load(std::memory_order_relaxed); ++b) {
                const uint32_t inizio = uint32_t(b * perBlocco);
                const size_t quante = std::min<size_t>(perBlocco, file.righe() - inizio);
                if (!file.leggi(buf.data(), inizio, quante))
                    throw db::DbError(QStringLiteral("Tabella %1: errore di lettura").arg(tabella));
                const char *r = buf.data();
                for (size_t i = 0; i < quante; ++i, r += lung)
                    if (*r != '*')
                        riga(k, r, defs);
            }
        } catch (...) {
            errori[k] = std::current_exception();
            fermo = true;
        }
    };
    std::vector<std::thread> aiutanti;
    std::vector<size_t> qui; // readers no thread could be started for
    for (size_t k = mentre ? 0 : 1; k < fette; ++k) {
        try {
            aiutanti.emplace_back(lettore, k);
        } catch (const std::system_error &) {
            qui.push_back(k);
        }
    }
    std::exception_ptr suo;
    if (mentre) {
        try {
            mentre();
        } catch (...) {
            suo = std::current_exception();
            fermo = true;
        }
    } else {
        lettore(0);
    }
    for (const size_t k : qui)
        lettore(k);
    for (std::thread &t : aiutanti)
        t.join();
    if (suo)
        std::rethrow_exception(suo);
    for (const std::exception_ptr &e : errori)
        if (e)
            std::rethrow_exception(e);
    return true;
}

} // namespace righe
