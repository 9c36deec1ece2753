#pragma once
// How many files a batch can have running at once within the process's
// limits: each running file holds four descriptors of the batch (its
// result, its console, the pipe that lets it end, and its log being
// written) and takes at least one of the user's processes.
#include <string>

struct JobLimit {
    int Jobs = 1;
    std::string Why;  // "" when --jobs stands, else the line that says it was lowered
};

JobLimit JobsWithinLimits(int jobs);

// The same from the limits and what is in use of them (for the tests).
// openFiles and processes: the soft limits, -1 for none; usedFiles: open
// descriptors; usedProcesses: the user's processes and threads.
JobLimit JobsWithin(int jobs, long openFiles, long usedFiles, long processes, long usedProcesses);
