#pragma once

// Whole reads and writes at an offset, retried when a signal interrupts them, and the words for
// what the system answered when they fail.

#include "DbError.h"

#include <QString>

#include <optional>

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <vector>

namespace db {

// False when the file ends first or the system refuses.
bool preadAll(int fd, void *buf, size_t n, off_t at);
bool pwriteAll(int fd, const void *buf, size_t n, off_t at);
// The pieces one after another from `at`, in as few calls as the system allows.
bool pwritevAll(int fd, std::vector<iovec> pieces, off_t at);

// The system's error (errno, or the one given) in Italian: the cause in a shop owner's words,
// never the system's English text.
QString errnoText();
QString errnoText(int err);
// After a failed write: the failure a shop owner can act on (a full disk, an archive that cannot
// be written), without file paths; nothing for the other failures.
std::optional<DbError> writeTrouble();

// Flushes a folder, so that names created, renamed or removed in it survive a power cut.
// False (errno set) when the system cannot; file systems that cannot flush a folder count as done.
bool syncFolder(const QString &folder);

} // namespace db
