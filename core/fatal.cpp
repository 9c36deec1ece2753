#include "core/fatal.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <termios.h>
#include <unistd.h>

#include "core/out_file.h"
#include "core/write_failures.h"

void WaitKey() {
    std::cout.flush();
#ifdef TALVEX_FUZZ
    // The fuzz harness runs script after script in one process: nobody is
    // there to press a key.
    return;
#endif
    if (isatty(STDIN_FILENO)) {
        termios saved{};
        if (tcgetattr(STDIN_FILENO, &saved) == 0) {
            termios raw = saved;
            raw.c_lflag &= ~(ICANON | ECHO);
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            char c;
            ssize_t got = read(STDIN_FILENO, &c, 1);
            (void)got;
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            return;
        }
    }
    // Not a terminal: one character of whatever stands there (none at the end).
    char c;
    ssize_t got = read(STDIN_FILENO, &c, 1);
    (void)got;
}

namespace {
// The thread whose stop ends the process.
std::atomic<std::thread::id> Stopping{};
}  // namespace

void ExitProgram(int status) {
    // Every end of a run passes here: files that could not be written are
    // counted in its status, and a writer cut short leaves no temporary.
    OutFile::RemoveUnfinished();
    status = RunEndStatus(status);
    std::cout.flush();
    std::cerr.flush();
#ifdef TALVEX_FUZZ
    Stopping = std::thread::id{};  // the harness runs on after this end
    throw ProgramExit{status};
#else
    std::_Exit(status);
#endif
}

namespace {
FatalStopSink Sink = nullptr;
}

void SetFatalStopSink(FatalStopSink sink) { Sink = sink; }

void BeginStop() {
    const std::thread::id me = std::this_thread::get_id();
    std::thread::id none{};
    // A second stop of the stopping thread (inside the sink) goes on; any
    // other thread waits here for the process's end, and allocates nothing.
    if (!Stopping.compare_exchange_strong(none, me) && none != me)
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

bool IsStoppingThread() { return Stopping.load() == std::this_thread::get_id(); }

void FatalStop(const std::string& message) {
    BeginStop();
    std::cout << "!Error: " << message << ", press key" << std::endl;
    WaitKey();
    if (FatalStopSink s = Sink) {
        Sink = nullptr;  // a stop inside the sink ends without it
        s(message);
    }
    ExitProgram(1);
}
