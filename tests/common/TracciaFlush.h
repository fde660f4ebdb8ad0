#pragma once

// A power cut keeps what was flushed and nothing else. A child of this test program is run under
// strace, and the calls that decide what survives one are read back in order: the flushes of
// files and folders, the renames and the removals. A file replaced by a save survives a power
// cut whole and with its tables when its new content was flushed before the rename, the journal
// that can put it back was on disk before the rename, and its folder was flushed after the rename
// and before the journal was removed.

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "FileBytes.h"
#include "PassiFigli.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

struct Traccia {
    struct Evento {
        enum Tipo { Flush, Rinomina, Rimozione } tipo;
        QString da; // the file flushed, renamed or removed
        QString a;  // the new name of a rename
    };
    std::vector<Evento> eventi;
    QString errore; // why there is no trace
};

// The calls that decide what a crash or a power cut leaves on disk.
inline QString chiamateDecisive()
{
    return QStringLiteral("fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat");
}

// The child's environment with the leak check off: it cannot run under a tracer; the other
// sanitizer checks stay on.
inline QProcessEnvironment ambienteTracciato(const std::map<QString, QString> &env)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : env)
        e.insert(name, value);
    const QString asan = e.value(QStringLiteral("ASAN_OPTIONS"));
    e.insert(QStringLiteral("ASAN_OPTIONS"),
             (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("detect_leaks=0"));
    return e;
}

// A path as the system names it: its folder without symbolic links.
inline QString percorsoReale(const QString &path)
{
    const QFileInfo fi(path);
    const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? fi.absoluteFilePath() : folder + QLatin1Char('/') + fi.fileName();
}

// The tests of `filtro` run as a child under strace with `env` added to its environment.
inline Traccia tracciaFiglio(const QString &filtro, const std::map<QString, QString> &env)
{
    Traccia t;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("strace.txt"));
    QProcess child;
    child.setProcessEnvironment(ambienteTracciato(env));
    child.start(QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-y"), QStringLiteral("-qq"), QStringLiteral("-s"),
                 QStringLiteral("4096"), QStringLiteral("-e"), QStringLiteral("trace=") + chiamateDecisive(),
                 QStringLiteral("-o"), file, QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                 QStringLiteral("--gtest_filter=") + filtro});
    if (!child.waitForFinished(300000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        t.errore = QStringLiteral("the child under strace failed: ") +
                   QString::fromLocal8Bit(child.readAllStandardOutput() + child.readAllStandardError());
        return t;
    }
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        t.errore = QStringLiteral("no trace");
        return t;
    }
    static const QRegularExpression call(QStringLiteral(R"re(^\d+\s+(\w+)\((.*)$)re"));
    static const QRegularExpression fdPath(QStringLiteral(R"re(^\d+<([^>]*)>)re"));
    static const QRegularExpression quoted(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QRegularExpressionMatch m = call.match(QString::fromUtf8(raw));
        if (!m.hasMatch())
            continue; // a call resumed, a signal
        const QString name = m.captured(1);
        const QString args = m.captured(2);
        if (name == QLatin1String("fsync") || name == QLatin1String("fdatasync")) {
            const QRegularExpressionMatch p = fdPath.match(args);
            if (p.hasMatch())
                t.eventi.push_back({Traccia::Evento::Flush, percorsoReale(p.captured(1)), {}});
            continue;
        }
        QStringList paths;
        auto it = quoted.globalMatch(args);
        while (it.hasNext())
            paths << percorsoReale(it.next().captured(1));
        if (name.startsWith(QLatin1String("rename")) && paths.size() >= 2)
            t.eventi.push_back({Traccia::Evento::Rinomina, paths[0], paths[1]});
        else if (name.startsWith(QLatin1String("unlink")) && !paths.isEmpty())
            t.eventi.push_back({Traccia::Evento::Rimozione, paths[0], {}});
    }
    return t;
}

