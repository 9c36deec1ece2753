#pragma once
// The program's one way of ending on an error, and the console key wait.
#include <string>

// Prints "!Error: " + message + ", press key", waits for one key and ends the
// process with exit status 1.
[[noreturn]] void FatalStop(const std::string& message);
// One stop at a time: the first thread to stop goes on to the end of the
// process, any other that stops meanwhile waits here for it (two threads
// running out of memory at once would otherwise print over each other, send
// a batch two results through one pipe, or fail in the stop itself).
// FatalStop calls it first; so does a stop that must first make its message.
void BeginStop();
// Whether this thread is the one whose stop ends the process.
bool IsStoppingThread();

// Where a fatal stop's message goes besides the console, just before the
// process ends: a batch file's process sends it to the batch as its result.
// One sink a process; nullptr: the console alone.
using FatalStopSink = void (*)(const std::string& message);
void SetFatalStopSink(FatalStopSink sink);

// Waits for one key press on standard input. On a terminal the key is taken
// without waiting for Enter, so a line end is never left behind for the next
// wait to pass by itself.
void WaitKey();

// Ends the process with the given status after flushing the console; a run
// in which a file could not be written says so and ends with status 1 rather
// than 0. Temporaries of files still being written are removed.
// Fuzz builds throw ProgramExit instead, so the harness can go on.
[[noreturn]] void ExitProgram(int status);

struct ProgramExit {
    int Status;
};
