// The field grid HNet and the reversible magnetization on it, and the
// switch between total, irreversible and reversible moment.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"
#include "test_engine_data.h"

namespace {

constexpr uint8_t kAllHNet = AF_MR | AF_MRH | AF_MRH2 | AF_HNETM;

std::string RunCalcRev() {
    return CaptureOut([] { TheAGM->CalcRev(); });
}

void ExpectArray(const float* got, const std::vector<float>& want, const char* name) {
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-6) << name << "[" << i << "]";
}

// A synthesis grid of step 1 from HR = 3 down to 0 with M = H^2/4 + HR/2:
// the top FORC has one point, so nothing lies above the reversal fields.
void LoadRegularGrid() {
    LoadFORCs(RegularGrid(3, 1, 4, [](float H, float HR) { return 0.25f * H * H + 0.5f * HR; }));
    TheAGM->HNcr = 1;
}

// Measured-like data for DropFirst 2: each first moment is off; FORC 0 has
// only two points and is skipped; FORC 1 reaches 16 in uneven steps, FORC 3
// reaches 17.
void LoadMeasuredLike() {
    LoadFORCs({
        {{10, 7}, {11, 7}},
        {{8, 5}, {9, 1.0f}, {10, 1.5f}, {12, 2.0f}, {14, 2.5f}, {14.5f, 2.6f}, {16, 3.0f}},
        {{6, 9}, {7, 0.0f}, {8, 0.25f}, {10, 0.8f}, {12, 1.5f}, {14, 2.2f}, {16, 2.9f}},
        {{4, 7}, {5, -1.0f}, {6, -0.5f}, {8, 0.1f}, {10, 0.9f}, {12, 1.6f}, {14, 2.3f}, {16, 3.0f},
         {17, 3.1f}},
    });
    TheAGM->DropFirst = 2;
    TheAGM->HNcr = 1;
}

}  // namespace

TEST(CalcRev, RegularGridHasOneNodePerReversalField) {
    LoadRegularGrid();
    AGM& g = *TheAGM;
    g.AFlags = kAllHNet;
    StdinFrom keys;
    const std::string out = RunCalcRev();
    ASSERT_EQ(g.HNet_Info->NV, 4u);
    EXPECT_EQ(g.iHPastHR, 4);
    EXPECT_EQ(g.HNet_Info->NBytes, 16);
    EXPECT_EQ(g.HNet_Info->Resized, 1);
    ExpectArray(g.HQ, {0, 1, 2, 3}, "HQ");
    ExpectArray(g.HNet_M, {0, 0.75f, 2, 3.75f}, "HNet_M");
    // Initial slopes 0.25, 0.75, 1.25; Mr integrated down from M = 3.75 at the
    // top gives 1.5, 1.75, 2.5, 3.75, then centred on (1.5 + 3.75)/2.
    ExpectArray(g.MrH, {0.25f, 0.75f, 1.25f}, "MrH");
    ExpectArray(g.Mr, {-1.125f, -0.875f, -0.125f, 1.125f}, "Mr");
    ExpectArray(g.MrH2 + 1, {0.5f, 0.5f}, "MrH2+1");
    const uint16_t iFORC[] = {3, 2, 1, 0};
    const uint32_t iPt[] = {6, 3, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.HNet_iFORC[i], iFORC[i]) << i;
        EXPECT_EQ(g.HNet_iPt[i], iPt[i]) << i;
    }
    // The Mr variable keeps the range found before centring.
    EXPECT_EQ(out, "CalcRev got M Ranges: [1.5 < Mr < 3.75] \n [0.25 < MrH < 1.25]  [0.5 < MrH2 < 0.5] \n");
    EXPECT_EQ(keys.Rest(), "");
}

