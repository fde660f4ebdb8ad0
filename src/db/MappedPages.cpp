// Reads of mapped table pages past a file cut short: a page of zeros instead of the end of the
// process, and a mark for the table.
#include "MappedPages.h"

#include <array>
#include <atomic>
#include <mutex>

#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

namespace db::mapped {

namespace {

// Fixed slots, read by the signal handler without a lock: `end` is set before `begin`, and a slot
// is free while `begin` is 0.
struct Slot {
    std::atomic<bool> taken{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
    std::atomic<bool> cut{false};
};
constexpr size_t kSlots = 4096; // blocks of 16,384 rows: far more than the archive's tables hold
std::array<Slot, kSlots> g_slots;
struct sigaction g_previous {};
uintptr_t g_page = 4096;

void onSigbus(int sig, siginfo_t *info, void *context)
{
    const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
    for (Slot &s : g_slots) {
        const uintptr_t b = s.begin.load(std::memory_order_acquire);
        if (b == 0 || at < b || at >= s.end.load(std::memory_order_relaxed))
            continue;
        void *page = reinterpret_cast<void *>(at & ~(g_page - 1));
        if (::mmap(page, g_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) ==
            MAP_FAILED)
            break;
        s.cut.store(true, std::memory_order_release);
        g_marks.fetch_add(1, std::memory_order_release);
        return; // the read is made again, on the zeros
    }
    // Not a table's page: what would have happened without us.
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
    } else {
        ::signal(sig, SIG_DFL); // the faulting read is made again and ends the process
    }
}

void install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        g_page = uintptr_t(::sysconf(_SC_PAGESIZE));
        struct sigaction sa {};
        sa.sa_sigaction = onSigbus;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        ::sigaction(SIGBUS, &sa, &g_previous);
    });
}

} // namespace

int watch(const void *begin, size_t bytes)
{
    install();
    for (size_t i = 0; i < kSlots; ++i) {
        Slot &s = g_slots[i];
        bool expected = false;
        if (!s.taken.compare_exchange_strong(expected, true))
            continue;
        s.cut.store(false);
        s.end.store(reinterpret_cast<uintptr_t>(begin) + bytes, std::memory_order_relaxed);
        s.begin.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_release);
        return int(i);
    }
    return -1;
}

void unwatch(int slot)
{
    if (slot < 0)
        return;
    Slot &s = g_slots[size_t(slot)];
    s.begin.store(0, std::memory_order_release);
    s.end.store(0);
    s.cut.store(false);
    s.taken.store(false, std::memory_order_release);
}

bool cut(int slot)
{
    return slot >= 0 && g_slots[size_t(slot)].cut.load(std::memory_order_acquire);
}

} // namespace db::mapped
