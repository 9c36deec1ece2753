#pragma once
// What the script targets share: the small data file their "AGM_Read" reads,
// and the harness's limits on scripts that are legitimate but would take the
// fuzzer's time or memory.
#include <string>

namespace fuzzing {

// A small VSM FORC file of three FORCs.
extern const char* const SmallDataFile;

// False for a script whose loops would run too many passes (estimated from
// each LoopWhile's limit and increment and the values LSet may start it
// from), or that makes too many string models (one made in a loop is made
// anew, and kept, on every pass).
bool WithinLimits(const std::string& text);

}  // namespace fuzzing
