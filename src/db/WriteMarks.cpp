/*
 * Keeps, per device and inode, the number of the last write noted in this process, and takes
 * snapshots of files for later comparison. One mutex guards both the map and the counter, so
 * threads can note and ask at once.
 */
#include "WriteMarks.h"

#include <QFile>

#include <map>
#include <mutex>
#include <utility>

#include <sys/stat.h>

namespace db {

namespace {
std::mutex g_lock;
std::map<std::pair<dev_t, ino_t>, uint64_t> g_marks;
uint64_t g_serial = 0;
} // namespace

uint64_t fileWriteMark(dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    const auto at = g_marks.find({device, inode});
    return at == g_marks.end() ? 0 : at->second;
}

void noteFileWrite(dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> guard(g_lock);
    // Incremented before it is stored, so the first mark is 1 and 0 stays free to mean "never
    // noted".
    g_marks[{device, inode}] = ++g_serial;
}

bool FileStamp::sameModification(const FileStamp &o) const
{
    // ctime is left out: a change of permissions alone moves it without touching the content.
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
}

FileStamp fileStamp(const QString &path)
{
    FileStamp m;
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return m;
    m.exists = true;
    m.dev = st.st_dev;
    m.ino = st.st_ino;
    m.size = st.st_size;
    m.mtime = st.st_mtim;
    m.ctime = st.st_ctim;
    return m;
}

} // namespace db
