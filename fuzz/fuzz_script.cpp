// Fuzz target: a script, read and carried out by the command dispatcher with
// a display that has its variables but no window (commands that need a window
// stop). The loops, the synthesis block and the string-model block are read
// in full. A script whose first command is "AllocateGrid" gets its grid from
// the harness, as the command does once a window is open, so that the
// synthesis block has points to work on.
//
// The data file that "AGM_Read" reads is a small VSM FORC file in the scratch
// directory, named as if from the command line: a script never opens a file
// of its own choosing here, and "AGM_Long" writes beside that file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "driver/commands.h"
#include "engine/agm.h"
#include "fuzz/harness.h"

namespace {

const char* const DataFile =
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

std::string DataPath;

// Harness limits: inputs that are legitimate but would take the fuzzer's time
// or memory are not run. A loop's passes are estimated from its limit, its
// increment and the values LSet may start it from; a string model made in a
// loop is made anew (and kept, by design) on every pass.
constexpr double MaxLoopPasses = 200;
constexpr double MaxLoopPassesWithModel = 4;
constexpr int MaxStringModels = 3;
constexpr double MaxGridPoints = 65536;

int Count(const std::string& text, const std::string& word) {
    int n = 0;
    for (std::size_t p = text.find(word); p != std::string::npos; p = text.find(word, p + 1)) ++n;
    return n;
}

// The text after the word that begins at p.
std::string AfterWord(const std::string& text, std::size_t p) {
    std::size_t end = text.find_first_of(" \t\n\v\f\r", p);
    return end == std::string::npos ? std::string() : text.substr(end);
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

// "AllocateGrid HFrom HTo HNcr HMax HcMax" as the first command: its curve k
// has at most k + 1 points.
bool GridFirst(const std::string& text, bool& small) {
    std::istringstream is(text);
    std::string word;
    is >> word;
    if (word.compare(0, 12, "AllocateGrid") != 0) return false;
    float from = 0, to = 0, step = 0;
    is >> from >> to >> step;
    small = true;
    if (is && step > 0 && std::isfinite(from) && std::isfinite(to)) {
        double curves = std::floor((double(to) - from) / step + 1.5);
        small = curves * (curves + 1) / 2 <= MaxGridPoints;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Init();
    DataPath = fuzzing::Dir() + "data.frc";
    fuzzing::WriteBytes(DataPath, reinterpret_cast<const uint8_t*>(DataFile),
                        std::char_traits<char>::length(DataFile));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!WithinLimits(text)) return -1;
    bool smallGrid = true;
    const bool gridFirst = GridFirst(text, smallGrid);
    if (!smallGrid) return -1;

    fuzzing::ResetProgramState();
    Script& s = *TheScript;
    s.AGMFileName = DataPath;
    std::istringstream is(text);
    const int status = fuzzing::RunUntilExit([&] {
        if (gridFirst) {
            // The command's own steps, less its need of a window.
            std::string word;
            is >> word;
            s.CheckScript(word, "AllocateGrid");
            TheAGM->AllocateGrid(is);
            std::getline(is, word);
            s.CheckRead(word, is);
            is >> std::ws;
        }
        while (ReadCommand(s, is)) {
        }
    });
    // A script that reached its "Quit" would have shown frames: the first
    // frame's computations run on what it made. After a fatal stop nothing
    // more would run.
    if (status >= 0 && fuzzing::EndedAtQuit()) fuzzing::RunUntilExit(fuzzing::ComputeFirstFrame);
    fuzzing::ReleaseProgramState();
    return 0;
}
