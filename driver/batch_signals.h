#pragma once
// The batch's own process on SIGINT, SIGTERM and SIGHUP: the signal is noted
// and wakes the batch's wait (through a pipe of its own) instead of ending
// the process at once, so that the batch ends its files' processes, removes
// what they left and writes what was done before it ends.
#include <string>

// Starts noting the signals (one the program was started ignoring, as
// under nohup, stays ignored); StopWatching gives them back to the
// temporaries' cleanup (core/signal_cleanup.h).
void WatchEndingSignals();
void StopWatching();

int EndingSignal();        // the first signal noted, or 0
unsigned EndingSignals();  // how many were noted
int EndingSignalFd();      // readable once one was noted; -1 when not watching
// Empties the pipe after a wake-up.
void DrainEndingSignalFd();

// "SIGTERM", "SIGINT", "SIGHUP", or "signal N".
std::string SignalName(int sig);

// Held while the batch starts a process, so that no signal reaches the new
// process before it has its own handlers; the new process lets them through
// with LeaveTheWatch.
void HoldEndingSignals();
void ReleaseEndingSignals();
// In a file's process just forked: the watch's pipe closed, the cleanup's
// handlers in place, the held signals let through.
void LeaveTheWatch();
