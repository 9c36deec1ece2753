// Fuzz target: long lines and long words, in a data file or in a script,
// past the readers' line limit. A short input stands for a long file: the
// byte 0xFF followed by a character c and a count n is n + 1 times 16384
// copies of c (up to 4 MB), so that one line or word of the file can be far
// longer than the limit while the fuzzer works on a few hundred bytes. The
// input is written out as a regular file, without holding it in memory.
//
// The first byte chooses what the file is: even, a data file read as
// "AGM_Read" reads it (its first bytes choose its kind); odd, a script run as
// the program runs its script file, whose "AGM_Read" reads a small data file.
//
// A reader that keeps a line or word within the limit never asks for a
// megabyte at once: run with -malloc_limit_mb=2 (fuzz/run-fuzz does), an
// allocation that size is a finding, the sign of a read without a bound. The
// harness also stops on a console write longer than the limit, the sign of
// an echo of read text that is not cut short.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "driver/commands.h"
#include "engine/agm.h"
#include "fuzz/harness.h"
#include "fuzz/script_limits.h"

namespace {

constexpr uint8_t RunMark = 0xFF;
constexpr std::size_t RunUnit = 16384;            // characters per count of a run
constexpr std::size_t MaxExpanded = 8u << 20;     // characters of the whole file
constexpr std::size_t ShortRun = 64;              // a run's length in the text the limits see

std::string InputPath, DataPath;

// Calls out(c, count) for each piece of the file the input stands for.
template <typename Out>
void Expand(const uint8_t* data, std::size_t size, Out out) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < size; ++i) {
        std::size_t count = 1;
        uint8_t c = data[i];
        if (c == RunMark && i + 2 < size) {
            c = data[i + 1];
            count = (static_cast<std::size_t>(data[i + 2]) + 1) * RunUnit;
            i += 2;
        }
        if (total + count > MaxExpanded) count = MaxExpanded - total;
        if (count == 0) return;
        total += count;
        out(static_cast<char>(c), count);
    }
}

bool WriteExpanded(const std::string& path, const uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    char block[RunUnit];
    bool ok = true;
    Expand(data, size, [&](char c, std::size_t count) {
        if (count == 1) {
            ok = ok && std::fputc(c, f) != EOF;
            return;
        }
        std::fill(block, block + sizeof block, c);
        for (; count > 0 && ok; count -= std::min(count, sizeof block))
            ok = std::fwrite(block, 1, std::min(count, sizeof block), f) == std::min(count, sizeof block);
    });
    return std::fclose(f) == 0 && ok;
}

// The script as the harness's limits judge it: runs shortened, which keeps
// every word and number they look at.
std::string ShortText(const uint8_t* data, std::size_t size) {
    std::string text;
    Expand(data, size, [&](char c, std::size_t count) { text.append(std::min(count, ShortRun), c); });
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Init();
    // Point arrays stay well below the allocation that counts as a finding.
    AGM::MaxPoints = 1u << 16;
    InputPath = fuzzing::Dir() + "long.frc";
    DataPath = fuzzing::Dir() + "data.frc";
    fuzzing::WriteBytes(DataPath, reinterpret_cast<const uint8_t*>(fuzzing::SmallDataFile),
                        std::char_traits<char>::length(fuzzing::SmallDataFile));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const bool script = data[0] & 1;
    ++data;
    --size;
    if (script && !fuzzing::WithinLimits(ShortText(data, size))) return -1;
    if (!WriteExpanded(InputPath, data, size)) return 0;

    fuzzing::ResetProgramState();
    Script& s = *TheScript;
    if (script) {
        s.AGMFileName = DataPath;
        s.ScriptFile.open(InputPath);
        fuzzing::RunUntilExit([&] {
            while (ReadCommand(s, s.ScriptFile)) {
            }
        });
        s.ScriptFile.close();
        s.ScriptFile.clear();
    } else {
        s.AGMFileName = InputPath;
        fuzzing::RunUntilExit([&] {
            AGM& a = *TheAGM;
            ReadDataFile(a);
        });
    }
    fuzzing::ReleaseProgramState();
    return 0;
}
