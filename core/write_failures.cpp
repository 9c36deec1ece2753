#include "core/write_failures.h"

#include <atomic>
#include <iostream>

namespace {

// Files are written from several threads at once in a batch file's process.
std::atomic<unsigned> Failed{0};

}  // namespace

void CountFailedWrite() { ++Failed; }
unsigned FailedWrites() { return Failed; }
void ClearFailedWrites() { Failed = 0; }

std::string FailedWritesLine() {
    const unsigned n = Failed;
    if (n == 0) return "";
    return std::to_string(n) + (n == 1 ? " file" : " files") + " could not be written";
}

int RunEndStatus(int status) {
    const std::string line = FailedWritesLine();
    if (line.empty()) return status;
    std::cout << line << std::endl;
    return status == 0 ? 1 : status;
}
