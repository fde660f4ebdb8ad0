#pragma once

// Which table files this process has written through the engine. A reader that keeps something
// worked out from a file between two uses (an index of its rows) asks here whether the engine has
// written the file since: the file's time alone may not show it, two writes within one tick of
// the system clock leaving the same time.

#include <QString>

#include <cstdint>
#include <ctime>
#include <sys/types.h>

namespace db {

// A number that moves at every write of the file (device, inode) the engine makes, and at every
// opening or reloading of it; 0 when this process has done neither. Never the same number twice.
uint64_t fileWriteMark(dev_t device, ino_t inode);
// Called by the file layer once it has written (or read again) the file.
void noteFileWrite(dev_t device, ino_t inode);

// What a file looked like when it was looked at: which file (device and inode), its size and its
// times. `exists` is false when it could not be looked at.
struct FileStamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{}, ctime{};

    // The same file, size and modification time, or missing both times.
    bool sameModification(const FileStamp &o) const;
};
FileStamp fileStamp(const QString &path);

} // namespace db
