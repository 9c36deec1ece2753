#include "fuzz/script_limits.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace fuzzing {

const char* const SmallDataFile =
    ";Quantum Design VSM FORC\n"
    "First-order reversal curves\n"
    "Units of measure: cgs\n"
    "12/14/2015 10:20\n"
    "\"sample.dat\"\n"
    "Hb1 = -100\nHb2 = 100\nHc1 = 0\nHc2 = 200\nHNcr = 100\nNCrv = 3\n"
    "Slope corr. = N/A\n"
    "NData = 6\n"
    "\n"
    "0,0,300\n\n100,-5.0e-4,300\n\n"
    "0,0,300\n\n0,-6.0e-4,300\n100,1.0e-4,300\n\n"
    "0,0,300\n\n-100,-7.0e-4,300\n0,-2.0e-4,300\n100,2.0e-4,300\n\n";

namespace {

// Harness limits: inputs that are legitimate but would take the fuzzer's time
// or memory are not run. A loop's passes are estimated from its limit, its
// increment and the values LSet may start it from; a string model made in a
// loop is made anew (and kept, by design) on every pass.
constexpr double MaxLoopPasses = 200;
constexpr double MaxLoopPassesWithModel = 4;
constexpr int MaxStringModels = 3;

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// The text after the word that begins at p: enough of it for the words and
// numbers that follow.
std::string AfterWord(const std::string& text, std::size_t p) {
    std::size_t end = text.find_first_of(" \t\n\v\f\r", p);
    return end == std::string::npos ? std::string() : text.substr(end, 4096);
}

// The numbers after each "LoopWhile", read as the program reads them
// (formatted extraction, which need not stop at white space).
struct Loop {
    float limit, inc;
};
std::vector<Loop> Loops(const std::string& text) {
    std::vector<Loop> loops;
    for (std::size_t p = text.find("LoopWhile"); p != std::string::npos; p = text.find("LoopWhile", p + 1)) {
        std::istringstream is(AfterWord(text, p));
        std::string name, than;
        float limit = 0, inc = 0;
        is >> name;
        if (name == "Forever") continue;
        is >> than >> limit >> inc;
        loops.push_back({limit, inc});
    }
    return loops;
}

}  // namespace

bool WithinLimits(const std::string& text) {
    const int models = Count(text, "StringModel");
    if (models > MaxStringModels) return false;
    // A loop may start from any value LSet gives or an earlier loop left.
    const std::vector<Loop> loops = Loops(text);
    double start = 0;
    for (std::size_t p = text.find("LSet"); p != std::string::npos; p = text.find("LSet", p + 1)) {
        std::istringstream is(AfterWord(text, p));
        std::string name;
        float v = 0;
        is >> name >> v;
        if (std::isfinite(v)) start = std::max(start, std::fabs(double(v)));
    }
    for (const Loop& l : loops)
        if (std::isfinite(l.limit)) start = std::max(start, std::fabs(double(l.limit)));
    const double maxPasses = models > 0 ? MaxLoopPassesWithModel : MaxLoopPasses;
    for (const Loop& l : loops) {
        if (!std::isfinite(l.limit) || !std::isfinite(l.inc) || l.inc == 0) continue;
        if ((std::fabs(double(l.limit)) + start) / std::fabs(double(l.inc)) > maxPasses) return false;
    }
    return true;
}

}  // namespace fuzzing
