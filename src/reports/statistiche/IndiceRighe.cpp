#include "reports/statistiche/IndiceRighe.h"

#include "db/WriteMarks.h"


#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace righe {

MarcaFile MarcaFile::di(const QString &path)
{
    MarcaFile m{db::fileStamp(path)};
    if (m.file.exists)
        m.scritture = db::fileWriteMark(m.file.dev, m.file.ino);
    return m;
}

bool MarcaFile::operator==(const MarcaFile &o) const
{
    // A file that could not be looked at is never taken for unchanged; a change of attributes
    // alone moves the change time too.
    return file.exists && file.sameModification(o.file) && file.ctime.tv_sec == o.file.ctime.tv_sec &&
           file.ctime.tv_nsec == o.file.ctime.tv_nsec && scritture == o.scritture;
}

uint32_t IndiceValori::chiave(double valore)
{
    if (valore >= 0 && valore <= kMassimo && valore == std::floor(valore))
        return valore < double(kGrande) ? uint32_t(valore) : kGrande;
    return kNessuno;
}

uint32_t IndiceValori::chiaveCercata(uint64_t valore)
{
    return valore < kGrande ? uint32_t(valore) : kGrande;
}

bool IndiceValori::leggi(const FileRighe &file, const db::FieldDef &def, uint64_t valore,
                         std::vector<char> &trovate)
{
    const uint32_t cerca = chiaveCercata(valore);
    const size_t lung = file.lunghezza(), righe = file.righe();
    m_valori.assign(righe, kNessuno);
    // Ten years of lines are a few hundred megabytes: one reader copying them from the system's
    // cache is the whole wait when the chart opens, so a few read slices of the file at once.
    const size_t perBlocco = std::max<size_t>(1, (size_t(256) << 10) / lung);
    const size_t blocchi = (righe + perBlocco - 1) / perBlocco;
    const size_t fili = std::min<size_t>({blocchi / 16 + 1, 4, std::max(1u, std::thread::hardware_concurrency())});
    // Each reader takes a run of whole blocks, so its rows found are in stored order.
    std::vector<std::vector<char>> uscite(fili);
    std::atomic<bool> guasto{false};
    const auto lavoro = [&](size_t f) noexcept {
        try {
            std::vector<char> buf(perBlocco * lung);
            const size_t da = blocchi * f / fili, a = blocchi * (f + 1) / fili;
            for (size_t b = da; b < a && !guasto.load(std::memory_order_relaxed); ++b) {
                const uint32_t prima = uint32_t(b * perBlocco);
                const size_t quante = std::min<size_t>(perBlocco, righe - prima);
                if (!file.leggi(buf.data(), prima, quante)) {
                    guasto = true;
                    return;
                }
                const char *r = buf.data();
                for (size_t i = 0; i < quante; ++i, r += lung) {
                    if (*r == '*' || db::cell::isBlank(r, def))
                        continue;
                    const uint32_t v = chiave(db::cell::number(r, def));
                    m_valori[prima + i] = v;
                    if (v == cerca)
                        uscite[f].insert(uscite[f].end(), r, r + lung);
                }
            }
        } catch (...) {
            guasto = true; // out of memory: the caller reads the table through the cursor
        }
    };
    std::vector<std::thread> aiutanti;
    std::vector<size_t> qui; // slices no thread could be started for
    aiutanti.reserve(fili);
    qui.reserve(fili);
    for (size_t f = 1; f < fili; ++f) {
        try {
            aiutanti.emplace_back(lavoro, f);
        } catch (const std::system_error &) {
            qui.push_back(f);
        }
    }
    lavoro(0);
    for (const size_t f : qui)
        lavoro(f);
    for (std::thread &t : aiutanti)
        t.join();
    if (guasto)
        return false;
    trovate.clear();
    for (const std::vector<char> &u : uscite)
        trovate.insert(trovate.end(), u.begin(), u.end());
    return true;
}

std::vector<uint32_t> IndiceValori::righe(uint64_t valore) const
{
    const uint32_t cerca = chiaveCercata(valore);
    std::vector<uint32_t> trovate;
    for (size_t r = 0; r < m_valori.size(); ++r)
        if (m_valori[r] == cerca)
            trovate.push_back(uint32_t(r));
    return trovate;
}

namespace {

struct Conservato {
    MarcaFile marca;
    std::shared_ptr<const IndiceValori> indice;
};

std::mutex g_lock;
std::map<std::pair<QString, QString>, Conservato> g_indici; // by file and column
int g_costruiti = 0;

// A program works on one folder at a time: the line tables of a few are plenty.
constexpr size_t kConservati = 16;

} // namespace

std::shared_ptr<const IndiceValori> IndiceValido(const QString &path, const QString &colonna,
                                                 const MarcaFile &m)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    const auto at = g_indici.find({path, colonna.toUpper()});
    if (at == g_indici.end())
        return nullptr;
    if (!(at->second.marca == m)) {
        g_indici.erase(at); // the file has changed: its index is of no more use
        return nullptr;
    }
    return at->second.indice;
}

void ConservaIndice(const QString &path, const QString &colonna, const MarcaFile &m,
                    std::shared_ptr<const IndiceValori> indice)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    const std::pair<QString, QString> chiave{path, colonna.toUpper()};
    if (g_indici.size() >= kConservati && !g_indici.count(chiave))
        g_indici.clear();
    g_indici[chiave] = {m, std::move(indice)};
    ++g_costruiti;
}

int IndiciCostruiti()
{
    const std::lock_guard<std::mutex> guard(g_lock);
    return g_costruiti;
}

void DimenticaIndici()
{
    const std::lock_guard<std::mutex> guard(g_lock);
    g_indici.clear();
}

} // namespace righe
