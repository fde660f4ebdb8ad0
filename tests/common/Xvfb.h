#pragma once

// An X server of one's own (Xvfb, package xvfb) on the first free display number, which the server
// picks itself and hands back on a pipe; ended with this object. It is not reset when its last
// client goes (a reset refuses the next connection while it runs). Shared by the tests and the
// screen benchmark, which need a real display beside the offscreen one.

#include <QString>
#include <QtGlobal>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

class Xvfb {
  public:
    Xvfb() = default;
    Xvfb(const Xvfb &) = delete;
    Xvfb &operator=(const Xvfb &) = delete;
    ~Xvfb()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    // False, with the reason, when the server does not start within half a minute.
    bool start(QString &why)
    {
        int fds[2];
        if (::pipe(fds) != 0) {
            why = QStringLiteral("no pipe for Xvfb");
            return false;
        }
        const pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            why = QStringLiteral("cannot start Xvfb");
            return false;
        }
        if (pid == 0) {
            ::close(fds[0]);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                     "tcp", "-noreset", static_cast<char *>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        m_pid = pid;
        std::string line;
        pollfd p{fds[0], POLLIN, 0};
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        const time_t limit = t.tv_sec + 30;
        while (line.find('\n') == std::string::npos && t.tv_sec < limit) {
            if (::poll(&p, 1, 100) > 0) {
                char buf[32];
                const ssize_t n = ::read(fds[0], buf, sizeof buf);
                if (n <= 0)
                    break;
                line.append(buf, size_t(n));
            }
            clock_gettime(CLOCK_MONOTONIC, &t);
        }
        ::close(fds[0]);
        bool ok = false;
        m_number = QString::fromStdString(line).trimmed().toInt(&ok);
        if (!ok)
            why = QStringLiteral("Xvfb did not start (package xvfb)");
        return ok;
    }
    QString display() const { return QStringLiteral(":%1").arg(m_number); }
    int number() const { return m_number; }

  private:
    pid_t m_pid = -1;
    int m_number = -1;
};
