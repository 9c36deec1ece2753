// Plot lines read into the display's model without a GL context (this binary
// runs with no X server): the curves each line makes, the nets and arrays it
// asks the analysis for, its options, and the lines that stop. No buffer is
// made: that is left to the first upload.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

// A window with one Thing of each plotted type, laid out as ReadWindow lays
// it out, on a 1000 x 1000 screen, without GLFW.
void HeadlessWindow() {
    // The settings, the analysis and the display are replaced on every call, so no flags, nets or
    // curves of an earlier plot line can reach the next. PlotLine relies on this when it compares
    // AFlags and the curve list exactly.
    ResetScriptSettings();
    FreshAGM();
    FreshHeadlessDisplay();
    HeadlessLaidOutWindow(
        "WindowH 0 0.5 0.5 -1 -1\nSubwin HM_Type FORCs 1 1\nSubwin Preis_Type Density 1 1\n"
        "Subwin Graph_Type Reversible 1 1\nEndStripe\n!\n");
}

// Reads one plot line into the named Thing and returns what was printed, then "|rest:", then the
// text left unread. For "H M Dis ! ! after" the result is "|rest: after": the blank shows that
// reading stops right behind the second '!'.
std::string Prep(const std::string& thing, const std::string& line) {
    std::istringstream is(line);
    std::string out = CaptureOut([&] { Disp->Prep(Disp->FindThing(thing), is); });
    std::string rest;
    std::getline(is, rest);
    return out + "|rest:" + rest;
}

// One expected curve. The list in PrepCase follows the order in which the line names the curves,
// and range is that of the dependent axis.
struct CurvWant {
    uint32_t which;
    RangeId range;
    bool show;
};

// A plot line that must be accepted, with the state it leaves. The line has to end in "after"
// behind its second '!', as the test compares the remainder. Both flag fields are compared whole,
// so a flag too many fails as well as a missing one.
struct PrepCase {
    const char* name;
    const char* thing;
    std::string line;
    std::vector<CurvWant> curvs;
    uint8_t aflags;
    uint16_t flags;
    // May be empty, as for TurnedBack. It runs last, while Disp and TheAGM still hold the state
    // this line made.
    std::function<void()> more;  // further checks of this line
};

// gtest finds this by argument-dependent lookup and shows the case name instead of a dump of the
// struct's bytes.
void PrintTo(const PrepCase& c, std::ostream* os) { *os << c.name; }

class PlotLine : public ::testing::TestWithParam<PrepCase> {};

TEST_P(PlotLine, MakesItsCurvesWithoutGL) {
    const PrepCase& c = GetParam();
    HeadlessWindow();
    const std::string out = Prep(c.thing, c.line);
    EXPECT_EQ(out, "|rest: after");  // nothing printed, the rest of the line left
    Thing& t = Disp->FindThing(c.thing);
    EXPECT_EQ(t.Flags, c.flags);
    EXPECT_EQ(TheAGM->AFlags, c.aflags);
    // Has to stop the test on a mismatch: the loop below advances want once per curve with no end
    // check of its own, so a surplus curve would read past the expected list.
    ASSERT_EQ(t.Curvs.size(), c.curvs.size());
    auto want = c.curvs.begin();
    for (const Curv& got : t.Curvs) {
        EXPECT_EQ(got.Which, want->which);
        // Compared by address: the axis must refer to the display's own Range, and an equal copy
        // would fail.
        EXPECT_EQ(got.dAxis.Rng, &Disp->R(want->range));
        EXPECT_EQ(got.Show, want->show);
        EXPECT_EQ(got.Thing, &t);
        // No GL object yet: the first upload makes them.
        EXPECT_EQ(got.XBuf + got.YBuf + got.ZBuf + got.IdxBuf + got.CursXBuf + got.CursYBuf, 0u);
        EXPECT_EQ(got.dAxis.XBuf + got.dAxis.YBuf, 0u);
        ++want;
    }
    // The first curve starts out selected. With no curves the pointer must be null, and front() is
    // not evaluated on the empty list.
    EXPECT_EQ(t.SelCurv, t.Curvs.empty() ? nullptr : &t.Curvs.front());
    // A single buffer name that is not 0 makes the sum differ from 0, so one comparison covers the
    // whole group.
    EXPECT_EQ(t.iAxis.XBuf + t.iAxis.YBuf + t.BoxXBuf + t.BoxYBuf + t.MarqXBuf + t.MarqYBuf, 0u);
    EXPECT_EQ(Disp->FORCNet_HBuf + Disp->PreisNet_HIBuf + Disp->HNet_HQBuf + Disp->MrHNet_XBuf, 0u);
    if (c.more) c.more();
}

