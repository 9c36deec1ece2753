#include "core/signal_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

constexpr int Slots = 64;              // files written at one time, at most
constexpr std::size_t MaxPath = 1024;  // longest name listed, with its NUL

// A slot's name is written between two steps of its sequence number (odd
// while it changes), so the handler takes a name only when the number was
// even and the same before and after it copied the name.
struct Slot {
    std::atomic<bool> Used{false};
    std::atomic<unsigned> Seq{0};
    char Path[MaxPath] = {};
};
Slot Table[Slots];

// Set once, before the handlers are installed, in a process just forked.
char ParentsPath[MaxPath] = {};
int Parent = 0;

void SetPath(Slot& s, const char* path, std::size_t n) {
    s.Seq.fetch_add(1, std::memory_order_acq_rel);
    std::memcpy(s.Path, path, n);
    s.Path[n] = '\0';
    s.Seq.fetch_add(1, std::memory_order_release);
}

void OnEndingSignal(int sig) {
    RemoveListedTemporaries();
    signal(sig, SIG_DFL);
    raise(sig);
}

}  // namespace

void RemoveListedTemporaries() {
    const int saved = errno;
    for (Slot& s : Table) {
        if (!s.Used.load(std::memory_order_acquire)) continue;
        const unsigned before = s.Seq.load(std::memory_order_acquire);
        if (before & 1u) continue;
        char path[MaxPath];
        std::memcpy(path, s.Path, MaxPath);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s.Seq.load(std::memory_order_relaxed) != before) continue;
        path[MaxPath - 1] = '\0';
        if (path[0]) unlink(path);
    }
    if (ParentsPath[0] && getppid() != Parent) unlink(ParentsPath);
    errno = saved;
}

void ListParentsTemporary(const std::string& path, int parent) {
    if (path.size() >= MaxPath) return;
    std::memcpy(ParentsPath, path.c_str(), path.size() + 1);
    Parent = parent;
}

void ForgetListedTemporaries() {
    for (int i = 0; i < Slots; ++i) UnlistTemporary(i);
}

int ListTemporary(const std::string& path) {
    if (path.empty() || path.size() >= MaxPath) return -1;
    for (int i = 0; i < Slots; ++i) {
        bool expected = false;
        if (!Table[i].Used.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) continue;
        SetPath(Table[i], path.data(), path.size());
        return i;
    }
    return -1;
}

void UnlistTemporary(int slot) {
    if (slot < 0 || slot >= Slots) return;
    SetPath(Table[slot], "", 0);
    Table[slot].Used.store(false, std::memory_order_release);
}

void HandleUnlessIgnored(int sig, void (*handler)(int)) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) return;
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, nullptr);
}

void RemoveTemporariesOnSignal() {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGABRT}) HandleUnlessIgnored(sig, OnEndingSignal);
}
