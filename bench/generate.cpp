// bench_generate: writes the benchmark archive (or says where the cached one is).
#include "generator.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        const QString dati = bench::ensureArchive(true);
        std::printf("%s\n", qPrintable(dati));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