// Whether the last replacement of `file` in the trace survives a power cut with the save whose
// journal is `giornale` (see above).
inline ::testing::AssertionResult sopravviveAlloSpegnimento(const Traccia &t, const QString &file,
                                                            const QString &giornale)
{
    if (!t.errore.isEmpty())
        return ::testing::AssertionFailure() << t.errore.toStdString();
    const QString target = percorsoReale(file);
    const QString jnl = percorsoReale(giornale);
    const QString folder = QFileInfo(target).absolutePath();
    using E = Traccia::Evento;
    long rename = -1;
    for (size_t i = 0; i < t.eventi.size(); ++i)
        if (t.eventi[i].tipo == E::Rinomina && t.eventi[i].a == target)
            rename = long(i);
    if (rename < 0)
        return ::testing::AssertionFailure() << "no rename onto " << target.toStdString();
    const QString temp = t.eventi[size_t(rename)].da;
    bool tempFlushed = false, journalFlushed = false;
    for (long i = 0; i < rename; ++i) {
        const E &e = t.eventi[size_t(i)];
        if (e.tipo == E::Flush && e.da == temp)
            tempFlushed = true;
        if (e.tipo == E::Flush && e.da == jnl)
            journalFlushed = true;
        if (e.tipo == E::Rimozione && e.da == jnl)
            journalFlushed = false; // that save was over
    }
    if (!tempFlushed)
        return ::testing::AssertionFailure() << "the new content was not flushed before its rename";
    if (!journalFlushed)
        return ::testing::AssertionFailure()
               << "no journal was on disk when " << target.toStdString() << " was replaced";
    for (size_t i = size_t(rename) + 1; i < t.eventi.size(); ++i) {
        const E &e = t.eventi[i];
        if (e.tipo == E::Flush && e.da == folder)
            return ::testing::AssertionSuccess();
        if (e.tipo == E::Rimozione && e.da == jnl)
            return ::testing::AssertionFailure() << "the journal was removed before the folder of "
                                                 << target.toStdString() << " was flushed";
    }
    return ::testing::AssertionFailure()
           << "the folder of " << target.toStdString() << " was never flushed after the rename";
}

// A child killed on the spot (SIGKILL, delivered by strace) just before one of its calls that
// rename, remove or flush a file: the `volta`-th call named `chiamata` of a thread.
struct UccisoAllaChiamata {
    QString chiamata;
    long volta = 0;
    std::unique_ptr<QTemporaryDir> cartella;
    QString path() const { return cartella->path() + QLatin1Char('/'); }
};

// The child of `filtro` (given its program folder as ZEST_FIGLIO_CARTELLA, with `env`) run in
// copies of `origine`: first whole, traced, to count its calls; then killed before each of them.
// `intera` gets the folder of the whole run. Unlike the engine's own step points this reaches
// every rename and flush of the process, the ones outside any save included.
inline std::vector<UccisoAllaChiamata> uccisoAdOgniChiamata(const QString &origine, const QString &filtro,
                                                            const std::map<QString, QString> &env,
                                                            std::unique_ptr<QTemporaryDir> &intera)
{
    std::vector<UccisoAllaChiamata> out;
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    auto ambiente = [&](const QString &cartella) {
        std::map<QString, QString> e = env;
        e[QStringLiteral("ZEST_FIGLIO_CARTELLA")] = cartella + QLatin1Char('/');
        return ambienteTracciato(e);
    };
    intera = std::make_unique<QTemporaryDir>();
    copiaCartella(origine, intera->path());
    QTemporaryDir tracce;
    const QString file = tracce.filePath(QStringLiteral("strace.txt"));
    {
        QProcess child;
        child.setProcessEnvironment(ambiente(intera->path()));
        child.start(QStringLiteral("strace"),
                    {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-e"),
                     QStringLiteral("trace=access,") + chiamateDecisive(), QStringLiteral("-o"), file, exe,
                     QStringLiteral("--gtest_filter=") + filtro});
        EXPECT_TRUE(child.waitForFinished(300000));
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    }
    // The calls of the set-up (before the child's mark) are counted, and killed at only from the
    // action on.
    std::map<QString, long> prima, azione;
    bool inAzione = false;
    static const QRegularExpression call(QStringLiteral(R"re(^\d+\s+(\w+)\()re"));
    for (const QByteArray &raw : readAll(file).split('\n')) {
        if (raw.contains("ZEST-INIZIO-AZIONE")) {
            inAzione = true;
            continue;
        }
        const QRegularExpressionMatch m = call.match(QString::fromUtf8(raw));
        if (m.hasMatch() && m.captured(1) != QLatin1String("access"))
            ++(inAzione ? azione : prima)[m.captured(1)];
    }
    EXPECT_TRUE(inAzione) << "the child never reached its action";
    for (const auto &[chiamata, volte] : azione)
        for (long k = prima[chiamata] + 1; k <= prima[chiamata] + volte; ++k) {
            UccisoAllaChiamata f;
            f.chiamata = chiamata;
            f.volta = k;
            f.cartella = std::make_unique<QTemporaryDir>();
            copiaCartella(origine, f.cartella->path());
            out.push_back(std::move(f));
        }
    // A few at a time.
    for (size_t first = 0; first < out.size(); first += 4) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t i = first; i < out.size() && i < first + 4; ++i) {
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(ambiente(out[i].cartella->path()));
            child->start(
                QStringLiteral("strace"),
                {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"),
                 QStringLiteral("/dev/null"), QStringLiteral("-e"),
                 QStringLiteral("trace=") + out[i].chiamata, QStringLiteral("-e"),
                 QStringLiteral("inject=%1:signal=KILL:when=%2").arg(out[i].chiamata).arg(out[i].volta), exe,
                 QStringLiteral("--gtest_filter=") + filtro});
            running.push_back(std::move(child));
        }
        for (auto &child : running)
            EXPECT_TRUE(child->waitForFinished(300000));
    }
    return out;
}
