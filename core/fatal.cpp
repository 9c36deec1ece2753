#include "core/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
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

void ExitProgram(int status) {
    // Every end of a run passes here: files that could not be written are
    // counted in its status, and a writer cut short leaves no temporary.
    OutFile::RemoveUnfinished();
    status = RunEndStatus(status);
    std::cout.flush();
    std::cerr.flush();
#ifdef TALVEX_FUZZ
    throw ProgramExit{status};
#else
    std::_Exit(status);
#endif
}

namespace {
FatalStopSink Sink = nullptr;
}

void SetFatalStopSink(FatalStopSink sink) { Sink = sink; }

void FatalStop(const std::string& message) {
    // One stop at a time: a second thread stopping at once (memory running
    // out on several) waits here until the first has passed its message on
    // and ended the program, rather than ending it without the message.
    // (Held to the end: the program ends here; where the end is thrown to a
    // harness instead, the lock goes with it.)
    static std::recursive_mutex one;
    const std::lock_guard<std::recursive_mutex> hold(one);
    std::cout << "!Error: " << message << ", press key" << std::endl;
    WaitKey();
    if (FatalStopSink s = Sink) {
        Sink = nullptr;  // a stop inside the sink ends without it
        s(message);
    }
    ExitProgram(1);
}
