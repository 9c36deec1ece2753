// The synthetic FORC grid (AllocateGrid) and the hysteron synthesis on it.
#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

// Death tests call these: their output must reach the real console.
void AllocateGridUncaptured(const std::string& args) {
    std::istringstream is(args);
    TheAGM->AllocateGrid(is);
}
void SynthUncaptured(const std::string& block) {
    std::istringstream is(block);
    TheAGM->Synth(is);
}

// Runs the command on the text that follows its name and returns what it printed. Tests that only
// need the grid drop the result; the grid itself stays in TheAGM.
std::string AllocateGrid(const std::string& args) {
    std::istringstream is(args);
    return CaptureOut([&] { TheAGM->AllocateGrid(is); });
}

// Runs a synthesis block; the '!' line must be left for the command reader.
std::string Synthesize(const std::string& block) {
    std::istringstream is(block);
    // Synth reads from the same stream that getline uses next, so the position it leaves behind is
    // part of what is tested here.
    std::string out = CaptureOut([&] { TheAGM->Synth(is); });
    std::string left;
    std::getline(is, left);
    // substr(0, 1) of an empty string is an empty string, not an exception, so a block that read
    // too far shows up as a plain mismatch.
    EXPECT_EQ(left.substr(0, 1), "!") << "the block's end line was taken: " << left;
    return out;
}

// A curve's first point lies at its reversal field, so that field is read back from the grid. It
// needs an allocated grid and f below NForc: the index entry at NForc is one past the last point.
float HR(uint16_t f) { return TheAGM->HData[TheAGM->iStart[f]]; }

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
    }
};

// ---------------------------------------------------------------- the grid

struct GridCase {
    const char* args;      // HFrom HTo HNcr HMax HcMax
    uint16_t nForc;
    // 0 leaves the total unchecked, for a step whose float rounding may decide whether a curve
    // gets its last point.
    uint32_t nPoints;
    uint32_t longest;      // points on the longest curve
};

TEST_F(GridTest, LaysOutTriangleWithinLimits) {
    // With wide limits curve f starts at 1000 - 100 f and climbs to 1000, which gives f + 1
    // points, and 21 * 22 / 2 = 231 in all. HcMax = 200 allows H to rise only 400 above HR, so no
    // curve has more than 5 points.
    const GridCase cases[] = {
        {"-1000 1000 100 1000 1000", 21, 231, 21},
        {"-1000 1000 100 1000 200", 21, 1 + 2 + 3 + 4 + 17 * 5, 5},  // H - HR <= 400
        {"5 5 1 5 5", 1, 1, 1},                                      // one curve, one point
        {"0 1 0.1 1 1", 11, 0, 0},                                   // steps not exact in floats
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(c.args);
        // SetUp covers the first case only; without this, each later case would be laid over the
        // grid of the one before.
        FreshAGM();
        AllocateGrid(c.args);
        std::istringstream is(c.args);
        float HFrom, HTo, HNcr, HMax, HcMax;
        is >> HFrom >> HTo >> HNcr >> HMax >> HcMax;
        const AGM& a = *TheAGM;
        // A wrong count ends the test here, because NForc bounds every index into iStart below.
        ASSERT_EQ(a.NForc, c.nForc);
        ASSERT_EQ(a.iStart[0], 0u);
        // iStart has one entry more than there are curves; the last one is the total, so iStart[f
        // + 1] is the end of curve f for the last curve too.
        if (c.nPoints) { EXPECT_EQ(a.iStart[a.NForc], c.nPoints); }
        EXPECT_EQ(a.FORCNet_Info->NV, a.iStart[a.NForc]);
        uint32_t longest = 0;
        for (uint16_t f = 0; f < a.NForc; ++f) {
            uint32_t first = a.iStart[f], end = a.iStart[f + 1];
            // An empty curve must stop the test: HData[first] and HData[end - 1] would then belong
            // to neighbouring curves.
            ASSERT_LT(first, end) << "curve " << f;
            longest = std::max(longest, end - first);
            float hr = a.HData[first];
            EXPECT_NEAR(hr, HTo - f * HNcr, 1e-4) << "curve " << f;
            if (f > 0) { EXPECT_LT(hr, HR(f - 1)) << "curve " << f; }
            for (uint32_t i = first; i < end; ++i) {
                float H = a.HData[i];
                EXPECT_LE(H, HTo);
                // Hb = (H + HR) / 2 and Hc = (H - HR) / 2, so the limits are doubled instead of
                // halving the fields.
                EXPECT_LE(H + hr, 2 * HMax);
                EXPECT_LE(H - hr, 2 * HcMax);
                EXPECT_EQ(a.MData[i], 0.0f);
                // The first point is left out because the value before it belongs to the previous
                // curve.
                if (i > first) { EXPECT_NEAR(H - a.HData[i - 1], HNcr, 1e-4); }
            }
            // The curve stops only where the next step would leave a limit.
            float next = a.HData[end - 1] + HNcr;
            // With HcMax = 200 the curve from HR = -1000 ends at H = -600: the next step, -500,
            // would make H - HR = 500, above 400. Without this check a grid with curves cut short
            // would still meet the limits above.
            EXPECT_TRUE(next > HTo || next + hr > 2 * HMax || next - hr > 2 * HcMax)
                << "curve " << f << " ends early at " << a.HData[end - 1];
        }
        if (c.longest) { EXPECT_EQ(longest, c.longest); }
    }
}

