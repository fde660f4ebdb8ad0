#include "FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace db {

bool preadAll(int fd, void *buf, size_t n, off_t at)
{
    auto *p = static_cast<char *>(buf);
    while (n > 0) {
        const ssize_t r = ::pread(fd, p, n, at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
        at += r;
    }
    return true;
}

bool pwriteAll(int fd, const void *buf, size_t n, off_t at)
{
    auto *p = static_cast<const char *>(buf);
    while (n > 0) {
        const ssize_t r = ::pwrite(fd, p, n, at);
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
        p += r;
        n -= size_t(r);
        at += r;
    }
    return true;
}

} // namespace db
