// The colour table, its two schemes, lookup by name and SetGlobal Color.
#include <gtest/gtest.h>

#include <sstream>

#include "core/script.h"
#include "display/model.h"
#include "driver/commands.h"
#include "support/test_support.h"

namespace {

struct ColorRow {
    const char* name;
    float dark[3];
    float light[3];
};

// Dark scheme 0 and light scheme 1; the density colours (1, 2) of the light
// scheme are the dark ones minus one, every other light colour the complement.
const ColorRow kColors[NColors] = {
    {"ClearCol", {0, 0, 0}, {1, 1, 1}},
    {"PosCol", {1, 0.5f, 0}, {0, -0.5f, -1}},
    {"NegCol", {0, 0.5f, 1}, {-1, -0.5f, 0}},
    {"AxisCol", {1, 1, 0.5f}, {0, 0, 0.5f}},
    {"CursorCol", {1, 1, 0}, {0, 0, 1}},
    {"BoxCol", {0, 0.5f, 0}, {1, 0.5f, 1}},
    {"SelectCol", {1, 0, 0}, {0, 1, 1}},
    {"MrCol", {1, 0.5f, 0.5f}, {0, 0.5f, 0.5f}},
    {"MrHPosCol", {0, 1, 0}, {1, 0, 1}},
    {"MrHNegCol", {1, 0, 1}, {0, 1, 0}},
    {"MrH2PosCol", {1, 0, 0}, {0, 1, 1}},
    {"MrH2NegCol", {0, 0, 1}, {1, 1, 0}},
    {"MajorCol", {0.4f, 0.4f, 1}, {0.6f, 0.6f, 0}},
    {"FORCCol", {1, 1, 1}, {0, 0, 0}},
};

TEST(Colors, TableInBothSchemesAndFoundByName) {
    ResetScriptSettings();
    Display d;
    EXPECT_EQ(d.CS, 0);
    for (int i = 0; i < NColors; ++i) {
        SCOPED_TRACE(kColors[i].name);
        EXPECT_EQ(d.ColorNames[i], kColors[i].name);
        EXPECT_EQ(d.FindColor(kColors[i].name), i);
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(d.Colors[i][0][k], kColors[i].dark[k]);
            EXPECT_NEAR(d.Colors[i][1][k], kColors[i].light[k], 1e-6);
        }
    }
}

TEST(Colors, ConstructionReportsTheDerivedDensityColoursEvenWhenQuiet) {
    ResetScriptSettings();
    std::string out = CaptureOut([] { Display d; });
    EXPECT_EQ(out,
              "Subtracted 1 from CS=0 to get CS1:(0, -0.5, -1)"
              "Subtracted 1 from CS=0 to get CS1:(-1, -0.5, 0)");
}

TEST(Colors, CreateColorTalksOnlyWhenVerbose) {
    ResetScriptSettings();
    Display d;
    EXPECT_EQ(CaptureOut([&] { d.CreateColor(AxisCol, "Axis2", 0.25f, 0.5f, 1); }), "");
    TheScript->Verbose = true;
    EXPECT_EQ(CaptureOut([&] { d.CreateColor(AxisCol, "Axis2", 0.25f, 0.5f, 1); }),
              "Done CreateColor #3=Axis2:(0.25, 0.5, 1)(0.75, 0.5, 0)\n");
    ResetScriptSettings();
}

TEST(ColorsDeathTest, FindColorNeedsTheExactName) {
    // Unlike script keywords, colour names match whole and case-sensitively.
    for (const char* name : {"poscol", "PosCo", "PosColor", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FATAL(
            {
                Display d;
                d.FindColor(name);
            },
            std::string("!Error: Couldn't find color named ") + name + ", press key");
    }
}

// SetGlobal Color, read through the command dispatcher on a display without GL.
TEST(Colors, SetGlobalColorSetsBothSchemesAsGiven) {
    ResetScriptSettings();
    FreshAGM();  // the program makes it before the first command
    FreshHeadlessDisplay();
    Disp->ColorStale = false;
    Disp->Stale = false;
    std::istringstream script("SetGlobal Color PosCol 0.1 0.2 0.3 0.4 0.5 0.6 remark\n# end\n");
    std::string out = CaptureOut([&] { ReadCommand(*TheScript, script); });
    EXPECT_EQ(out,
              "S;Set Color scheme #0: Set Color scheme #1: Set Color PosCol[scheme 0] = (0.1, 0.2, 0.3)\n"
              "  , Scheme 1 = (0.4, 0.5, 0.6)\n");
    const float want[2][3] = {{0.1f, 0.2f, 0.3f}, {0.4f, 0.5f, 0.6f}};
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Disp->Colors[PosCol][s][k], want[s][k]);
    // The next frame must pick up the new colour.
    EXPECT_TRUE(Disp->ColorStale);
    EXPECT_TRUE(Disp->Stale);
}

}  // namespace
