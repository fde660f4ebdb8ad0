/*
 * Puts a fixed lag between X clients and a local server. start() takes a loopback TCP port and
 * launches one thread that does all the forwarding, display() then gives the name for a client to
 * use, and the destructor ends the thread. Each accepted client gets its own connection to the
 * server's Unix socket; its bytes wait in a queue of timed chunks, while the server's replies are
 * written straight on.
 */
#pragma once

// A display reached late, as one over a network or on a machine with every core busy: a relay on a
// TCP display number of its own in front of a local X server, passing what the programs send after
// `delayMs` and what the server sends back at once. It carries bytes only, no file descriptors: a Qt
// program behind it must leave shared memory off (QT_XCB_NO_MITSHM=1). Ended with this object.

#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <deque>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

class SlowDisplay {
  public:
    // `number` is the X server's display number.
    SlowDisplay(int number, int delayMs) : m_server(number), m_delay(delayMs) {}
    SlowDisplay(const SlowDisplay &) = delete;
    SlowDisplay &operator=(const SlowDisplay &) = delete;
    // The thread is joined before the listening socket is closed, since relay() still polls and
    // accepts on it. The 2 ms poll timeout lets an idle relay notice m_stop soon.
    ~SlowDisplay()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listen >= 0)
            ::close(m_listen);
    }

    // False when no display number between 100 and 199 is free.
    bool start()
    {
        // Stops at the first number that binds: display 100 is TCP port 6100, display 199 is port
        // 6199.
        for (int n = 100; n < 200 && m_listen < 0; ++n) {
            const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(6000 + n));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(s, 8) == 0) {
                m_listen = s;
                m_number = n;
            } else {
                ::close(s);
            }
        }
        if (m_listen < 0)
            return false;
        m_thread = std::thread([this] { relay(); });
        return true;
    }
    // Meaningful once start() has returned true; until then m_number is -1.
    QString display() const { return QStringLiteral("127.0.0.1:%1").arg(m_number); }

  private:
    using Clock = std::chrono::steady_clock;
    struct Pair {
        int client, server;
        // Each chunk carries the time it is due. The delay is the same for all, so the front is
        // the earliest.
        std::deque<std::pair<Clock::time_point, std::vector<char>>> late; // client to server
    };

    int connectServer() const
    {
        const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(m_server);
        // Copies at most one byte less than the array, so the zeroed last byte still ends the
        // path.
        path.copy(a.sun_path, sizeof a.sun_path - 1);
        if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            ::close(s);
            return -1;
        }
        return s;
    }

    static void writeAll(int fd, const char *p, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w <= 0)
                return;
            p += w;
            n -= size_t(w);
        }
    }

    void relay()
    {
        std::vector<Pair> pairs;
        char buf[65536];
        while (!m_stop) {
            // Rebuilt each round: the listener is entry 0, and pair i has its client at 1 + 2 * i
            // and its server at 2 + 2 * i.
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (const Pair &p : pairs) {
                fds.push_back({p.client, POLLIN, 0});
                fds.push_back({p.server, POLLIN, 0});
            }
            ::poll(fds.data(), fds.size(), 2);
            // Counted before accepting: a pair added below has no entry in fds yet. With one old
            // pair fds holds 3 entries, and the new pair would read entry 3, past the end.
            const size_t polled = pairs.size();
            if (fds[0].revents & POLLIN) {
                const int c = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                const int s = c >= 0 ? connectServer() : -1;
                if (s >= 0)
                    pairs.push_back({c, s, {}});
                else if (c >= 0)
                    ::close(c);
            }
            for (size_t i = 0; i < polled; ++i) {
                Pair &p = pairs[i];
                bool closed = false;
                if (fds[1 + 2 * i].revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::read(p.client, buf, sizeof buf);
                    if (n > 0)
                        p.late.emplace_back(Clock::now() + std::chrono::milliseconds(m_delay),
                                            std::vector<char>(buf, buf + n));
                    else
                        closed = true;
                }
                if (fds[2 + 2 * i].revents & (POLLIN | POLLHUP)) {
                    const ssize_t n = ::read(p.server, buf, sizeof buf);
                    if (n > 0)
                        writeAll(p.client, buf, size_t(n));
                    else
                        closed = true;
                }
                // Runs even when nothing arrived. With a delay of 50, a chunk read at 10 ms leaves
                // in the first round at or after 60 ms.
                while (!p.late.empty() && p.late.front().first <= Clock::now()) {
                    writeAll(p.server, p.late.front().second.data(), p.late.front().second.size());
                    p.late.pop_front();
                }
                if (closed) {
                    ::close(p.client);
                    ::close(p.server);
                    // Only marks the pair; erasing it inside the loop would shift later pairs away
                    // from their fds entries.
                    p.client = p.server = -1;
                }
            }
            std::erase_if(pairs, [](const Pair &p) { return p.client < 0; });
        }
        for (const Pair &p : pairs) {
            ::close(p.client);
            ::close(p.server);
        }
    }

    int m_server;
    int m_delay;
    int m_listen = -1;
    int m_number = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
