#pragma once
// What every fuzz target shares: one quiet scratch directory, fresh
// program-wide objects for each input, and the release of what an input
// allocated, so that memory does not grow from one input to the next.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzzing {

// Once per process: scratch directory as the current directory, console output
// dropped (unless TALVEX_FUZZ_VERBOSE is set), no window system, and a point
// limit that keeps a legitimately large grid within the fuzzer's memory.
void Init();

// The scratch directory, with a trailing '/'.
const std::string& Dir();

// The one reset of the program-wide objects (driver/reset.h), then a
// Display with its variables but no window.
void ResetProgramState();

// Frees everything the last input made through the program-wide pointers
// (the one reset again, which releases the old objects).
void ReleaseProgramState();

// The console's last text is the echo of "Quit": the script ran to its end.
bool EndedAtQuit();

// What the refresh of the first frame computes, without the display: the
// analysis pass (AGM::Analyse) with every net asked for, so the string
// model's curves, the corrections, the field grid with the reversible
// magnetization and the plaquettes.
void ComputeFirstFrame();

// Runs f; a fatal stop (which ends the program outside fuzz builds) comes back
// here as ProgramExit. Returns the exit status, or -1 when f returned.
int RunUntilExit(const std::function<void()>& f);

// Writes bytes to path; false when that failed.
bool WriteBytes(const std::string& path, const uint8_t* data, std::size_t size);

}  // namespace fuzzing
