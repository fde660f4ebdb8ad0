#pragma once

// The file pages a table maps in place, watched for a read past the file's end. Another program
// that cuts a table short under the running program (a copy written over it, a sync in place)
// leaves mapped pages with nothing behind them, and the system ends the process that reads them
// (SIGBUS). Such a read here finds a page of zeros put in its place instead, and the stretch is
// marked: the table sees the mark at its next operation and reports the change (see "A table
// changed behind the program's back" in DbfImpl.h). Private to the engine.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace db::mapped {

// Watches `bytes` from `begin`; the slot to ask about it, or -1 when no slot is free (the caller
// then copies the rows instead of mapping them).
int watch(const void *begin, size_t bytes);
void unwatch(int slot);
// A read in the slot's stretch met the end of the file.
bool cut(int slot);
// Moves at every such read anywhere, and whenever a table is found changed inside a save: a table
// compares it with the value it last saw before it looks at its own slots, and a walk row by row
// looks no further while it has not moved.
inline std::atomic<uint64_t> g_marks{0};
inline uint64_t cuts()
{
    return g_marks.load(std::memory_order_acquire);
}
inline void mark()
{
    g_marks.fetch_add(1, std::memory_order_release);
}

} // namespace db::mapped
