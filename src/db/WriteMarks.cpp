#include "WriteMarks.h"

#include <map>
#include <mutex>
#include <utility>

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
    g_marks[{device, inode}] = ++g_serial;
}

} // namespace db
