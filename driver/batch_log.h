#pragma once
// The log of one file of a batch run, made from its console: the marks a
// reader prints as it goes (a character per FORC, for a person watching a
// terminal) and the ", press key" of messages that wait for a key (the batch
// gives none: its files' input is empty) would only clutter a log read later.
#include <string>

// The console text without them; every other character kept.
std::string CleanBatchLog(const std::string& console);
