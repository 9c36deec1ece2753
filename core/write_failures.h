#pragma once
// The run's record of files that could not be written. A failed write is
// reported where it happens and the run goes on; at its end the run says how
// many files were lost and ends with a non-zero status, so that a pipeline
// does not take it for a success.
#include <string>

// One more file of this run could not be written (OutFile counts its own).
void CountFailedWrite();
unsigned FailedWrites();
// A new run starts with none (the batch's file processes, the reset).
void ClearFailedWrites();

// "" when every file was written, else "1 file could not be written" or
// "N files could not be written".
std::string FailedWritesLine();
// The status to end the run with: status, or 1 instead of 0 when a file
// could not be written; prints FailedWritesLine when there is one.
int RunEndStatus(int status);