TEST(CalcRev, MeasuredDataAppendNodesAboveTheTopReversal) {
    // However small the grid the reader asked for, the appended nodes fit.
    for (uint32_t need : {20u, 4u, 1u}) {
        SCOPED_TRACE(testing::Message() << "HNet need " << need);
        LoadMeasuredLike();
        AGM& g = *TheAGM;
        g.AFlags = kAllHNet;
        g.HNet_Info->NVNeed = need;
        StdinFrom keys;
        TheScript->Verbose = true;
        const std::string out = RunCalcRev();
        TheScript->Verbose = false;
        EXPECT_NE(out.find("\nSkipping FORC # 0, too short"), std::string::npos);
        EXPECT_EQ(out.find("Diff too big"), std::string::npos) << out;
        EXPECT_EQ(g.iHPastHR, 3);
        ASSERT_EQ(g.HNet_Info->NV, 9u);
        EXPECT_GE(g.HNet_Info->NV_, 9u);
        // 14.5 is within 0.3 steps of 14 and gives no node.
        ExpectArray(g.HQ, {4, 6, 8, 9, 10, 12, 14, 16, 17}, "HQ");
        const uint16_t iFORC[] = {3, 2, 1, 1, 1, 1, 1, 1, 3};
        const uint32_t iPt[] = {16, 9, 2, 3, 4, 5, 6, 8, 24};
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(g.HNet_iFORC[i], iFORC[i]) << i;
            EXPECT_EQ(g.HNet_iPt[i], iPt[i]) << i;
        }
        // Slopes from points 1 and 2; the top node's Mr is point 1's moment
        // extrapolated back to HR = 8 (0.5); appended nodes carry their
        // moments and the chords between them.
        ExpectArray(g.MrH, {0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.1f}, "MrH");
        const float mid = (-1.0f + 3.1f) / 2;
        ExpectArray(g.Mr,
                    {-1 - mid, 0 - mid, 0.5f - mid, 1 - mid, 1.5f - mid, 2 - mid, 2.5f - mid,
                     3 - mid, 3.1f - mid},
                    "Mr");
        ExpectArray(g.MrH2 + 1, {-0.125f, 0.5f / 3, 0, -0.5f / 3, 0, 0, -0.1f}, "MrH2+1");
        ExpectArray(g.HNet_M, {7, 9, 5, 1, 1.5f, 2, 2.5f, 3, 3.1f}, "HNet_M");
        EXPECT_NEAR(Disp->V(V_MrH).Min, 0.1f, 1e-6);
        EXPECT_FLOAT_EQ(Disp->V(V_MrH).Max, 0.5f);
        EXPECT_EQ(keys.Rest(), "");
    }
}

TEST(CalcRev, DerivativesWithoutTheMrCurveStillGetMr) {
    // A plot of MrH or MrH2 alone: Mr is kept, so the appended nodes get slopes.
    struct Case {
        uint8_t flags;
        bool mrh2;
    };
    const Case cases[] = {{AF_MRH | AF_MRHNET, false}, {AF_MRH2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "AFlags " << int(c.flags));
        LoadMeasuredLike();
        AGM& g = *TheAGM;
        g.AFlags = c.flags;
        StdinFrom keys;
        const std::string out = RunCalcRev();
        EXPECT_EQ(out.find("Diff too big"), std::string::npos) << out;
        ASSERT_NE(g.MrH, nullptr);
        ExpectArray(g.MrH, {0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.1f}, "MrH");
        if (c.mrh2) ExpectArray(g.MrH2 + 1, {-0.125f, 0.5f / 3, 0, -0.5f / 3, 0, 0, -0.1f}, "MrH2+1");
        EXPECT_FLOAT_EQ(Disp->V(V_MrH).Max, 0.5f);
        // A later CalcRev on a grid grown past the old arrays stays within them.
        g.HNet_Info->NVNeed = g.HNet_Info->NV_ + 50;
        RunCalcRev();
        EXPECT_EQ(g.HNet_Info->NV, 9u);
    }
}

TEST(CalcRev, OnePointFORCBelowTheTopGetsTheChordSlope) {
    LoadFORCs({
        {{4, 1.0f}, {5, 1.5f}, {6, 2.0f}},
        {{2, -1.0f}},
        {{0, -2.0f}, {1, -1.5f}},
    });
    AGM& g = *TheAGM;
    g.AFlags = kAllHNet;
    StdinFrom keys("xy");
    const std::string out = RunCalcRev();
    EXPECT_NE(out.find("Bad Value 1 for =iH is 2nd one - point FORC!, press key\n"), std::string::npos)
        << out;
    EXPECT_EQ(keys.Rest(), "y");
    EXPECT_EQ(out.find("Diff too big"), std::string::npos) << out;
    ASSERT_EQ(g.HNet_Info->NV, 5u);
    // Its node keeps its own moment and gets the chord to the node above:
    // (1 - (-1)) / (4 - 2) = 1.
    ExpectArray(g.MrH, {0.5f, 1.0f, 0.5f, 0.5f}, "MrH");
    const float mid = (-2.0f + 2.0f) / 2;
    ExpectArray(g.Mr, {-2 - mid, -1 - mid, 1 - mid, 1.5f - mid, 2 - mid}, "Mr");
    ExpectArray(g.MrH2 + 1, {0.25f, -1.0f / 3, 0}, "MrH2+1");
}

TEST(CalcRev, UnusableFORCAfterAUsedOneStops) {
    LoadFORCs({
        {{4, 1.0f}, {5, 1.5f}, {6, 2.0f}, {7, 2.5f}},
        {{2, -1.0f}, {3, -0.5f}},
        {{0, -2.0f}, {1, -1.5f}, {2, -1.0f}},
    });
    TheAGM->DropFirst = 2;
    TheAGM->AFlags = kAllHNet;
    EXPECT_FATAL(TheAGM->CalcRev(), "Bad FORC after good!");
}

