// Script loops without a display: stepped loops over the loop variables.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Moves one character past the start of a match, so overlapping matches count too: "aa" is found
// twice in "aaa". Without the + 1 the search would find the same match for ever.
int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// Runs scripts that hold a loop and checks how often the body ran, how the variable moved and how
// the run ended. The Run test takes the number of passes from the printed output, then looks for
// the expect fragments in order.
struct LoopCase {
    const char* name;
    std::string script;
    int status;
    // Relies on a body holding Min_dH at most once, since its printed lines are what is counted.
    int passes;                       // times the body's Min_dH ran
    std::vector<std::string> expect;  // in order
};

class Loops : public ::testing::TestWithParam<LoopCase> {};

TEST_P(Loops, Run) {
    const LoopCase& c = GetParam();
    RunResult r = RunScript(c.script);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_EQ(Count(r.out, "Read Min dH = "), c.passes) << r.out;
    // The search covers the whole output, start-up legend included, so a fragment must not be text
    // that the legend could hold.
    std::size_t at = 0;
    ExpectInOrder(r.out, c.expect, at);
}

std::string Name(const ::testing::TestParamInfo<LoopCase>& i) { return i.param.name; }

// The variable is stepped and tested after the body, so a well-formed loop runs at least once,
// even for Hc0 < 0. From 0, "Hc0 < 100 10" makes 10 passes and stops when 100 < 100 fails; "Hb0 <=
// 2 1" makes 3 and stops at 3. The bad comparison =< is likewise met only after one pass, whereas
// an unknown variable, a bad limit or a missing end stops the run before any.
INSTANTIATE_TEST_SUITE_P(
    Cases, Loops,
    ::testing::Values(
        LoopCase{"TenPassesEndAt100",
                 "LoopWhile Hc0 < 100 10\nMin_dH 1\n! endLoop\nLSet Hb0 0\nQuit\n", 0, 10,
                 {"Got loop vbl: Hc0\n", "Incremented Hc0 to 10\n", "Incremented Hc0 to 100\n",
                  "Exiting DoLoop\n"}},
        LoopCase{"OnePassWhenTheFirstStepFails",
                 "LoopWhile Hc0 < 0 10\nMin_dH 1\n! endLoop\nQuit\n", 0, 1,
                 {"Incremented Hc0 to 10\n", "Exiting DoLoop\n", "Q;!;"}},
        LoopCase{"FallingLoop", "LoopWhile Hb0 > -50 -10\nMin_dH 1\n! endLoop\nQuit\n", 0, 5,
                 {"Incremented Hb0 to -10\n", "Incremented Hb0 to -50\n", "Exiting DoLoop\n"}},
        LoopCase{"LessOrEqual", "LoopWhile Hb0 <= 2 1\nMin_dH 1\n!endLoop\nQuit\n", 0, 3,
                 {"Incremented Hb0 to 3\n", "Exiting DoLoop\n"}},
        LoopCase{"GreaterOrEqual", "LoopWhile Hb0 >= -1 -1\nMin_dH 1\n!endLoop\nQuit\n", 0, 2,
                 {"Incremented Hb0 to -2\n", "Exiting DoLoop\n"}},
        LoopCase{"WrongComparisonAfterFirstPass", "LoopWhile Hc0 =< 100 10\nMin_dH 1\n! endLoop\nQuit\n", 1, 1,
                 {"!Error: wrong value for Than==<, press key"}},
        LoopCase{"LSetThenLoop", "LSet Hc0 12.5\nLoopWhile Hc0 < 14 1\nMin_dH 1\n! endLoop\nQuit\n", 0, 2,
                 {"LSet Hc0=12.5 @ ", "Incremented Hc0 to 13.5\n", "Incremented Hc0 to 14.5\n"}},
        LoopCase{"EmptyBody", "LoopWhile Hc0 < 1 1\n  \n! endLoop\nQuit\n", 1, 0,
                 {"Found illegal 1st character in script line:", "!Error: |, press key"}},
        LoopCase{"UnknownVariable", "LoopWhile Hx < 1 1\nMin_dH 1\n! endLoop\nQuit\n", 1, 0,
                 {"!Error: Thing name not found:Hx, press key"}},
        // A '!' not followed by "endLoop" stays in the body with its word.
        LoopCase{"BangKeptInBody", "LoopWhile Hc0 < 1 1\n# !remark\nMin_dH 1\n! endLoop\nQuit\n", 0, 1,
                 {"#;M;Read Min dH = 1\n", "Exiting DoLoop\n"}},
        LoopCase{"NotClosed", "LoopWhile Hc0 < 1 1\nMin_dH 1\nQuit\n", 1, 0,
                 {"!Error: LoopWhile: the script ends before the loop is closed"}},
        LoopCase{"BadLimitNotClosed", "LoopWhile Hc0 < lots 1\nMin_dH 1\n! endLoop\nQuit\n", 1, 0,
                 {"!Error: LoopWhile: bad loop line"}},
        // Quit inside a Forever loop ends the run.
        LoopCase{"QuitEndsForever", "LoopWhile Forever\nMin_dH 1\nQuit\n! endLoop\n", 0, 1,
                 {"Read Min dH = 1\nQ;!;"}}),
    Name);

}  // namespace
