#pragma once

// The value of a numeric column (the article code) of every row of a line table, kept between two
// uses: the chart of one article then reads that article's few hundred rows instead of the whole
// file (337 MB over ten years). An index is made during a pass that reads the file through anyway, and serves
// only while the file is what it was then: the same file (device and inode), size, modification and change
// times, and no write by the engine since (db/WriteMarks.h), which catches two writes in one tick
// of the clock. Anything else reads the file through again and makes a new index.

#include "db/WriteMarks.h"
#include "reports/statistiche/RigheFile.h"

#include <QString>

#include <cmath>
#include <memory>
#include <vector>


namespace righe {

// What a file looked like; any write moves one of these.
struct MarcaFile {
    db::FileStamp file;
    uint64_t scritture = 0; // db::fileWriteMark

    static MarcaFile di(const QString &path);
    bool operator==(const MarcaFile &o) const;
};

// The value (a whole number, 0 and up) of one numeric column for each live row of a file: finding
// the rows of one value is a scan of four bytes a row, held in memory, instead of the whole file.
class IndiceValori {
  public:
    // The highest value that can match a code of digits; larger ones, and fractions, never do.
    static constexpr double kMassimo = 1e15;

    // Reads `file` through, on a few threads at once, and makes the index of column `def`; the
    // rows that may hold `valore` (as righe() gives them) are copied, whole and in stored order, to
    // `trovate`. False, with nothing kept, when a read fails.
    bool leggi(const FileRighe &file, const db::FieldDef &def, uint64_t valore, std::vector<char> &trovate);
    // The rows that may hold `valore`, ascending: those that do, and those of a value too large for
    // the table (the caller reads them and checks).
    std::vector<uint32_t> righe(uint64_t valore) const;

  private:
    static uint32_t chiave(double valore);
    static uint32_t chiaveCercata(uint64_t valore);

    static constexpr uint32_t kNessuno = UINT32_MAX;    // deleted, or a value no code of digits has
    static constexpr uint32_t kGrande = UINT32_MAX - 1; // a whole value of this size or larger
    std::vector<uint32_t> m_valori;                     // by row number
};

// The index kept for column `colonna` of the file at `path`, when it was made from the file as `m`
// describes it; null otherwise.
std::shared_ptr<const IndiceValori> IndiceValido(const QString &path, const QString &colonna,
                                                 const MarcaFile &m);
void ConservaIndice(const QString &path, const QString &colonna, const MarcaFile &m,
                    std::shared_ptr<const IndiceValori> indice);
// How many indexes this process has made; and dropping them all (the next use reads the files).
int IndiciCostruiti();
void DimenticaIndici();

// Calls riga(const char *row, defs, double value) for the rows that are not deleted and whose first
// column (numeric) may hold `valore`, `value` being its number, in stored order: through the file's
// index when it is valid, otherwise reading the file through and making the index. `riga` checks
// the value itself. Returns false, having called nothing, as PerOgniRiga does.
template <size_t N, class F>
bool PerRigheConValore(db::Database &db, const QString &tabella, const std::array<Colonna, N> &colonne,
                       uint64_t valore, F &&riga)
{
    static_assert(N > 0);
    if (db.inTransaction())
        return false;
    const QString path = db.resolve(tabella);
    if (path.isEmpty())
        return false;
    const QString colonna = QString::fromLatin1(colonne[0].nome);
    const MarcaFile prima = MarcaFile::di(path);
    if (const auto indice = IndiceValido(path, colonna, prima)) {
        FileRighe file;
        std::array<const db::FieldDef *, N> defs{};
        if (file.apri(path) && file.righe() > 0 && ColonneDi(file, colonne, defs)) {
            std::vector<char> buf(file.lunghezza());
            bool letta = false;
            for (const uint32_t r : indice->righe(valore)) {
                if (!file.leggi(buf.data(), r, 1)) {
                    if (!letta)
                        return false;
                    throw db::DbError(QStringLiteral("Tabella %1: errore di lettura").arg(tabella));
                }
                letta = true;
                const char *row = buf.data();
                if (*row != '*' && !db::cell::isBlank(row, *defs[0]))
                    riga(row, defs, db::cell::number(row, *defs[0]));
            }
            return true;
        }
    }
    FileRighe file;
    std::array<const db::FieldDef *, N> defs{};
    if (!file.apri(path) || file.righe() == 0 || !ColonneDi(file, colonne, defs))
        return false;
    auto nuovo = std::make_shared<IndiceValori>();
    std::vector<char> trovate;
    if (!nuovo->leggi(file, *defs[0], valore, trovate))
        return false;
    for (size_t at = 0; at < trovate.size(); at += file.lunghezza()) {
        const char *row = trovate.data() + at;
        riga(row, defs, db::cell::number(row, *defs[0]));
    }
    // Kept only when nothing wrote the file while it was being read.
    if (MarcaFile::di(path) == prima)
        ConservaIndice(path, colonna, prima, std::move(nuovo));
    return true;
}

} // namespace righe
