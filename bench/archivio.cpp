// bench_archivio: the archive maintenance on the ten-year archive, against the command-line
// tools doing the same file work, measured in the same run (median of three each, of five for
// "Verifica" and its yardstick, both started with the archive's files in the page cache and nothing
// left to write back):
//   "Salva"    BackupArchivi            vs `zip -9 -j` of the same files    (<= 1.2x)
//   "Carica"   RipristinaArchivio       vs `unzip -o` of that archive       (<= 1.5x)
//   "Verifica" VerificaArchivi          vs `cp -r` of DATI                  (<= 3x)
// The work runs on a copy of the archive in a scratch program folder, so the cached archive is
// left as it was.
#include "platform/Schermi.h"
#include "generator.h"
#include "program.h"
#include "report.h"

#include "foundation/startup/ConfigGlobals.h"
#include "foundation/startup/Data.h"
#include "foundation/maintenance/Salvataggio.h"
#include "foundation/maintenance/Verifica.h"

#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <unistd.h>
#include <map>
#include <string>

namespace {

QString g_root;    // scratch program folder
QString g_archive; // the backup written by "Salva"
std::map<std::string, double> g_median;
QStringList g_problems; // a yardstick or a case that did not compute the same answer

QString dati()
{
    return g_root + QStringLiteral("DATI");
}

int run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The files the backup takes, found as it finds them.
QStringList backupFiles()
{
    QStringList files;
    const QDir d(dati());
    const QStringList present = d.entryList(QDir::Files);
    for (const QString &name : BackupFileNames()) {
        if (name == QLatin1String("DATI.INI")) {
            files << g_root + QStringLiteral("Dati.ini");
            continue;
        }
        for (const QString &p : present)
            if (p.compare(name, Qt::CaseInsensitive) == 0)
                files << d.filePath(p);
    }
    return files;
}

qint64 folderBytes(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

void salva(benchmark::State &state)
{
    for (auto _ : state) {
        bench::turn();
        QElapsedTimer t;
        t.start();
        const int files = BackupArchivi(g_archive, false);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (files != backupFiles().size())
            g_problems << QStringLiteral("Salva archived %1 files").arg(files);
    }
}

void zipYardstick(benchmark::State &state)
{
    const QString out = g_root + QStringLiteral("zip-yardstick.zip");
    for (auto _ : state) {
        QFile::remove(out);
        bench::turn();
        QElapsedTimer t;
        t.start();
        const int rc = run(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-9"),
                                                              QStringLiteral("-j"), out} +
                                                      backupFiles());
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (rc != 0)
            g_problems << QStringLiteral("zip failed");
    }
    // The same entries as ours.
    QProcess a, b;
    a.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), out});
    b.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), g_archive});
    a.waitForFinished(-1);
    b.waitForFinished(-1);
    QStringList za = QString::fromLatin1(a.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QStringList zb = QString::fromLatin1(b.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    for (QString &n : za)
        n = n.toUpper();
    za.sort();
    zb.sort();
    if (za != zb)
        g_problems << QStringLiteral("zip -9 -j holds other entries than Salva's archive");
    QFile::remove(out);
}

void carica(benchmark::State &state)
{
    for (auto _ : state) {
        bench::turn();
        QElapsedTimer t;
        t.start();
        const RestoreResult r = RipristinaArchivio(g_archive);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (r.status != RestoreResult::Restored)
            g_problems << QStringLiteral("Carica: ") + r.error;
        FDB->Database.open(); // the program would restart here
        FDB->OpenTables();
    }
}

void unzipYardstick(benchmark::State &state)
{
    const QString out = g_root + QStringLiteral("unzip-yardstick");
    for (auto _ : state) {
        QDir(out).removeRecursively();
        bench::turn();
        QElapsedTimer t;
        t.start();
        const int rc = run(QStringLiteral("unzip"), {QStringLiteral("-q"), QStringLiteral("-o"), g_archive,
                                                     QStringLiteral("-d"), out});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (rc != 0)
            g_problems << QStringLiteral("unzip failed");
    }
    // The same bytes as the restore put in place.
    qint64 expected = 0;
    for (const QString &f : backupFiles())
        expected += QFileInfo(f).size();
    if (folderBytes(out) != expected)
        g_problems << QStringLiteral("unzip -o extracted another amount of data");
    for (const QString &f : QDir(out).entryList(QDir::Files)) {
        const QString mine =
            f == QLatin1String("DATI.INI") ? g_root + QStringLiteral("Dati.ini") : dati() + '/' + f;
        if (run(QStringLiteral("cmp"), {QStringLiteral("-s"), out + '/' + f, mine}) != 0)
            g_problems << QStringLiteral("restored %1 differs from unzip's").arg(f);
    }
    QDir(out).removeRecursively();
}

// Before each run of "Verifica" and of `cp -r`: every file of DATI read once (both start from the
// page cache) and the writes of earlier runs flushed, so neither pays for the other's leftovers.
void settle()
{
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    QDirIterator it(dati(), QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            while (f.read(buffer.data(), buffer.size()) > 0) {
            }
    }
    ::sync();
}

void verifica(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        bench::turn();
        QElapsedTimer t;
        t.start();
        const QStringList failures = VerificaArchivi(FDB->Database);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!failures.isEmpty())
            g_problems << QStringLiteral("Verifica: ") + failures.join(QStringLiteral("; "));
        FDB->OpenTables();
    }
}

