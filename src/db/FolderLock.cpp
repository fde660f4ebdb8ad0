/*
 * Holds a folder by opening it and taking a non-blocking exclusive flock on that descriptor;
 * closing m_fd is what lets the lock go, so release() needs no unlock call.
 */
#include "FolderLock.h"
#include "FileIo.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace db {

FolderLock::~FolderLock()
{
    release();
}

FolderLock::Result FolderLock::acquire(const QString &folder, QString *error)
{
    const QString path = QFileInfo(folder).absoluteFilePath();
    if (m_fd >= 0 && path == m_folder)
        return Result::Held;
    // Dropped before the new attempt, so after Busy or Failed this object holds nothing, not even
    // its earlier folder.
    release();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errnoText();
        return Result::Failed;
    }
    int rc;
    do
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved first, since close() may overwrite errno.
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Result::Busy;
        if (error)
            *error = errnoText(why);
        return Result::Failed;
    }
    m_fd = fd;
    m_folder = path;
    return Result::Held;
}

void FolderLock::release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

} // namespace db
