#pragma once

// This test program run again as child processes, a few at a time: each child runs the tests of
// `filter` with its own environment (added to this process's), and its exit code and output
// come back in the order of the jobs.

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

// A copy of this process made by fork(), running `body` with its standard output on a pipe the
// parent reads, and ending with body's return value. A copy is ready at once where a new run of
// the test program spends most of a second loading; it runs no exit handlers and unwinds nothing
// it inherited. A GoogleTest failure inside the copy, or an exception out of `body`, ends it as
// childFailed does, so its parent sees it. The parent should hold no file the copy writes open.
struct Forked {
    pid_t pid = -1;
    int out = -1;
};

inline Forked forkChild(const std::function<int()> &body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[1]);
        const ::testing::TestResult *result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
        const int before = result->total_part_count();
        int code = 3;
        try {
            code = body();
        } catch (const std::exception &e) {
            childFailed(QStringLiteral("exception: ") + QString::fromLocal8Bit(e.what()));
        } catch (...) {
            childFailed(QStringLiteral("exception"));
        }
        for (int i = before; i < result->total_part_count(); ++i)
            if (result->GetTestPartResult(i).failed())
                childFailed(QString::fromStdString(result->GetTestPartResult(i).message()));
        std::fflush(stdout);
        ::_exit(code);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Appends what the copy has written, waiting up to `ms` for it: false when nothing came, at its
// end or after the wait.
inline bool readChild(const Forked &child, QByteArray &out, int ms)
{
    pollfd p{child.out, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
        return false;
    char buffer[4096];
    const ssize_t n = ::read(child.out, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    out.append(buffer, n);
    return true;
}

// Reads what is left of the copy's output and waits for its end: its exit code, -1 when a signal
// ended it.
inline ChildResult finishChild(Forked &child)
{
    ChildResult r;
    char buffer[4096];
    for (ssize_t n; (n = ::read(child.out, buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        r.out.append(buffer, n);
    }
    ::close(child.out);
    child.out = -1;
    int status = 0;
    pid_t got;
    while ((got = ::waitpid(child.pid, &status, 0)) < 0 && errno == EINTR) {
    }
    child.pid = -1;
    r.exitCode = got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
