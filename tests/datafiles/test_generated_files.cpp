// Large synthetic files of every kind, written by tools/forcgen.py, read with
// the counts the generator states.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

// Gives -1 for a key that is not there, which the checks on the counts then refuse. The 3 steps
// over the two quotes and the colon, so "nforc": is passed after 8 characters; strtol skips blanks
// and stops at the first character that is no digit.
long JsonCount(const std::string& json, const std::string& key) {
    std::size_t p = json.find("\"" + key + "\":");
    if (p == std::string::npos) return -1;
    return std::strtol(json.c_str() + p + key.size() + 3, nullptr, 10);
}

// Reads the file and ends the process: status 0 when the counts agree.
[[noreturn]] void ReadAndCheck(const std::string& path, long nforc, long npoints) {
    ReadIntoFreshAGM(path);
    const AGM& a = *TheAGM;
    bool ordered = true;
    // Reads iStart up to index NForc, the closing start. Equal neighbours pass, as an empty FORC
    // has them.
    for (uint16_t k = 0; k < a.NForc; ++k) ordered = ordered && a.iStart[k] <= a.iStart[k + 1];
    // With the starts in order and the last one equal to the point count, no FORC reaches past the
    // points read.
    bool ok = a.NForc == nforc && a.iPoint == static_cast<uint32_t>(npoints) &&
              a.iStart[a.NForc] == a.iPoint && ordered;
    std::cerr << "\nRead NForc=" << a.NForc << " points=" << a.iPoint << ", expected " << nforc
              << " and " << npoints << std::endl;
    // Ends the child at once, without running exit handlers or static destructors; the message
    // above is already flushed by endl.
    std::_Exit(ok ? 0 : 3);
}

}  // namespace

TEST(GeneratedFiles, LargeFilesOfEveryKindReadWithTheirCounts) {
    if (!RequireTool("python3")) return;
    const std::vector<std::string> options = {
        "--kind micromag",
        "--kind micromag --units hybrid --am2 --crlf --adjusted",
        "--kind hyst",
        "--kind hyst --units hybrid --crlf",
        "--kind vsmforc --ndata-unknown",
        "--kind vsmforc --crlf",
        "--kind vsmcsv --crlf",
        "--kind vsmcsv --units hybrid",
        "--kind series15",
        "--kind series15 --units hybrid --crlf --title-same-line",
        "--kind series15 --units hybrid --am2",
    };
    // The generators run side by side; each writes its file and its counts.
    std::string dir = MakeTempDir();
    std::string cmd;
    for (std::size_t i = 0; i < options.size(); ++i) {
        std::string f = dir + "/g" + std::to_string(i);
        // The trailing & puts each generator in the background. The data goes to the .dat file by
        // -o, while the counts, printed to standard output, go to the .json file. The seed differs
        // per row, from 11 to 21.
        cmd += "python3 '" + SourcePath("tools/forcgen.py") + "' " + options[i] +
               " --points 200000 --seed " + std::to_string(11 + i) + " -o '" + f + ".dat' > '" + f +
               ".json' & ";
    }
    // Holds the shell until every generator has ended; without it the files could be read half
    // written. A bare wait returns 0 even if a generator failed, so such a failure shows only at
    // the count checks below.
    cmd += "wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    for (std::size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i]);
        std::string f = dir + "/g" + std::to_string(i);
        std::string json = ReadFile(f + ".json");
        long nforc = JsonCount(json, "nforc"), npoints = JsonCount(json, "npoints");
        ASSERT_GT(nforc, 0) << json;
        // Half of the points asked for, since the generator need not hit 200000 exactly; it keeps
        // the files large.
        ASSERT_GT(npoints, 100000) << json;
        // In a child, so that a fatal stop shows its message.
        EXPECT_EXIT(
            {
                PrepareDeathChild();
                ReadAndCheck(f + ".dat", nforc, npoints);
            },
            ::testing::ExitedWithCode(0), "");
    }
}
