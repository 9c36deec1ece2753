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
#include "fuzz/script_limits.h"

namespace {

std::string DataPath;

// A grid the harness makes for the script has at most this many points.
constexpr double MaxGridPoints = 65536;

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
    fuzzing::WriteBytes(DataPath, reinterpret_cast<const uint8_t*>(fuzzing::SmallDataFile),
                        std::char_traits<char>::length(fuzzing::SmallDataFile));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!fuzzing::WithinLimits(text)) return -1;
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
