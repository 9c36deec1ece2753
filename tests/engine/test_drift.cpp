// Slope, interaction and drift corrections, the data ranges they find, and
// the interpolation of Mr on the field grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"
#include "test_engine_data.h"

namespace {

// Two FORCs: HR = 2 with two points, HR = 0 with three.
const std::vector<Curve> kTwoFORCs = {
    {{2, 0.5f}, {3, 1.0f}},
    {{0, -1.0f}, {1, -0.5f}, {2, 0.25f}},
};

void LoadWithDrift(float d0, float d1) {
    LoadFORCs(kTwoFORCs);
    // The raw arrays are what DriftCor reads; spoil the corrected copies.
    for (int j = 0; j < 5; ++j) TheAGM->HCor[j] = TheAGM->MCor[j] = 99;
    TheAGM->DriftM = new float[2]{d0, d1};
}

}  // namespace

TEST(DriftCor, SlopeInteractionAndDrift) {
    struct Case {
        const char* name;
        float s, N;
        bool driftOn;
        float F, d0, d1;
        float H[5], M[5];
    };
    const Case cases[] = {
        {"no correction", 0, 0, false, 1, 0, 0, {2, 3, 0, 1, 2}, {0.5f, 1, -1, -0.5f, 0.25f}},
        {"slope 0.5", 0.5f, 0, false, 1, 0, 0, {2, 3, 0, 1, 2}, {1.5f, 2.5f, -1, 0, 1.25f}},
        {"interaction 2", 0, 2, false, 1, 0, 0, {3, 5, -2, 0, 2.5f}, {0.5f, 1, -1, -0.5f, 0.25f}},
        {"drift 0.01 on FORC 1", 0, 0, true, 1, 0, 0.01f, {2, 3, 0, 1, 2},
         {0.5f, 1, -1.01f, -0.51f, 0.24f}},
        {"drift off ignores DriftM", 0, 0, false, 1, 0.3f, 0.3f, {2, 3, 0, 1, 2},
         {0.5f, 1, -1, -0.5f, 0.25f}},
        // The interaction field uses the slope-corrected moment but not the drift.
        {"all three", 0.5f, 2, true, 2, 0.25f, 0, {5, 8, -2, 1, 4.5f}, {1.0f, 2.0f, -1, 0, 1.25f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadWithDrift(c.d0, c.d1);
        AGM& g = *TheAGM;
        g.SlopeCorrection = c.s;
        g.Interaction = c.N;
        g.DriftOn = c.driftOn;
        g.DriftFactor = c.F;
        for (int pass = 0; pass < 2; ++pass) {  // applying it twice changes nothing
            CaptureOut([] { TheAGM->DriftCor(); });
            for (int j = 0; j < 5; ++j) {
                EXPECT_FLOAT_EQ(g.HCor[j], c.H[j]) << "point " << j << " pass " << pass;
                EXPECT_FLOAT_EQ(g.MCor[j], c.M[j]) << "point " << j << " pass " << pass;
            }
        }
    }
}

TEST(DriftCor, DriftTraceCoversTheFirstFourPoints) {
    LoadWithDrift(0, 0.01f);
    TheAGM->DriftOn = 1;
    const std::string out = CaptureOut([] { TheAGM->DriftCor(); });
    EXPECT_NE(out.find("On FORC #0 DriftCor from M=0.5 to M=0.5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("On FORC #1 DriftCor from M=-0.5 to M=-0.51\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("from M=0.25"), std::string::npos) << out;  // point 4 is not traced
}

TEST(DriftCor, RangesStepsAndStaleFlags) {
    LoadWithDrift(0, 0);
    Disp->CursorStale = Disp->ScaleStale = false;
    const std::string out = CaptureOut([] { TheAGM->DriftCor(); });
    // Hc runs from 0 to (2 - 0)/2 on FORC 1; the interaction fields lie inside H's range.
    EXPECT_EQ(out,
              "Field ranges: [0 < H < 3]  [0 < HR < 2] \n [-1 < M < 1] \n [0 < Hc < 1] \n");
    // About 5 % of the extents: dH = 3, dM = 2.
    EXPECT_FLOAT_EQ(TheAGM->InteractionStep, 0.05f * 3 / 2);
    EXPECT_FLOAT_EQ(TheAGM->SlopeStep, 0.05f * 2 / 3);
    EXPECT_TRUE(Disp->CursorStale);
    EXPECT_TRUE(Disp->ScaleStale);
}

TEST(DriftCor, StepsAlreadyChosenAndLimitedRangesStay) {
    LoadWithDrift(0, 0);
    TheAGM->SlopeStep = 0.7f;
    TheAGM->InteractionStep = 0.2f;
    Vbl& M = Disp->V(V_M);
    M.Limited = 1;
    M.Min = -5;
    M.Max = 5;
    CaptureOut([] { TheAGM->DriftCor(); });
    EXPECT_EQ(TheAGM->SlopeStep, 0.7f);
    EXPECT_EQ(TheAGM->InteractionStep, 0.2f);
    EXPECT_EQ(M.Min, -5);
    EXPECT_EQ(M.Max, 5);
}

TEST(DriftCor, RectifiedVariableTakesMagnitudes) {
    LoadWithDrift(0, 0);
    Disp->V(V_M).Rectify = 1;
    CaptureOut([] { TheAGM->DriftCor(); });
    EXPECT_EQ(Disp->V(V_M).Min, 0.25f);
    EXPECT_EQ(Disp->V(V_M).Max, 1.0f);
}

TEST(DriftCor, ZeroExtentLeavesTheStepsUnchosen) {
    // Every moment equal (no M extent), or a single point (no extent at all).
    const std::vector<std::vector<Curve>> sets = {
        {{{2, 0.5f}, {3, 0.5f}}, {{0, 0.5f}, {1, 0.5f}}},
        {{{1, 0.5f}}},
    };
    for (const auto& s : sets) {
        LoadFORCs(s);
        CaptureOut([] { TheAGM->DriftCor(); });
        EXPECT_EQ(TheAGM->SlopeStep, 1e30f);
        EXPECT_EQ(TheAGM->InteractionStep, 1e30f);
    }
}

TEST(DriftCor, DriftOnWithoutDriftValuesLeavesTheMomentAlone) {
    // Synthesized data carry no drift values; switching drift on must not read them.
    LoadFORCs(kTwoFORCs);
    TheAGM->DriftOn = 1;
    CaptureOut([] { TheAGM->DriftCor(); });
    EXPECT_FLOAT_EQ(TheAGM->MCor[2], -1.0f);
}

namespace {

// Nodes at 0, 10, 20 with Mr 0, 1, 4.
void LoadThreeNodes() {
    LoadFORCs({});
    AGM& g = *TheAGM;
    g.HQ = new float[3]{0, 10, 20};
    g.Mr = new float[3]{0, 1, 4};
    g.HNet_Info->NV_ = g.HNet_Info->NV = 3;
}

}  // namespace

TEST(InterpMr, InterpolatesAndMovesTheHintUpward) {
    struct Case {
        uint32_t hintIn;
        float H, value;
        uint32_t hintOut;
    };
    const Case cases[] = {
        {0, 5, 0.5f, 0}, {0, 15, 2.5f, 1}, {1, 15, 2.5f, 1}, {0, 20, 4.0f, 1},
        {0, -5, -0.5f, 0},  // below the first node: the first segment extended
        {0, 0, 0.0f, 0},
    };
    LoadThreeNodes();
    for (const Case& c : cases) {
        uint32_t hint = c.hintIn;
        EXPECT_FLOAT_EQ(TheAGM->InterpMr(hint, c.H), c.value) << "H=" << c.H;
        EXPECT_EQ(hint, c.hintOut) << "H=" << c.H;
    }
}

TEST(InterpMr, FatalStops) {
    struct Case {
        const char* name;
        float HQ1;      // field of the middle node
        uint32_t nv;    // nodes in use
        uint32_t hint;
        float H;
        const char* message;
    };
    const Case cases[] = {
        {"above the last node", 10, 3, 0, 25, "H=25 outside HNet..\\[3\\] in InterpMr, !Error: !, press key"},
        {"one node", 10, 1, 0, 5, "Error in InterpMr"},
        {"hint at the last node", 10, 3, 2, 5, "Error in InterpMr"},
        {"equal fields", 0, 3, 0, 0, "denom<=0 in InterpMr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadThreeNodes();
        TheAGM->HQ[1] = c.HQ1;
        TheAGM->HNet_Info->NV = c.nv;
        uint32_t hint = c.hint;
        EXPECT_FATAL(TheAGM->InterpMr(hint, c.H), c.message);
    }
}

TEST(DriftCor, ManyPointsGiveTheRangesOfOnePass) {
    // 600 curves, 180300 points: enough for the correction to be split among
    // the cores. The extremes of the moment lie on late FORCs, and only the
    // first four points have a trace line.
    std::vector<Curve> forcs = RegularGrid(4, 0.5f, 600, [](float H, float) { return H * 1e-3f; });
    forcs[500][3].M = 7;
    forcs[550][1].M = -9;
    LoadFORCs(forcs);
    TheAGM->DriftOn = 1;
    TheAGM->DriftM = new float[600]();
    const std::string out = CaptureOut([] { TheAGM->DriftCor(); });
    EXPECT_EQ(out.find("On FORC #"), 0u) << out;
    size_t traces = 0;
    for (size_t at = out.find("DriftCor from"); at != std::string::npos; at = out.find("DriftCor from", at + 1)) ++traces;
    EXPECT_EQ(traces, 4u);
    EXPECT_EQ(Disp->V(V_M).Min, -9);
    EXPECT_EQ(Disp->V(V_M).Max, 7);
    EXPECT_EQ(Disp->V(V_H).Min, -295.5f);
    EXPECT_EQ(Disp->V(V_H).Max, 4);
    EXPECT_EQ(Disp->V(V_HR).Min, -295.5f);
    EXPECT_EQ(Disp->V(V_Hc).Max, 149.75f);
    uint32_t j = 0;
    for (const Curve& c : forcs)
        for (const Pt& p : c) {
            ASSERT_EQ(TheAGM->HCor[j], p.H) << "point " << j;
            ASSERT_EQ(TheAGM->MCor[j], p.M) << "point " << j;
            ++j;
        }
}
