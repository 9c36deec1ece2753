// The two informational options, and that every other argument keeps its
// meaning (a script, or a measurement file read with default.scrpt).
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

struct CliCase {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;        // the whole output, when exact
    std::string fragment;   // a part of the output, when not
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliTest : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTest, Output) {
    const CliCase& c = GetParam();
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/default.scrpt", "AGM_Read unused.agm KEEP_FIRST 0\nQuit\n");
    WriteFile(dir + "/ok.scrpt", "Quit\n");
    const RunResult r = RunTalvex(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.out;
    if (!c.out.empty()) { EXPECT_EQ(r.out, c.out); }
    if (!c.fragment.empty()) { EXPECT_NE(r.out.find(c.fragment), std::string::npos) << r.out; }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CliTest,
    ::testing::Values(
        // The version is the one of the window titles' banner.
        CliCase{"Version", {"--version"}, 0, "Talvex 1.83\n", ""},
        CliCase{"Help", {"--help"}, 0, "", "Usage: talvex [SCRIPT.scrpt | DATAFILE]\n"},
        // Only the exact words are options; anything else is a measurement
        // file for default.scrpt, whose AGM_Read then tries to open it.
        CliCase{"NearMissIsADataFile", {"--helpme"}, 1, "",
                "Input extension  not .scrpt, assume name --helpme is AGM file name"},
        CliCase{"ShortHelp", {"-h"}, 0, "", "Usage: talvex [SCRIPT.scrpt | DATAFILE]\n"},
        CliCase{"ShortVersion", {"-V"}, 0, "Talvex 1.83\n", ""},
        CliCase{"HelpListsTheBatchOptions", {"--help"}, 0, "", "  --smoothing SF "},
        CliCase{"OtherShortFormIsADataFile", {"-x"}, 1, "", "!Error: Couldn't open -x for reading, press key"},
        // A script and a data file: the script reads that file, and the run is named after it.
        CliCase{"ScriptWithADataFile", {"ok.scrpt", "data/run7.frc"}, 0, "",
                "Open dragged script file ok.scrpt\nData file data/run7.frc for the script; runID = run7\n"},
        CliCase{"TwoScriptsAreOdd", {"ok.scrpt", "other.scrpt"}, 0, "", "Very odd, large argc = 3\n"},
        CliCase{"BatchWithoutFiles", {"--batch", "--quiet"}, 2, "talvex --batch: no measurement file given\n", ""},
        CliCase{"BatchBadValue", {"--batch", "--drift", "3", "x.frc"}, 2,
                "talvex --batch: --drift: give a weight from 0 (off) to 2, not '3'\n", ""},
        CliCase{"VersionAfterAScriptIsIgnored", {"ok.scrpt", "--version"}, 0, "",
                "Very odd, large argc = 3\n"}),
    [](const ::testing::TestParamInfo<CliCase>& i) { return std::string(i.param.name); });

// Nothing of a run is printed and no script runs, whatever follows the option.
TEST(Cli, HelpDoesNotRunTheScript) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/ok.scrpt", "Verbose on\nQuit\n");
    const RunResult r = RunTalvex({"--help", "ok.scrpt"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("Verbose on"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Enter prog"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Read script commands"), std::string::npos) << r.out;
}

}  // namespace
