#pragma once
// "SetGlobal Console brief": the console keeps what a user reads (files
// read and their counts, settings a key changed, results, errors) and leaves
// out the program's internal traces. The traces are named in one table of
// line beginnings; Verbose still prints everything.
#include <string>

// From now on the console is brief (true) or full (false).
void SetConsoleBrief(bool brief);

// True when a console line (its script echo codes "P;P;" taken off) is an
// internal trace that the brief console leaves out.
bool IsInternalTrace(const std::string& line);
