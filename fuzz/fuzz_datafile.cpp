// Fuzz target: a measurement data file, read as "AGM_Read" reads it
// (ReadDataFile). The file's first bytes choose its kind, as
// they do for the program: ';' a VSM FORC file, 'M' a MicroMag file (FORC,
// hysteresis loop or the older series), '[' a comma-separated VSM file.
//
// Built with FUZZ_ANALYSIS, the target goes on with what the first frame
// computes from a file it read: the corrections, the field grid with the
// reversible magnetization and the plaquettes. The settings of "AGM_Read"
// (points dropped at each end of a FORC) and the mean-field interaction
// vary with the input's length, so that the file stays a plain data file.
#include <cstdint>
#include <string>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "fuzz/harness.h"

namespace {
std::string InputPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Init();
    InputPath = fuzzing::Dir() + "input.frc";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (!fuzzing::WriteBytes(InputPath, data, size)) return 0;
    fuzzing::ResetProgramState();
    TheScript->AGMFileName = InputPath;
    fuzzing::RunUntilExit([&] {
        AGM& a = *TheAGM;
        ReadDataFile(a);
#ifdef FUZZ_ANALYSIS
        a.DropFirst = (size & 1) ? 2 : 0;
        a.DropRight = static_cast<uint16_t>((size >> 1) % 4);
        a.Interaction = (size >> 3) % 3 == 0 ? 0.0f : 0.1f;
        fuzzing::ComputeFirstFrame();
#endif
    });
    fuzzing::ReleaseProgramState();
    return 0;
}
