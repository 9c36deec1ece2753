// Hostile scripts: each must end in the documented behaviour or in a clear
// fatal stop, never in a hang, a crash or an allocation that takes the machine.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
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

// The program's one process, with its address space limited to 1 GB.
[[maybe_unused]] RunResult RunWithMemoryLimit(const std::string& script) {  // not under ASan
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", script);
    const std::string outPath = dir + "/.stdout";
    pid_t pid = fork();
    if (pid == 0) {
        rlimit lim{1u << 30, 1u << 30};
        setrlimit(RLIMIT_AS, &lim);
        if (chdir(dir.c_str()) != 0) _exit(126);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execl(TALVEX_EXE, TALVEX_EXE, "test.scrpt", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    RunResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    return r;
}

TEST(HostileMemory, AnAllocationThatFailsIsAFatalStop) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    // Within the point limit, but 1.8 GB an array.
    RunResult r = RunWithMemoryLimit("StringModel 1 30000\n!\nQuit\n");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("!Error: Out of memory, press key"), std::string::npos) << r.out;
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
