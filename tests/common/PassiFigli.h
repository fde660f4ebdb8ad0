#pragma once

// An action of the program ended at every one of its write steps, each time by the end of its
// process: a child of this test program runs it in its own copy of a program folder. The first
// child runs it whole and counts its steps; then one child per step, ended there (exit code 77).
// The caller then starts the program on each folder as the shop would and checks what it finds.
//
// Child side: a test of a suite named ...Child reads its folder with cartellaFiglio(), makes the
// program ready there without any fault armed, and hands the action to eseguiComeFiglio(), which
// keeps a copy of the folder as it is ready (what "before" means for that child).

#include "Children.h"
#include "FileBytes.h"
#include "db/Journal.h"
#include "db/Table.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Every file under a program folder (DATI, the settings file, archivio...) by its path there, the
// journal and what it keeps to put back elsewhere excepted; a temporary left beside a file shows
// as one more file. With `maskDates` the day of the last write in each table's header is left out.
inline Snapshot snapshotProgramma(const QString &folder, bool maskDates = true)
{
    Snapshot s;
    const QDir root(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).fileName() == db::Journal::fileName() ||
            QFileInfo(path).fileName() == db::Journal::waitingFileName())
            continue;
        QByteArray bytes = readAll(path);
        if (maskDates && path.endsWith(QLatin1String(".DBF"), Qt::CaseInsensitive) && bytes.size() > 4)
            bytes.replace(1, 3, "\0\0\0", 3);
        s[root.relativeFilePath(path)] = bytes;
    }
    return s;
}

inline void copiaCartella(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDir src(from);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = QDir(to).filePath(src.relativeFilePath(path));
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target)) << target.toStdString();
        QFile::setPermissions(target, QFile::permissions(path));
    }
    // Empty folders ("archivio") too.
    QDirIterator dirs(from, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext())
        QDir().mkpath(QDir(to).filePath(src.relativeFilePath(dirs.next())));
}

// One child's program folder as it ended.
struct FiglioFinito {
    long passo = 0; // 0: the run that went through whole
    int exitCode = -1;
    QByteArray out;
    std::unique_ptr<QTemporaryDir> cartella;
    std::unique_ptr<QTemporaryDir> copiaPrima; // the folder as the child had it ready, before the action
    QString path() const { return cartella->path() + QLatin1Char('/'); }
    Snapshot prima() const { return snapshotProgramma(copiaPrima->path()); }
};

// Runs the children of `filtro` on copies of the program folder `origine`: first the whole run,
// then one per step. The first element is the whole run; the others follow in step order.
inline std::vector<FiglioFinito> eseguiAdOgniPasso(const QString &origine, const QString &filtro)
{
    std::vector<FiglioFinito> out;
    auto nuovo = [&](long passo) {
        FiglioFinito f;
        f.passo = passo;
        f.cartella = std::make_unique<QTemporaryDir>();
        f.copiaPrima = std::make_unique<QTemporaryDir>();
        copiaCartella(origine, f.cartella->path());
        return f;
    };
    auto ambiente = [](const FiglioFinito &f) {
        return std::map<QString, QString>{{QStringLiteral("ZEST_FIGLIO_CARTELLA"), f.path()},
                                          {QStringLiteral("ZEST_FIGLIO_PRIMA"), f.copiaPrima->path()},
                                          {QStringLiteral("ZEST_FIGLIO_PASSO"), QString::number(f.passo)}};
    };
    out.push_back(nuovo(0));
    const std::vector<ChildResult> intero = runChildren(filtro, {ambiente(out[0])});
    out[0].exitCode = intero[0].exitCode;
    out[0].out = intero[0].out;
    EXPECT_EQ(out[0].exitCode, 0) << out[0].out.toStdString();
    const qsizetype at = out[0].out.indexOf("PASSI ");
    EXPECT_GE(at, 0) << out[0].out.toStdString();
    const long passi = at < 0 ? 0 : out[0].out.mid(at + 6).split('\n').first().trimmed().toLong();
    std::vector<std::map<QString, QString>> jobs;
    for (long k = 1; k <= passi; ++k) {
        out.push_back(nuovo(k));
        jobs.push_back(ambiente(out.back()));
    }
    const std::vector<ChildResult> esiti = runChildren(filtro, jobs);
    for (size_t i = 0; i < esiti.size(); ++i) {
        out[i + 1].exitCode = esiti[i].exitCode;
        out[i + 1].out = esiti[i].out;
        EXPECT_EQ(esiti[i].exitCode, 77) << "step " << i + 1 << ": " << esiti[i].out.toStdString();
    }
    return out;
}

