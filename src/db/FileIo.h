#pragma once

// Whole reads and writes at an offset, retried when a signal interrupts them.

#include <sys/types.h>

#include <cstddef>

namespace db {

// False when the file ends first or the system refuses.
bool preadAll(int fd, void *buf, size_t n, off_t at);
bool pwriteAll(int fd, const void *buf, size_t n, off_t at);

} // namespace db
