// Hostile scripts: each must end in the documented behaviour or in a clear
// fatal stop, never in a hang, a crash or an allocation that takes the machine.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "core/script.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

struct HostileScript {
    const char* name;
    std::string script;
    int status;
    std::string expect;  // a line of the output
};

class HostileScripts : public ::testing::TestWithParam<HostileScript> {};

// A regression to a hang shows as status -2 (the run is killed at the timeout).
TEST_P(HostileScripts, EndClearly) {
    const HostileScript& c = GetParam();
    RunResult r = RunScript(c.script, {}, "", 60);
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << "missing: " << c.expect << "\n" << r.out;
}

std::string Name(const ::testing::TestParamInfo<HostileScript>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Loops, HostileScripts,
    ::testing::Values(
        // Keys are only seen while a frame is shown: without one nothing can
        // end these loops.
        HostileScript{"ForeverWithoutFrame", "LoopWhile Forever\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "!Error: LoopWhile Forever: the loop shows no frame, so no key can end it, "
                      "press key"},
        HostileScript{"ZeroStep", "LoopWhile Hc0 < 100 0\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "!Error: LoopWhile Hc0 < 100: the step 0 takes Hc0 from 0 to 0, so the loop "
                      "never ends, press key"},
        HostileScript{"StepAwayFromTheLimit", "LoopWhile Hb0 > -50 10\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "!Error: LoopWhile Hb0 > -50: the step 10 takes Hb0 from 0 to 10, so the loop "
                      "never ends, press key"},
        // 1 is below half the spacing of floats near 1e8: the sum stays 1e8.
        HostileScript{"StepLostInRounding",
                      "LSet Hc0 1e8\nLoopWhile Hc0 < 2e8 1\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "the step 1 takes Hc0 from 1e+08 to 1e+08, so the loop never ends"},
        // From 0 the step 1 would stall at 2^24 after as many passes: stopped
        // after the first. Up to 2^24 itself the step is never lost.
        HostileScript{"StepLostBeforeTheLimit", "LoopWhile Hc0 < 1e9 1\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "!Error: LoopWhile Hc0 < 1e+09: the step 1 is lost in rounding before Hc0 reaches 1e+09 "
                      "(floats lie further apart there), so the loop never ends, press key"},
        HostileScript{"StepLostJustPastTwoToThe24",
                      "LSet Hc0 16777200\nLoopWhile Hc0 < 16777218 1\nMin_dH 1\n! endLoop\nQuit\n", 1,
                      "the step 1 is lost in rounding before Hc0 reaches 1.67772e+07"},
        HostileScript{"StepKeptUpToTwoToThe24",
                      "LSet Hc0 16777200\nLoopWhile Hc0 < 16777216 1\nMin_dH 1\n! endLoop\nQuit\n", 0,
                      "Exiting DoLoop\n"},
        HostileScript{"BodyResetsTheVariable",
                      "LoopWhile Hc0 < 100 -1\nLSet Hc0 5\n! endLoop\nQuit\n", 1,
                      "the step -1 takes Hc0 from 5 to 4, so the loop never ends"},
        HostileScript{"BodySetsBackBeforeTheStep",
                      "LoopWhile Hc0 < 100 10\nLSet Hc0 3\n! endLoop\nQuit\n", 1,
                      "the step 10 takes Hc0 from 3 to 13 on every pass, so the loop never ends"},
        // A body that sets the variable past the limit still ends the loop.
        HostileScript{"BodySetsPastTheLimit",
                      "LoopWhile Hc0 < 100 -1\nLSet Hc0 150\n! endLoop\nQuit\n", 0,
                      "Incremented Hc0 to 149\nExiting DoLoop\n"}),
    Name);

INSTANTIATE_TEST_SUITE_P(
    Sizes, HostileScripts,
    ::testing::Values(
        // (65534 + 4)(65534 + 1)/2 points would take some 34 GB.
        HostileScript{"LargestStringModel", "StringModel 1 65534\n!\nQuit\n", 1,
                      "!Error: Room for 2147516415 points asked, more than the 536870911 the point "
                      "arrays can hold, press key"},
        HostileScript{"StringModelPastTheLimit", "StringModel 1 40000\n!\nQuit\n", 1,
                      "Room for 800100002 points asked"}),
    Name);

// Every line of a script is read within 64 KB, whoever reads it: a remark, a
// command's word, a comment, a loop body. The stop names the line and shows
// its start cut short.
const std::string Long(70000, 'x');
const std::string Shown = std::string(77, 'x') + "...";
INSTANTIATE_TEST_SUITE_P(
    LongLines, HostileScripts,
    ::testing::Values(
        HostileScript{"Remark", "Verbose off\n# " + Long + "\nQuit\n", 1,
                      "!Error: Line 2 of test.scrpt is longer than 65536 characters: # " + Shown.substr(2) +
                          ", press key"},
        HostileScript{"CommandWord", "Verbose off\nVerbose" + Long + " on\nQuit\n", 1,
                      "!Error: Line 2 of test.scrpt is longer than 65536 characters: Verbose" +
                          Shown.substr(7) + ", press key"},
        HostileScript{"Comment", "/*\n" + Long + "\n*/\nQuit\n", 1,
                      "!Error: Line 2 of test.scrpt is longer than 65536 characters: " + Shown + ", press key"},
        HostileScript{"LoopBody", "LoopWhile Hc0 < 1 1\nVerbose off\n" + Long + "\n! endLoop\nQuit\n", 1,
                      "!Error: Line 3 of test.scrpt is longer than 65536 characters: " + Shown + ", press key"},
        // A remark of exactly 65536 characters is read and passed over.
        HostileScript{"AtTheLimit", "Verbose off\n#" + std::string(65535, 'x') + "\nQuit\n", 0, "#;Q;!;"},
        HostileScript{"OneOverTheLimit", "Verbose off\n#" + std::string(65536, 'x') + "\nQuit\n", 1,
                      "!Error: Line 2 of test.scrpt is longer than 65536 characters: #" + Shown.substr(1) +
                          ", press key"},
        HostileScript{"LastLineWithoutLineEnd", "Verbose off\n#" + Long, 1,
                      "!Error: Line 2 of test.scrpt is longer than 65536 characters: #" + Shown.substr(1) +
                          ", press key"}),
    Name);

TEST(HostileMemory, AnAllocationThatFailsIsAFatalStop) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // Within the point limit, but 1.8 GB an array.
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", "StringModel 1 30000\n!\nQuit\n");
    RunResult r = RunTalvex({"test.scrpt"}, dir, "", 120, std::size_t(1) << 30);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("!Error: out of memory while running the script, press key"), std::string::npos) << r.out;
#endif
}

// The plaquette arrays are sized from MemoryFudge, which "SetGlobal Memory"
// sets to any number. Each case runs the first frame's plaquettes on a small
// synthetic grid in a child that must end within a minute, with room for no
// more vertices than twice the cells its points can make.
TEST(HostileMemoryFudge, PlaquettesEndWithBoundedRoom) {
    for (float fudge : {-1e30f, -1e6f, 0.0f, 1e7f}) {
        SCOPED_TRACE(fudge);
        EXPECT_EXIT(
            {
                alarm(60);
                PrepareDeathChild();
                ResetScriptSettings();
                FreshAGM();
                FreshHeadlessDisplay();
                std::istringstream grid("-300 300 100 300 300\n");
                std::istringstream block("\nHysteron -100 200 1\n!\n");
                AGM& a = *TheAGM;
                a.AllocateGrid(grid);
                a.Synth(block);
                a.DriftCor();
                TheScript->MemoryFudge = fudge;
                a.CalcPlaquettes();
                const uint32_t points = a.iStart[a.NForc];
                std::exit(a.PreisNet_Info->NV > 0 &&
                                  a.TempNet_Info->NV_ <= 6 * (4 * points + a.NForc) + 12
                              ? 0
                              : 2);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

}  // namespace
