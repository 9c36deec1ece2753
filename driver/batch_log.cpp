#include "driver/batch_log.h"

#include <cstdlib>

namespace {

// A line "<marks>Read N FORCs...": the reader's N marks, one per FORC from
// "A" on, stand before its count; returns how many characters to drop.
std::size_t MarksBefore(const std::string& line) {
    const std::size_t at = line.find("Read ");
    if (at == std::string::npos || at == 0 || line[0] != 'A') return 0;
    const char* p = line.c_str() + at + 5;
    char* end = nullptr;
    const unsigned long n = std::strtoul(p, &end, 10);
    if (end == p || std::string(end).compare(0, 6, " FORCs") != 0) return 0;
    return n == at ? at : 0;
}

}  // namespace

std::string CleanBatchLog(const std::string& console) {
    const std::string wait = ", press key";
    std::string out;
    out.reserve(console.size());
    std::size_t at = 0;
    while (at < console.size()) {
        std::size_t nl = console.find('\n', at);
        const bool ended = nl != std::string::npos;
        if (!ended) nl = console.size();
        std::string line = console.substr(at, nl - at);
        line.erase(0, MarksBefore(line));
        if (line.size() >= wait.size() && line.compare(line.size() - wait.size(), wait.size(), wait) == 0)
            line.resize(line.size() - wait.size());
        out += line;
        if (ended) out += '\n';
        at = nl + 1;
    }
    return out;
}
