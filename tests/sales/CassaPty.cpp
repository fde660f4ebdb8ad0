/*
 * Opens a non-blocking pseudo-terminal master in raw mode and closes it on destruction. The
 * descriptor is stored only after grant and unlock succeed, so ok() stays false when either fails.
 */
#include "CassaPty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

CassaPty::CassaPty()
{
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0)
        return;
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // Raw on the register side too, so every byte the link writes arrives unchanged.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    m_master = fd;
    m_slave = QString::fromLocal8Bit(::ptsname(fd));
}

CassaPty::~CassaPty()
{
    if (m_master >= 0)
        ::close(m_master);
}

int CassaPty::baud() const
{
    termios t{};
    if (::tcgetattr(m_master, &t) != 0)
        return -1;
    switch (::cfgetospeed(&t)) {
    case B2400:
        return 2400;
    case B9600:
        return 9600;
    case B19200:
        return 19200;
    default:
        // Zero means a rate other than the three above; -1 means the settings could not be read.
        return 0;
    }
}