// The child's part: `azione` run with the step armed (ended there with exit code 77), or, for
// step 0, whole, printing how many steps it passed. Nothing unwinds afterwards.
[[noreturn]] inline void eseguiComeFiglio(const std::function<void()> &azione)
{
    const long passo = qgetenv("ZEST_FIGLIO_PASSO").toLong();
    if (::testing::Test::HasFailure())
        childFailed(QStringLiteral("setting the program up"));
    // The folder as the set-up left it, for the parent to compare with.
    const QString prima = QString::fromLocal8Bit(qgetenv("ZEST_FIGLIO_PRIMA"));
    if (!prima.isEmpty())
        copiaCartella(cartellaFiglio(), prima);
    // A mark in a system-call trace: what follows is the action (see uccisoAdOgniChiamata).
    ::access("/ZEST-INIZIO-AZIONE", F_OK);
    db::faults::arm(passo == 0 ? LONG_MAX : passo,
                    passo == 0 ? db::faults::Mode::Throw : db::faults::Mode::Exit);
    azione();
    const long passati = db::faults::passed();
    db::faults::disarm();
    if (::testing::Test::HasFailure())
        childFailed(QStringLiteral("the action"));
    std::printf("PASSI %ld\n", passati);
    std::fflush(stdout);
    ::_exit(0);
}

// Each ended child's folder as the next start finds it (`avvia`; by default the engine opened on
// its DATI, which rolls back what an ended save left): as its set-up left it or as the whole run
// left it, and once a step finds the whole run's, every later step too. `inoltre` adds checks of
// its own, told whether the folder is the whole run's.
inline void ogniPassoPrimaODopo(const std::vector<FiglioFinito> &figli,
                                const std::function<void(const FiglioFinito &)> &avvia = {},
                                const std::function<void(const FiglioFinito &, bool dopo)> &inoltre = {})
{
    ASSERT_FALSE(figli.empty());
    const Snapshot dopo = snapshotProgramma(figli[0].path());
    ASSERT_FALSE(same(dopo, figli[0].prima()));
    bool giunto = false;
    for (size_t i = 1; i < figli.size(); ++i) {
        const FiglioFinito &f = figli[i];
        SCOPED_TRACE(::testing::Message() << "step " << f.passo);
        ASSERT_FALSE(f.out.contains("FAILED")) << f.out.toStdString();
        if (avvia) {
            avvia(f);
        } else {
            db::Database db(f.path() + QStringLiteral("DATI"));
            db.open();
        }
        const Snapshot ora = snapshotProgramma(f.path());
        const bool salvato = !same(ora, f.prima());
        if (!salvato) {
            EXPECT_FALSE(giunto) << "back to before after a step found it whole";
        } else {
            EXPECT_TRUE(same(ora, dopo));
            giunto = true;
        }
        if (inoltre)
            inoltre(f, salvato);
    }
}

// `azione` in a copy of this process made by fork(), ended on the spot at write step `k`: 77 when
// it was ended there, 0 when it went through, 3 when it threw. A fork is ready at once where a new
// run of the test program spends most of a second loading.
inline int finitoAlPasso(const std::function<void()> &azione, long k)
{
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        try {
            db::faults::arm(k, db::faults::Mode::Exit);
            azione();
        } catch (...) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