void cpYardstick(benchmark::State &state)
{
    const QString out = g_root + QStringLiteral("cp-yardstick");
    for (auto _ : state) {
        QDir(out).removeRecursively();
        state.PauseTiming();
        settle();
        state.ResumeTiming();
        bench::turn();
        QElapsedTimer t;
        t.start();
        const int rc = run(QStringLiteral("cp"), {QStringLiteral("-r"), dati(), out});
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (rc != 0 || folderBytes(out) != folderBytes(dati()))
            g_problems << QStringLiteral("cp -r copied another amount of data");
    }
    QDir(out).removeRecursively();
}

#define CASE(f)                                                                                              \
    BENCHMARK(f)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(          \
        benchmark::kMillisecond)
CASE(salva);
CASE(zipYardstick);
CASE(carica);
CASE(unzipYardstick);
#define CASE5(f)                                                                                             \
    BENCHMARK(f)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(          \
        benchmark::kMillisecond)
CASE5(verifica);
CASE5(cpYardstick);

void line(const char *what, const char *mine, const char *yard, double limit)
{
    const double a = g_median[mine], b = g_median[yard];
    const double ratio = b > 0 ? a / b : 0;
    std::printf("  %-10s %8.3f s vs %8.3f s  ratio %.2f (target <= %.1fx)  %s\n", what, a, b, ratio, limit,
                ratio > 0 && ratio <= limit ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    plat::Applicazione app(argc, argv); // as the program delivers events
    g_root = bench::workFolder(QStringLiteral("maintenance"));
    if (g_root.isEmpty()) {
        std::printf("cannot copy the archive\n");
        return 1;
    }
    QFile ini(g_root + QStringLiteral("Dati.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[GENERALI]\r\nAUTOSAVE=0\r\n");
    ini.close();
    g_archive = g_root + QStringLiteral("archivio/AR.QVK");
    PathProgramma = g_root;
    FDB = new TFDB;
    FDB->FDBCreate();

    benchmark::Initialize(&argc, argv);
    bench::MedianRecorder reporter(g_median);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nArchive maintenance, medians, against the tools in the same run:\n");
    line("Salva", "salva", "zipYardstick", 1.2);
    line("Carica", "carica", "unzipYardstick", 1.5);
    line("Verifica", "verifica", "cpYardstick", 3.0);
    for (const QString &p : g_problems)
        std::printf("  ** %s\n", qPrintable(p));
    benchmark::Shutdown();
    delete FDB;
    QDir(g_root).removeRecursively();
    return g_problems.isEmpty() ? 0 : 1;
}
