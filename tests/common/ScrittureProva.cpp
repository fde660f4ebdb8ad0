#include "ScrittureProva.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <dlfcn.h>
#include <execinfo.h>

namespace {

// The sanitizers' symbolizer, when the tests are built with them.
using Simbolizza = void (*)(void *pc, const char *fmt, char *out, size_t size);
Simbolizza simbolizzatore()
{
    static const auto f = reinterpret_cast<Simbolizza>(::dlsym(RTLD_DEFAULT, "__sanitizer_symbolize_pc"));
    return f;
}

enum class Origine { Motore, Programma, Prova, Altro };

QString sorgente(void *pc, const char *formato)
{
    char buf[2048] = {};
    simbolizzatore()(pc, formato, buf, sizeof buf);
    return QString::fromLocal8Bit(buf);
}

// Which sources a return address lies in: the engine's, the rest of the program's, the tests', or
// none of them (the system's, Qt's, GoogleTest's).
Origine origine(void *pc)
{
    static std::mutex guard;
    static QHash<void *, Origine> noti;
    std::lock_guard<std::mutex> lock(guard);
    if (const auto it = noti.constFind(pc); it != noti.cend())
        return *it;
    // A file of this project, wherever it was compiled: a path relative to the project, or one
    // with a folder "src" or "tests" outside the system's folders.
    QString file = QDir::cleanPath(sorgente(static_cast<char *>(pc) - 1, "%s"));
    const QString radice = QDir::cleanPath(QStringLiteral(ZEST_SOURCE_DIR)) + QLatin1Char('/');
    if (file.startsWith(radice)) {
        file = file.mid(radice.size());
    } else if (QDir::isAbsolutePath(file)) {
        const qsizetype src = file.indexOf(QLatin1String("/src/"));
        const qsizetype tests = file.indexOf(QLatin1String("/tests/"));
        const qsizetype at = src < 0 ? tests : tests < 0 ? src : std::min(src, tests);
        file = file.startsWith(QLatin1String("/usr/")) || at < 0 ? QString() : file.mid(at + 1);
    }
    while (file.startsWith(QLatin1String("../")))
        file = file.mid(3);
    const Origine o = file.startsWith(QLatin1String("src/db/"))  ? Origine::Motore
                      : file.startsWith(QLatin1String("src/"))   ? Origine::Programma
                      : file.startsWith(QLatin1String("tests/")) ? Origine::Prova
                                                                 : Origine::Altro;
    noti.insert(pc, o);
    return o;
}

// The frames from `da` on; all of them, or the first three on one line.
void stampa(FILE *out, const QString &tabella, void *const *pcs, int da, int n, bool breve)
{
    std::fprintf(out, "Scrittura di %s fuori da un salvataggio:%s", qPrintable(tabella), breve ? "" : "\n");
    for (int i = da; i < n && (!breve || i < da + 3); ++i)
        std::fprintf(out, breve ? " <- %s" : "    %s\n",
                     qPrintable(sorgente(static_cast<char *>(pcs[i]) - 1, "%F %S")));
    if (breve)
        std::fprintf(out, "\n");
    std::fflush(out);
}

} // namespace

bool ScritturaDiProva(const QString &tabella)
{
    if (!simbolizzatore())
        return true; // no way to tell the tests' writes from the program's
    void *pcs[64];
    const int n = ::backtrace(pcs, 64);

    // This check's own frames first, then the engine's: the first frame after them decides.
    bool motore = false;
    for (int i = 0; i < n; ++i) {
        const Origine o = origine(pcs[i]);
        motore = motore || o == Origine::Motore;
        switch (motore ? o : Origine::Altro) {
        case Origine::Motore:
        case Origine::Altro:
            continue;
        case Origine::Prova:
            return true;
        case Origine::Programma:
            if (const char *registro = std::getenv("ZEST_SAVES_AUDIT")) {
                if (FILE *f = std::fopen(registro, "a")) {
                    stampa(f, tabella, pcs, i, n, true);
                    std::fclose(f);
                }
                return true;
            }
            stampa(stderr, tabella, pcs, i, n, false);
            return false;
        }
    }
    return true;
}
