#pragma once
// What a name given as script or data file is, found before it is opened:
// a directory reads as nothing, a FIFO without a writer blocks the open for
// ever, and /dev/zero never ends.
#include <string>

// "" for a regular file or a name that does not exist (the open then fails
// and says so); otherwise the kind, as "a directory", "a FIFO", ...
std::string SpecialFileKind(const std::string& name);