TEST(CalcRev, DropRightShortensTheSlopeButNotTheAppendedNodes) {
    const std::vector<Curve> forcs = {
        {{2, 1.0f}, {3, 1.5f}, {4, 2.5f}},
        {{0, -1.0f}, {1, -0.5f}, {2, 0.0f}, {3, 0.5f}, {4, 1.5f}},
    };
    // DropRight 3 leaves the top FORC nothing: it is skipped and the next
    // one becomes the top, with all its points above HR appended.
    LoadFORCs(forcs);
    AGM& g = *TheAGM;
    g.DropRight = 3;
    g.AFlags = kAllHNet;
    StdinFrom keys;
    RunCalcRev();
    EXPECT_EQ(g.iHPastHR, 1);
    ASSERT_EQ(g.HNet_Info->NV, 5u);
    ExpectArray(g.HQ, {0, 1, 2, 3, 4}, "HQ");
    // DropRight 2 leaves the top FORC one usable point: no slope of its own,
    // but its other points are still appended above it.
    LoadFORCs(forcs);
    TheAGM->DropRight = 2;
    TheAGM->AFlags = kAllHNet;
    RunCalcRev();
    EXPECT_EQ(TheAGM->iHPastHR, 2);
    ASSERT_EQ(TheAGM->HNet_Info->NV, 4u);
    ExpectArray(TheAGM->HQ, {0, 2, 3, 4}, "HQ");
    ExpectArray(TheAGM->MrH, {0.5f, 0.5f, 1.0f}, "MrH");
}

namespace {

// HNet of three nodes at 0, 10, 20 with Mr 0, 1, 4 and total moments 5, 6, 9;
// one FORC with points at 0, 5, 15, 20 and 20.5, a little above the last node.
void LoadModeData() {
    LoadFORCs({{{0, 5}, {5, 5.5f}, {15, 7.5f}, {20, 9}, {20.5f, 9.5f}}});
    AGM& g = *TheAGM;
    g.AFlags = AF_MR | AF_HNETM;
    g.HNet_Info->NVNeed = 3;
    g.ReallocHNet();
    g.HNet_Info->NV = 3;
    const float hq[] = {0, 10, 20}, mr[] = {0, 1, 4}, m[] = {5, 6, 9};
    for (int i = 0; i < 3; ++i) {
        g.HQ[i] = hq[i];
        g.Mr[i] = mr[i];
        g.HNet_M[i] = m[i];
    }
}

}  // namespace

TEST(StepFORCMode, StepsThroughTheThreeModes) {
    LoadModeData();
    AGM& g = *TheAGM;
    struct Step {
        int16_t mode;
        const char* message;
        float HNetM[3];
        float MCor[5];
    };
    // Above the last node Mr goes on along the last segment: 4 + 0.5 * 0.3.
    const Step steps[] = {
        {1, "Incremented FORCMode to 1\n", {5, 5, 5}, {5, 5, 5, 5, 5.35f}},
        {2, "Incremented FORCMode to 2\n", {0, 1, 4}, {0, 0.5f, 2.5f, 4, 4.15f}},
        {2, "Already at last mode 2, display reversible M\n", {0, 1, 4}, {0, 0.5f, 2.5f, 4, 4.15f}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.message);
        Disp->Stale = false;
        g.HNet_Info->BufStale = g.FORCNet_Info->BufStale = 0;
        const std::string out = CaptureOut([] { TheAGM->StepFORCMode(); });
        EXPECT_EQ(out, s.message);
        EXPECT_EQ(g.FORCMode, s.mode);
        const bool changed = std::string(s.message).find("Incremented") == 0;
        EXPECT_EQ(Disp->Stale, changed);
        EXPECT_EQ(g.HNet_Info->BufStale, changed ? 1 : 0);
        EXPECT_EQ(g.FORCNet_Info->BufStale, changed ? 1 : 0);
        ExpectArray(g.HNet_M, {s.HNetM[0], s.HNetM[1], s.HNetM[2]}, "HNet_M");
        ExpectArray(g.MCor, {s.MCor[0], s.MCor[1], s.MCor[2], s.MCor[3], s.MCor[4]}, "MCor");
    }
}

TEST(StepFORCMode, WithoutTheMvHPlotTheRunGoesOn) {
    // No window at all, then a window whose plots have other names or no curves.
    LoadModeData();
    CaptureOut([] { TheAGM->StepFORCMode(); });
    EXPECT_EQ(TheAGM->FORCMode, 1);
    Disp->Windows.emplace_back();
    Disp->Windows.back().Things.emplace_back(0, "Loops", 0.f, 0.f, 1.f, 1.f);
    Disp->Windows.back().Things.emplace_back(0, "MvH", 0.f, 0.f, 1.f, 1.f);
    CaptureOut([] { TheAGM->StepFORCMode(); });
    EXPECT_EQ(TheAGM->FORCMode, 2);
}

TEST(StepFORCMode, WithoutAGridOnlyTheModeChanges) {
    LoadFORCs({{{0, 5}, {5, 5.5f}}});
    CaptureOut([] { TheAGM->StepFORCMode(); });
    EXPECT_EQ(TheAGM->FORCMode, 1);
    EXPECT_FLOAT_EQ(TheAGM->MCor[1], 5.5f);
}
