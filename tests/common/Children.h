#pragma once

// This test program run again as child processes, a few at a time: each child runs the tests of
// `filter` with its own environment (added to this process's), and its exit code and output
// come back in the order of the jobs.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

struct ChildResult {
    int exitCode = -1;
    QByteArray out;
};

inline std::vector<ChildResult>
runChildren(const QString &filter, const std::vector<std::map<QString, QString>> &jobs, size_t atOnce = 4)
{
    std::vector<ChildResult> results(jobs.size());
    for (size_t first = 0; first < jobs.size(); first += atOnce) {
        std::vector<std::unique_ptr<QProcess>> running;
        for (size_t i = first; i < jobs.size() && i < first + atOnce; ++i) {
            auto child = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const auto &[name, value] : jobs[i])
                env.insert(name, value);
            child->setProcessEnvironment(env);
            child->start(QStringLiteral("/proc/self/exe"), {QStringLiteral("--gtest_filter=") + filter});
            running.push_back(std::move(child));
        }
        for (size_t j = 0; j < running.size(); ++j) {
            QProcess &child = *running[j];
            EXPECT_TRUE(child.waitForFinished(300000)) << "child " << first + j;
            results[first + j].exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
            results[first + j].out = child.readAllStandardOutput();
        }
    }
    return results;
}

// A child's scripted dialogs fail it this way: the message on its output and exit code 3, with
// no unwinding through the save it was running.
[[noreturn]] inline void childFailed(const QString &message)
{
    std::printf("FAILED %s\n", qPrintable(message));
    std::fflush(stdout);
    ::_exit(3);
}

// This test program run again as one child with the tests of `filter` and `env` added, as an
// ordinary user when this one is the superuser, whom file permissions bind only in name: for the
// tests of an archive the user may not write. Its output and error output come back together.
inline ChildResult runChildAsUser(const QString &filter, const std::map<QString, QString> &env)
{
    QProcess child;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : env)
        e.insert(name, value);
    child.setProcessEnvironment(e);
    if (::geteuid() == 0) {
        child.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(90);
        });
    }
    // By its own name: an ordinary user may not follow this process's /proc/self/exe.
    child.start(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(),
                {QStringLiteral("--gtest_filter=") + filter});
    ChildResult r;
    EXPECT_TRUE(child.waitForFinished(120000));
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    r.out = child.readAllStandardOutput() + child.readAllStandardError();
    return r;
}

// The tables of the folder `dati` and the folder itself made read-only, as an archive the user may
// not write. Call it through ASSERT_NO_FATAL_FAILURE.
inline void rendiSolaLettura(const QString &dati)
{
    for (const QString &f : QDir(dati).entryList(QDir::Files))
        ASSERT_EQ(::chmod(QFile::encodeName(dati + QLatin1Char('/') + f).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dati).constData(), 0555), 0);
}

// The folder `dati` and its tables writable again when this goes, so that the temporary folder
// can go.
class ScrivibileAllaFine {
  public:
    explicit ScrivibileAllaFine(const QString &dati) : m_dati(dati) {}
    ScrivibileAllaFine(const ScrivibileAllaFine &) = delete;
    ScrivibileAllaFine &operator=(const ScrivibileAllaFine &) = delete;
    ~ScrivibileAllaFine()
    {
        ::chmod(QFile::encodeName(m_dati).constData(), 0755);
        for (const QString &f : QDir(m_dati).entryList(QDir::Files))
            ::chmod(QFile::encodeName(m_dati + QLatin1Char('/') + f).constData(), 0644);
    }

  private:
    QString m_dati;
};

// The program folder a parent gave its child (ZEST_FIGLIO_CARTELLA, with its trailing
// separator), empty when this process is not such a child.
inline QString cartellaFiglio()
{
    return QString::fromLocal8Bit(qgetenv("ZEST_FIGLIO_CARTELLA"));
}