TEST_F(GridTest, StandardGridCurvesMessagesAndState) {
    // Both flags are cleared first, so finding them set afterwards shows that AllocateGrid did it.
    Disp->Stale = false;
    TheAGM->FORCNet_Info->DataStale = 0;
    std::string out = AllocateGrid("-1000 1000 100 1000 1000");
    EXPECT_EQ(out,
              "Starting AllocateGrid(), H goes -1000 to 1000 by 100, HMax=1000, HcMax=1000\n"
              "NForc=21, FORCNet_Info->NV_=231\n");
    const AGM& a = *TheAGM;
    // Curve 0 is the single point at the top; curve 20 runs the whole range.
    EXPECT_EQ(a.iStart[1], 1u);
    EXPECT_EQ(a.HData[0], 1000.0f);
    EXPECT_EQ(a.iStart[21] - a.iStart[20], 21u);
    EXPECT_EQ(a.HData[a.iStart[20]], -1000.0f);
    EXPECT_EQ(a.HData[230], 1000.0f);
    EXPECT_EQ(a.HNcr, 100.0f);

    EXPECT_EQ(Disp->V(V_H).Max, 1000.0f);
    EXPECT_EQ(Disp->V(V_Hc).Max, 1000.0f);
    EXPECT_TRUE(Disp->Stale);
    EXPECT_EQ(a.FORCNet_Info->DataStale, 1);

    const NetInfo& h = *a.HNet_Info;
    EXPECT_EQ(h.NVNeed, 21u);
    EXPECT_EQ(h.NV_, 0u);
    EXPECT_EQ(h.NV, 21u);
    // 21 FORCs at 4 bytes for each value.
    EXPECT_EQ(h.NBytes, 84);
    EXPECT_EQ(h.Resized, 1);

    // The cursor sits on the middle FORC.
    EXPECT_EQ(Disp->iCursFORC, 10);
    // Curve 10 holds the points 55 to 65 and curve 11 starts at 66; (55 + 66) / 2 is 60 in whole
    // numbers, the middle of its 11 points.
    EXPECT_EQ(Disp->iCursPt, (a.iStart[10] + a.iStart[11]) / 2);
}

// A grid after a data file, or after a larger grid: what the old data left
// behind must not describe the new one.
TEST_F(GridTest, NewGridReplacesWhatOldDataLeft) {
    TheAGM->DriftM = new float[2]{0.5f, 0.25f};  // drift of a two-FORC file
    AllocateGrid("-1000 1000 100 1000 1000");
    EXPECT_EQ(TheAGM->DriftM, nullptr);
    // There is no FreshAGM in between: the smaller grid has to go over the larger one in the same
    // object.
    std::string out = AllocateGrid("-1000 1000 100 1000 200");
    const AGM& a = *TheAGM;
    // NV_ is still reported as 231 while NV and the index give 95, so NV_ must not be taken for
    // the number of points in the grid.
    EXPECT_NE(out.find("NForc=21, FORCNet_Info->NV_=231\n"), std::string::npos) << out;
    EXPECT_EQ(a.iStart[a.NForc], 95u);
    EXPECT_EQ(a.FORCNet_Info->NV, 95u);
    EXPECT_EQ(a.FORCNet_Info->NBytes, 95 * 4);
    EXPECT_EQ(a.iStart[1] - a.iStart[0], 1u);
    EXPECT_EQ(a.iStart[21] - a.iStart[20], 5u);
}

