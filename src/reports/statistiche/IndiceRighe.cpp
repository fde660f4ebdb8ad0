#include "reports/statistiche/IndiceRighe.h"

#include "db/WriteMarks.h"

#include <QFile>

#include <map>
#include <mutex>

namespace righe {

MarcaFile MarcaFile::di(const QString &path)
{
    MarcaFile m;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return m;
    m.esiste = true;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime = st.st_mtim;
    m.ctime = st.st_ctim;
    m.scritture = db::fileWriteMark(st.st_dev, st.st_ino);
    return m;
}

bool MarcaFile::operator==(const MarcaFile &o) const
{
    // A file that could not be looked at is never taken for unchanged.
    return esiste && o.esiste && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec && scritture == o.scritture;
}

void IndiceValori::aggiungi(uint32_t riga, double valore)
{
    uint32_t v = kNessuno;
    if (valore >= 0 && valore <= kMassimo && valore == std::floor(valore))
        v = valore < double(kGrande) ? uint32_t(valore) : kGrande;
    if (m_valori.size() < riga)
        m_valori.resize(riga, kNessuno); // deleted rows, and rows without a value, between
    m_valori.push_back(v);
}

std::vector<uint32_t> IndiceValori::righe(uint64_t valore) const
{
    const uint32_t cerca = valore < kGrande ? uint32_t(valore) : kGrande;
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