// A line names the independent variable, then pairs of dependent variable and display toggle up to
// the first '!', then options up to the second. "H Mr Dis MrH NoDisplay MrH2 Dis ! ! after" thus
// makes three curves and no options; NoDisplay still makes its curve, with Show false.
INSTANTIATE_TEST_SUITE_P(
    Lines, PlotLine,
    ::testing::Values(
        PrepCase{"FORCCurves", "FORCs", "H M Dis ! ! after", {{CK_FORCs, R_M, true}}, 0, 0,
                 [] {
                     const Curv& c = Disp->FindThing("FORCs").Curvs.front();
                     // Count points at the net's own NV, so a vertex count changed later reaches
                     // the curve without reading the line again.
                     EXPECT_EQ(c.Count, &TheAGM->FORCNet_Info->NV);
                     EXPECT_EQ(c.ColorIdx, FORCCol);
                     EXPECT_EQ(Disp->FindThing("FORCs").iAxis.Rng, &Disp->R(R_H));
                 }},
        PrepCase{"DensityInTheHcHbPlane", "Density", "Hc Hb Dis ! ! after", {{CK_Density, R_Hb, true}}, AF_HB, 0,
                 [] {
                     // A failed ASSERT leaves only this lambda, which is enough to guard the
                     // dereferences below.
                     ASSERT_TRUE(TheAGM->PreisNet_Info && TheAGM->TempNet_Info);
                     EXPECT_EQ(TheAGM->PreisNet_Info->DataStale, 1);  // the next pass computes it
                     EXPECT_EQ(Disp->FindThing("Density").Curvs.front().Count, &TheAGM->PreisNet_Info->NV);
                 }},
        PrepCase{"ReversibleCurves", "Reversible", "H Mr Dis MrH NoDisplay MrH2 Dis ! ! after",
                 {{CK_Line, R_Mr, true}, {CK_Bar, R_MrH, false}, {CK_Comb, R_MrH2, true}},
                 AF_MR | AF_MRH | AF_MRH2 | AF_MRHNET, 0,
                 [] {
                     AGM& a = *TheAGM;
                     ASSERT_TRUE(a.MrHNet_Info && a.MrHNet_Info->Index);
                     ASSERT_TRUE(a.MrH2Net_Info && a.MrH2Net_Info->Index);
                     ASSERT_TRUE(a.TempNet_Info && a.TempNet_Info->Index);
                     const Thing& t = Disp->FindThing("Reversible");
                     // This curve is counted by the indices of its net, not by vertices as the
                     // FORC and density curves are.
                     EXPECT_EQ(t.Curvs.back().Count, &a.MrH2Net_Info->Index->NI);
                 }},
        PrepCase{"MajorLoopDensityOverHMAndRotated", "FORCs", "H M Dis ! Major Dens Rotate90 ! after",
                 {{CK_FORCs, R_M, true}, {CK_Density, R_M, true}}, AF_HNETM | AF_TMDATA, TF_ROTATE90,
                 [] { EXPECT_EQ(Disp->FindThing("FORCs").Curvs.back().ColorIdx, MrCol); }},
        PrepCase{"TurnedBack", "FORCs", "H M Dis ! Back90 ! after", {{CK_FORCs, R_M, true}}, 0, TF_BACK90, {}},
        PrepCase{"ExtraAxesOfAnotherPlot", "Density", "H HR Dis ! XtraAxes FORCs ! after",
                 {{CK_Density, R_HR, true}}, 0, 0,
                 [] { EXPECT_EQ(Disp->FindThing("Density").XtraThing, &Disp->FindThing("FORCs")); }},
        PrepCase{"NoCurvesAtAll", "Reversible", "H ! ! after", {}, 0, 0, {}}),
    [](const ::testing::TestParamInfo<PrepCase>& i) { return std::string(i.param.name); });

TEST(PlotLineHysteresisMode, OnlyFORCPlotsAreShown) {
    HeadlessWindow();
    // Set after HeadlessWindow, which makes a new AGM and would discard it.
    TheAGM->AGMode = 0;  // a hysteresis loop was read
    // The refused line is still read through its second '!', options included, so whatever follows
    // it is not mistaken for part of the plot.
    EXPECT_EQ(Prep("Density", "Hc Hb Dis ! Major ! after"),
              "Will not display Thing Density in hysteresis mode\n|rest: after");
    const Thing& t = Disp->FindThing("Density");
    EXPECT_EQ(t.ScisWX, 0);  // never refreshed or drawn
    EXPECT_TRUE(t.Curvs.empty());
    EXPECT_EQ(TheAGM->AFlags, 0);
    // The refusal concerns one Thing only: a FORC plot read next into the same window gets its
    // curve as usual.
    EXPECT_EQ(Prep("FORCs", "H M Dis ! ! after"), "|rest: after");
    EXPECT_EQ(Disp->FindThing("FORCs").Curvs.size(), 1u);
}

struct BadLine {
    const char* thing;
    std::string line;
    std::string message;  // regular expression
};

// gtest runs suites whose names end in DeathTest ahead of the others.
TEST(PlotLineDeathTest, BadLinesStop) {
    // Some of these fail only for the Thing they are given to: HR and XtraAxes are both accepted
    // on Density in the table above, but HR is refused on Reversible and XtraAxes on FORCs.
    const BadLine cases[] = {
        {"Reversible", "H HR Dis ! !", "Unrecognized variable name:HR-- Mr,MRH,MrH2 allowed"},
        {"Density", "H HR Dis ! Dens !", "Can't put Density unless FORC window"},
        {"FORCs", "H M Dis ! XtraAxes Density !", "Can't have Xtra axes except in Preis type window"},
        {"FORCs", "H M Xyz ! !", "unrecognized display toggle:Xyz"},
        {"FORCs", "H M Dis ! Rot !", "CheckScript: begins Rot, should be Rotate90"},
        {"FORCs", "H M Dis ! Zoom !", "Unrecognized option on Plot line:Zoom"},
        {"FORCs", "Q M Dis ! !", "Vbl label not found:Q"},
        {"FORCs", "H M Dis", "Plot line of Thing FORCs ends before its '!'"},
        {"FORCs", "H M Dis !", "Plot line of Thing FORCs ends before its second '!'"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.line);
        // The window is built inside the checked statement, so each bad line meets a fresh model.
        EXPECT_FATAL(
            {
                HeadlessWindow();
                std::istringstream is(c.line);
                Disp->Prep(Disp->FindThing(c.thing), is);
            },
            c.message);
    }
}

}  // namespace
