/*
 * Notes the ending signals in atomics and writes a byte to a non-blocking pipe, so that a loop
 * waiting on EndingSignalFd wakes up. Holding the signals around a fork and calling LeaveTheWatch
 * in the child keeps a signal from being handled there by the parent's handler.
 */
#include "driver/batch_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "core/signal_cleanup.h"

namespace {

const int Watched[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> First{0};
std::atomic<unsigned> Noted{0};
int Wake[2] = {-1, -1};

void OnSignal(int sig) {
    // write may change errno, which the interrupted code might be about to read.
    const int saved = errno;
    int none = 0;
    // Succeeds only while First is 0, so later signals raise the count but do not replace the
    // first.
    First.compare_exchange_strong(none, sig);
    Noted.fetch_add(1);
    if (Wake[1] >= 0) {
        const ssize_t n = write(Wake[1], "!", 1);  // a full pipe has its wake-up already
        (void)n;
    }
    errno = saved;
}

sigset_t WatchedSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : Watched) sigaddset(&set, sig);
    return set;
}

}  // namespace

void WatchEndingSignals() {
    // Without a pipe, signals are still noted but wake nothing.
    if (Wake[0] < 0 && pipe2(Wake, O_CLOEXEC | O_NONBLOCK) != 0) Wake[0] = Wake[1] = -1;
    for (int sig : Watched) HandleUnlessIgnored(sig, OnSignal);
}

void StopWatching() {
    // Handlers are replaced before the pipe they write to is closed.
    RemoveTemporariesOnSignal();
    for (int& fd : Wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

int EndingSignal() { return First.load(); }
unsigned EndingSignals() { return Noted.load(); }
int EndingSignalFd() { return Wake[0]; }

void DrainEndingSignalFd() {
    char buf[64];
    while (Wake[0] >= 0 && read(Wake[0], buf, sizeof buf) > 0) {
    }
}

std::string SignalName(int sig) {
    switch (sig) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        default: return "signal " + std::to_string(sig);
    }
}

void HoldEndingSignals() {
    const sigset_t set = WatchedSet();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void ReleaseEndingSignals() {
    const sigset_t set = WatchedSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void LeaveTheWatch() {
    for (int& fd : Wake) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    // Handlers of the cleanup for the signals noted by the watch; a signal
    // ignored from the start stays so.
    for (int sig : Watched) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == OnSignal) signal(sig, SIG_DFL);
    }
    // The handlers must stand before the held signals are released.
    RemoveTemporariesOnSignal();
    ReleaseEndingSignals();
}