TEST_F(GridTest, HostileArgumentsStopClearly) {
    // The messages are regular expressions, hence the escaped dots and plus. HMax = 900 already
    // excludes the first point, where H + HR = 2000 exceeds 1800. The counts are (HTo - HFrom) /
    // HNcr + 1: -2000 / 100 + 1 = -19, and 2000 / 0.001 + 1 = 2000001. From -3e38 to 3e38 the
    // difference is beyond the range of a float and becomes inf.
    const struct { const char* args; const char* message; } cases[] = {
        {"-1000 1000 100 900 1000", "!Error: Found zero points on this FORC! Odd\\., press key"},
        {"-1000 1000 100 1000 -1", "Found zero points on this FORC! Odd\\."},
        {"-1000 1000 0 1000 1000", "HNcr must be a positive field step, read 0,"},
        {"-1000 1000 -100 1000 1000", "HNcr must be a positive field step, read -100,"},
        {"1000 -1000 100 1000 1000", "from 1000 to -1000 by 100 makes -19 FORCs, must be 1 to"},
        {"-1000 1000 0.001 1000 1000", "makes 2000001 FORCs, must be 1 to 65535"},
        {"-3e38 3e38 1 3e38 3e38", "makes inf FORCs"},
        // 65001 curves would hold about 2.1e9 points.
        {"-1000 1000 0.0307692 1000 1000", "makes more than 536870911 points"},
        // Near 1e8 a float does not change by 1: the walk would never end.
        {"1e8 100001000 1 2e8 2e8", "HNcr=1 is too small to step the field on from 1\\.00001e\\+08 "},
        {"-1000 1000 nan 1000 1000", "Read error after AllocateGrid"},
        {"-1000 1000 100", "Read error after AllocateGrid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // Each call ends in a child process of its own, so the cases need no fresh state between
        // them.
        EXPECT_FATAL(AllocateGridUncaptured(c.args), c.message);
    }
}

// ---------------------------------------------------------------- synthesis

class SynthTest : public GridTest {
protected:
    void SetUp() override {
        // The base class goes first: the grid is laid out in the AGM and display that it sets up.
        GridTest::SetUp();
        AllocateGrid("-1000 1000 100 1000 1000");
    }

    // Every point against a hysteron switching down at Hlo and up at Hhi (Hlo <= Hhi).
    static void ExpectHysteron(float Hlo, float Hhi, float ms) {
        const AGM& a = *TheAGM;
        for (uint16_t f = 0; f < a.NForc; ++f)
            for (uint32_t i = a.iStart[f]; i < a.iStart[f + 1]; ++i) {
                // A curve comes down from saturation only as far as HR. If HR has not passed below
                // Hlo, the hysteron never switched and stays up at every H; otherwise it is down
                // until H exceeds Hhi. Both borders count as not yet switched: HR equal to Hlo is
                // up, H equal to Hhi is still down.
                float up = HR(f) >= Hlo || a.HData[i] > Hhi ? ms : -ms;
                ASSERT_EQ(a.MData[i], up) << "HR=" << HR(f) << " H=" << a.HData[i];
            }
    }
};

TEST_F(SynthTest, HysteronMessagesAndMoments) {
    Disp->Stale = false;
    TheAGM->FORCNet_Info->DataStale = 0;
    // Text up to the first newline belongs to the command's own line and is passed over, which is
    // why the other blocks begin with a bare newline.
    std::string out = Synthesize(" rest of the command line\nHysteron -100 200 1\n! end\n");
    EXPECT_EQ(out,
              "Starting Synth()\n"
              "`HHysteron: fields HR=-100, H=200, ms=1\n"
              "Done with hysteron\n"
              "`!Found ! to end Synth()\n"
              "Done synthesizing FORC curves\n");
    // HR >= -100: up everywhere; HR <= -200: down up to H = 200, up from 300.
    ExpectHysteron(-100, 200, 1);
    const AGM& a = *TheAGM;
    // Point 12 of the curve from -1000 is at -1000 + 12 * 100 = 200, exactly on the upper
    // switching field.
    EXPECT_EQ(a.MData[a.iStart[20] + 12], -1.0f);  // HR -1000, H 200
    EXPECT_EQ(a.MData[a.iStart[20] + 13], 1.0f);   // H 300
    EXPECT_TRUE(Disp->Stale);
    EXPECT_EQ(a.FORCNet_Info->DataStale, 1);
}

TEST_F(SynthTest, ElementKindsGiveTheirSwitchingFields) {
    // HysterCB gives Hc and Hb, and the fields are Hb - Hc and Hb + Hc: 50 - 150 = -100 and 50 +
    // 150 = 200. Hyster0 adds the offsets first: 100 + 50 = 150 and 60 - 10 = 50 lead to the same
    // pair. In the last case 50 - 80 = -30 is raised to 0, so both fields fall on Hb = 30.
    const struct {
        const char* line;
        float Hc0, Hb0;
        float Hlo, Hhi, ms;
    } cases[] = {
        {"Hysteron -100 200 1", 0, 0, -100, 200, 1},
        {"Hysteron -100 200 1", 500, 500, -100, 200, 1},  // the offsets move Hyster0 only
        {"HysterCB 150 50 0.5", 0, 0, -100, 200, 0.5f},
        {"HysterCB 150 50 1", 500, 500, -100, 200, 1},
        {"Hyster0 100 60 1", 50, -10, -100, 200, 1},
        {"Hyster0 50 0 1", -80, 30, 30, 30, 1},            // Hc' below 0 is raised to 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TheAGM->Hc0 = c.Hc0;
        TheAGM->Hb0 = c.Hb0;
        std::string out = Synthesize(std::string("\n") + c.line + "\n!\n");
        std::ostringstream fields;
        fields << "Hysteron: fields HR=" << c.Hlo << ", H=" << c.Hhi << ", ms=" << c.ms << "\n";
        EXPECT_NE(out.find(fields.str()), std::string::npos) << out;
        // The message must appear for HysterCB and be absent for the other kinds; rfind with
        // position 0 matches only at the start of the line.
        EXPECT_EQ(out.find("Read Hc, Hb of hysteron\n") != std::string::npos,
                  std::string(c.line).rfind("HysterCB", 0) == 0)
            << out;
        ExpectHysteron(c.Hlo, c.Hhi, c.ms);
        // Raising a negative Hc' to 0 must leave the offset itself alone, or later elements would
        // be shifted differently.
        EXPECT_EQ(TheAGM->Hc0, c.Hc0);
    }
}

TEST_F(SynthTest, ElementsAddUpAndEachBlockStartsFromZero) {
    Synthesize("\nHysteron -100 200 1\nHysteron -100 200 1\n!\n");
    ExpectHysteron(-100, 200, 2);
    // A block without elements still clears the moments that the block before it left.
    Synthesize("\n!\n");
    const AGM& a = *TheAGM;
    for (uint32_t i = 0; i < a.iStart[a.NForc]; ++i) ASSERT_EQ(a.MData[i], 0.0f) << i;
}

TEST_F(SynthTest, RemarksAndCommentsAreSkipped) {
    // The two hysterons of moment 5 stand behind a remark and behind the end of a comment on the
    // same line. If either were read, the moments checked below would be off.
    std::string out = Synthesize(
        "\n# a remark Hysteron 0 0 5\n"
        "  /* a comment\n over two lines */ Hysteron 0 0 5\n"
        "Hysteron -100 200 1 trailing words\n"
        "!\n");
    EXPECT_NE(out.find("`#`/`H"), std::string::npos) << out;
    ExpectHysteron(-100, 200, 1);
}

TEST_F(SynthTest, HardSWRampIsTheSameOnEveryFORC) {
    FreshAGM();
    AllocateGrid("-200 200 50 200 200");
    std::string out = Synthesize("\nHardSW -100 100 2\nHardSW 0 0 1\n!\n");
    EXPECT_NE(out.find("HardSW: fields HR=-100, H=100, ms=2\n\nDone with HardSW\n"),
              std::string::npos)
        << out;
    const AGM& a = *TheAGM;
    for (uint32_t i = 0; i < a.iStart[a.NForc]; ++i) {
        float h = a.HData[i];
        // The ramp climbs from -2 at H = -100 to 2 at H = 100, a slope of 4 / 200 = 0.02. At H =
        // 50 it is 150 * 0.02 - 2 = 1. HR does not enter, so all curves share these values.
        float ramp = h < -100 ? -2 : h > 100 ? 2 : (h + 100) * 0.02f - 2;
        // A ramp of no width is a step whose middle, at its field, is 0.
        float step = h < 0 ? -1 : h > 0 ? 1 : 0;
        ASSERT_NEAR(a.MData[i], ramp + step, 1e-5) << "H=" << h;
        if (h == 0) { EXPECT_NEAR(a.MData[i], 0, 1e-5); }
        if (h == 50) { EXPECT_NEAR(a.MData[i], 1 + 1, 1e-5); }
    }
}

TEST_F(SynthTest, VerboseHardSWTracesEveryPoint) {
    FreshAGM();
    AllocateGrid("1 1 1 1 1");  // one point, at H = 1
    TheScript->Verbose = true;
    std::string out = Synthesize("\nHardSW 0 4 1\n!\n");
    // A quarter of the way from 0 to 4 the ramp from -1 to 1 has reached -1 + 2 * 0.25 = -0.5.
    EXPECT_NE(out.find("M starts 0 This H,M[0]=1, -0.5, added -0.5\n"), std::string::npos) << out;
}

TEST_F(SynthTest, NoGridIsNotACrash) {
    const struct { const char* what; bool withIndex; bool withDisplay; } cases[] = {
        {"no start index, no display", false, false},
        {"NForc 0 with a start index", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FreshAGM();
        // With no curves the index still has its closing entry, a total of 0.
        if (c.withIndex) TheAGM->iStart = new uint32_t[1]{0};
        if (c.withDisplay) FreshHeadlessDisplay();
        else Disp = nullptr;
        TheAGM->FORCNet_Info->DataStale = 0;
        std::string out = Synthesize("\nHysteron -100 200 1\nHardSW -1 1 1\nHyster0 1 2 3\n!\n");
        EXPECT_NE(out.find("Done synthesizing FORC curves"), std::string::npos) << out;
        // The data is marked stale even when there was no point to change.
        EXPECT_EQ(TheAGM->FORCNet_Info->DataStale, 1);
    }
}

TEST_F(SynthTest, BadBlocksStop) {
    const struct { const char* block; const char* message; } cases[] = {
        {"\nX 1 2 3\n!\n", "!Error: Unrecognized 1st char:X, press key"},
        {"\nHz 1 2 3\n!\n", "Unrecognized 'H' word:Hz,"},
        {"\nH\n!\n", "Unrecognized 'H' word:H,"},
        {"\nHyster 1 2 3\n!\n", "Unrecognized 'H' word:Hyster,"},
        {"\nHysterX 1 2 3\n!\n", "Unrecognized 'H' word:HysterX,"},
        {"\nHyxxxx0 1 2 3\n!\n", "CheckScript: begins Hyxxxx0, should be Hyster0"},
        {"\nhysteron 1 2 3\n!\n", "Unrecognized 1st char:h,"},
        {"\nHyster0 1 x 3\n!\n", "Bad file after Hyster0,"},
        {"\nHysteron 1 x 3\n!\n", "Read error after Hysteron,"},
        {"\nHardSW 1 2\n", "Read error after HardSW,"},
        {"\n/x not a comment\n!\n", "read / but not \\*"},
        {"\n/* never closed\n!\n", "The comment opened at line 2 of the loop body is never closed,"},
        {"\nHysteron -100 200 1\n", "end of script, no line with '!' ends Synthesize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_FATAL(SynthUncaptured(c.block), c.message);
    }
}

// The dispatcher hands the '!' line back to the command reader, which goes on.
TEST(SynthesizeCommand, BlockEndsAndScriptGoesOn) {
    RunResult r = RunScript("Synthesize\nHysteron -100 200 1\n! end of block\nQuit\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("S;Starting Synth()\n`HHysteron: fields HR=-100, H=200, ms=1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Done synthesizing FORC curves\nQ;!;"), std::string::npos) << r.out;
}

}  // namespace
