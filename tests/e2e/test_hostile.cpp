// Scripts with odd Window blocks and Plot lines, run with a display: each
// must end in a frame or in a clear fatal stop, never in a crash or a GL
// error that stops a valid script.
#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

struct DisplayCase {
    const char* name;
    std::string window;  // the Window block
    std::string plots;   // Plot lines and settings before the frame
    std::string expect;  // a text of the output; for a fatal stop its message
};

class HostileDisplayScripts : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(HostileDisplayScripts, EndClearly) {
    const DisplayCase& c = GetParam();
    const std::string script = "OpenGL Setup\n" + c.window + "GL..Finish\nAGM_Read data.frc KEEP_FIRST 0\n" +
                               c.plots + "DisplayFrame\nQuit\n";
    RunResult r = RunScript(script, {{"data.frc", ReadFile(SourcePath("tests/data/vsm_forc.txt"))}}, "", 120);
    // "Quit" with a display, or a fatal stop: status 1 either way.
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << "missing: " << c.expect << "\n" << r.out;
    if (c.expect.compare(0, 7, "!Error:") != 0) {
        EXPECT_EQ(r.out.find("!Error:"), std::string::npos) << r.out;
    }
}

std::string Name(const ::testing::TestParamInfo<DisplayCase>& i) { return i.param.name; }

const char* const OneThing = "WindowH 0 0.5 0.5 0 0\nSubwin HM_Type A 1 1\nEndStripe\n!\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDisplayScripts,
    ::testing::Values(
        // The density over the H-M plane has no HR buffer to load.
        DisplayCase{"DensityOverTheCurves", OneThing, "Plot A H M Dis ! Dens Major !\n",
                    "Reversible fraction"},
        DisplayCase{"NegativeSubwinWidth",
                    "WindowH 0 0.5 0.5 0 0\nSubwin HM_Type A 1 1\nSubwin Preis_Type B -0.5 1\n"
                    "EndStripe\n!\n",
                    "Plot A H M Dis ! !\nPlot B H HR Dis ! !\n", "!Error: ScisWX<=0, press key"},
        // A window of no height cannot be made.
        DisplayCase{"FlatWindow", "WindowH 0 0.5 0.5 0 0\nSubwin HM_Type A 1e30 1e-30\nEndStripe\n!\n",
                    "Plot A H M Dis ! !\n", "!Error: Could not open a window of "},
        DisplayCase{"EmptyLimits", OneThing,
                    "Plot A H M Dis ! !\nSetRange M Limits 5 5\nSetRange H Limits 1e30 -1e30\n",
                    "Reversible fraction"}),
    Name);

}  // namespace
