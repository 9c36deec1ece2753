// Scales of the axes: spans, one scale per variable, equal scales on density
// planes, zoom, scale and colour matching, and the colours of density and
// bar curves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {


class Scales : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
        d = Disp;
    }
    Vbl& SetVbl(VblId id, float min, float max) {
        Vbl& v = d->V(id);
        v.Min = min;
        v.Max = max;
        return v;
    }
    static Axis MakeAxis(Range& r, float len) {
        Axis a;
        a.Rng = &r;
        a.Len = len;
        a.ph = -234.5f;  // not yet scaled in this pass
        return a;
    }
    Display* d = nullptr;
};

TEST_F(Scales, SpanCentreAndPixelsPerUnit) {
    struct Case {
        float min, max;
        int rectify, limited;
        float ph, pc, pixPer;
    } const cases[] = {
        {0, 10, 0, 0, 5.2f, 5.2f, 100},                 // all positive: the axis starts at 0
        {-10, 10, 0, 0, 10.4f, 0, 50},                  // centred
        {-10, 10, 1, 0, 10.4f, 10.4f, 50},              // rectified: starts at 0
        {-0.001f, 10, 0, 0, 5.2005f, 5.2005f, 99.99f},  // Min tiny against Max
        {-1, 10, 0, 0, 5.72f, 4.5f, 90.909f},           // Min not tiny
        {3, 3, 0, 0, 1.56f, 3, 1e30f},                  // no span: nominal half span 0.52 |Min|
        {0, 0, 0, 0, 1, 0, 1e30f},                      // no span at zero: half span 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Min=" << c.min << " Max=" << c.max << " Rectify=" << c.rectify);
        FreshHeadlessDisplay();
        d = Disp;
        Vbl& v = SetVbl(V_H, c.min, c.max);
        v.Rectify = c.rectify;
        Axis a = MakeAxis(d->R(R_H), 520);
        const std::string out = CaptureOut([&] { a.Scale(); });
        EXPECT_NEAR(a.ph, c.ph, 1e-4);
        EXPECT_NEAR(a.pc, c.pc, 1e-4);
        EXPECT_NEAR(v.PixPer, c.pixPer, c.pixPer * 1e-4);
        EXPECT_EQ(out.find("Odd: Min=Max") != std::string::npos, c.min == c.max) << out;
    }
}

TEST_F(Scales, ZeroSpanIsReportedWithTheVariable) {
    SetVbl(V_M, 5, 5);
    Axis a = MakeAxis(d->R(R_M), 300);
    EXPECT_EQ(CaptureOut([&] { a.Scale(); }), "Odd: Min=Max [5 < M < 5] \n");
}

TEST_F(Scales, ConsistentScalesKeepOneScalePerVariable) {
    SetVbl(V_H, 0, 10);
    Axis first = MakeAxis(d->R(R_H), 520);    // sets PixPer 100
    Axis longer = MakeAxis(d->R(R_H), 1040);  // same scale: twice the span
    Axis shorter = MakeAxis(d->R(R_H), 260);  // same scale would cut the values: widened
    Axis hb = MakeAxis(d->R(R_Hb), 780);      // another range on the same variable
    CaptureOut([&] {
        first.Scale();
        longer.Scale();
        shorter.Scale();
        hb.Scale();
    });
    EXPECT_FLOAT_EQ(first.ph, 5.2f);
    EXPECT_FLOAT_EQ(longer.ph, 10.4f);
    EXPECT_FLOAT_EQ(longer.pc, 10.4f);
    EXPECT_FLOAT_EQ(shorter.ph, 5.2f);
    EXPECT_FLOAT_EQ(hb.ph, 7.8f);
    EXPECT_FLOAT_EQ(d->V(V_H).PixPer, 100);

    // Without consistent scales every axis shows the values and sets PixPer.
    d->ConsistentScales = false;
    longer.ph = -234.5f;
    CaptureOut([&] { longer.Scale(); });
    EXPECT_FLOAT_EQ(longer.ph, 5.2f);
    EXPECT_FLOAT_EQ(d->V(V_H).PixPer, 200);

    // A user-limited variable always shows its limits.
    d->ConsistentScales = true;
    d->V(V_H).Limited = 1;
    d->V(V_H).PixPer = 100;
    longer.ph = -234.5f;
    CaptureOut([&] { longer.Scale(); });
    EXPECT_FLOAT_EQ(longer.ph, 5.2f);
}

TEST_F(Scales, ZeroSpanGivesTheNominalSpanOnEveryAxisOfTheVariable) {
    // The 1e30 marker of the first axis must not turn into a tiny span
    // (Len / 1e30) on the next one.
    SetVbl(V_M, 2, 2);
    Axis a = MakeAxis(d->R(R_M), 300), b = MakeAxis(d->R(R_M), 300);
    CaptureOut([&] {
        a.Scale();
        b.Scale();
    });
    EXPECT_FLOAT_EQ(a.ph, 1.04f);
    EXPECT_FLOAT_EQ(b.ph, 1.04f);
}

TEST_F(Scales, VariableWithoutValuesGetsANominalScale) {
    // Min 1e30 > Max -1e30: a search that found nothing. Its span would be
    // negative and the picture mirrored and collapsed; it gets ph 1 about 0.
    d->V(V_Mr).StartSearch();
    SetVbl(V_H, -10, 10);
    Axis i = MakeAxis(d->R(R_H), 400), m = MakeAxis(d->R(R_Mr), 300);
    const std::string out = CaptureOut([&] {
        i.Scale();
        m.Scale();
    });
    EXPECT_NE(out.find("Odd: Max<Min, no values [1e+30 < Mr < -1e+30] "), std::string::npos) << out;
    EXPECT_EQ(m.ph, 1);
    EXPECT_EQ(m.pc, 0);
    EXPECT_EQ(d->V(V_Mr).PixPer, 1e30f);

    d->V(V_Mr).Min = NAN;
    d->V(V_Mr).Max = 1;
    EXPECT_NE(CaptureOut([&] { m.Scale(); }).find("Odd: limits not finite"), std::string::npos);
    EXPECT_EQ(m.ph, 1);
    EXPECT_EQ(m.pc, 0);
}

// --- equal scales on density planes ---

class Plane : public Scales {
protected:
    void SetUp() override {
        Scales::SetUp();
        win.Wid = 800;
        win.Ht = 600;
        thing.WinIt = &win;
        thing.HalfWid = 0.5f;  // 400 x 300 pixels
        thing.HalfHt = 0.5f;
        SetVbl(V_H, -100, 100);
        SetVbl(V_HR, -50, 50);
        thing.iAxis = MakeAxis(d->R(R_H), 400);
        dep = MakeAxis(d->R(R_HR), 300);
    }
    Window win;
    Thing thing{1, "P", 0, 0, 1, 1};
    Axis dep;
};

TEST_F(Plane, BothAxesGetTheSameScaleStartingAtMin) {
    struct Case {
        const char* what;
        uint16_t flags;
        float s, iph, dph;
    } const cases[] = {
        // H needs 400 / 104 px per unit, HR would allow 300 / 52.
        {"upright", 0, 400 / 104.f, 104, 78},
        // Rotated: H runs up the 300 pixels, HR across the 400.
        {"rotated", 4, 300 / 104.f, 104, 138.667f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thing.Flags = c.flags;
        ConstrainAxes(thing, dep);
        EXPECT_NEAR(d->V(V_H).PixPer, c.s, 1e-4);
        EXPECT_NEAR(d->V(V_HR).PixPer, c.s, 1e-4);
        EXPECT_NEAR(thing.iAxis.ph, c.iph, 1e-3);
        EXPECT_NEAR(thing.iAxis.pc, -100 + c.iph, 1e-3);
        EXPECT_NEAR(dep.ph, c.dph, 1e-3);
        EXPECT_NEAR(dep.pc, -50 + c.dph, 1e-3);
    }
}

TEST_F(Plane, ScaleKeepsTheConstrainedSpan) {
    ConstrainAxes(thing, dep);
    const std::string out = CaptureOut([&] {
        TheScript->Verbose = true;
        thing.iAxis.Scale();
        dep.Scale();
        TheScript->Verbose = false;
    });
    EXPECT_NEAR(thing.iAxis.ph, 104, 1e-3);
    EXPECT_NEAR(dep.ph, 78, 1e-3);
    EXPECT_NE(out.find("    for Vbl HR, ph =78 was set by ConstrainScales, don't change here"),
              std::string::npos)
        << out;
}

TEST_F(Plane, NoCommonScaleWithoutSpansLeavesTheAxesUnscaled) {
    SetVbl(V_H, 1, 1);
    SetVbl(V_HR, 1, 1);
    ConstrainAxes(thing, dep);
    EXPECT_EQ(thing.iAxis.ph, -234.5f);
    EXPECT_EQ(d->V(V_H).PixPer, 0);
    d->V(V_H).StartSearch();  // no values at all
    SetVbl(V_HR, -50, 50);
    ConstrainAxes(thing, dep);
    EXPECT_EQ(dep.ph, -234.5f);
}

TEST_F(Plane, ConstrainScalesAppliesOnlyToDensityPlanesAndNeedsAnAxis) {
    Thing graph(2, "G", 0, 0, 1, 1);
    graph.WinIt = &win;
    d->ConstrainScales(graph);  // not a density plane: nothing happens, no curves needed
    thing.iAxis.Rng = nullptr;
    d->SquareAspectRatio = false;
    d->ConstrainScales(thing);
    d->SquareAspectRatio = true;
    EXPECT_FATAL(d->ConstrainScales(thing), "Thing P not set up");
}

// --- zoom ---

TEST_F(Scales, ZoomNarrowsAroundTheCursorAndStaysInsideTheValues) {
    struct Case {
        float factor, cur, ph, pc;
    } const cases[] = {
        {2, 9, 2.6f, 7.4f},   // right edge 11.6 is 1.6 past Max
        {2, 1, 2.6f, 2.6f},   // left edge -1.6 is 1.6 below Min
        {2, 5, 2.6f, 5},      // inside
        {0.5f, 5, 10.4f, 5},  // zoom out: both edges stick out, shifts cancel
    };
    SetVbl(V_H, 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "factor " << c.factor << " at " << c.cur);
        d->ZoomFactor = c.factor;
        d->R(R_H).Cur = c.cur;
        Axis a = MakeAxis(d->R(R_H), 520);
        a.ph = 5.2f;
        a.pc = 5.2f;
        CaptureOut([&] { d->Zoom(a); });
        EXPECT_NEAR(a.ph, c.ph, 1e-5);
        EXPECT_NEAR(a.pc, c.pc, 1e-5);
    }
}

TEST_F(Scales, ZoomReportsOnlyTheRangeH) {
    SetVbl(V_H, 0, 10);
    d->ZoomFactor = 2;
    d->R(R_H).Cur = d->R(R_Hb).Cur = 9;
    Axis h = MakeAxis(d->R(R_H), 520), hb = MakeAxis(d->R(R_Hb), 520);
    h.ph = hb.ph = 5.2f;
    EXPECT_EQ(CaptureOut([&] { d->Zoom(h); }), "Zooming H axis by factor 2, new ph=2.6, pc=7.4\n");
    EXPECT_EQ(CaptureOut([&] { d->Zoom(hb); }), "");
    EXPECT_FLOAT_EQ(hb.pc, 7.4f);
}

TEST_F(Scales, ZoomByAFactorThatIsNotPositiveIsIgnored) {
    SetVbl(V_H, 0, 10);
    Axis a = MakeAxis(d->R(R_H), 520);
    a.ph = a.pc = 5.2f;
    for (float f : {0.f, -2.f, NAN}) {
        d->ZoomFactor = f;
        CaptureOut([&] { d->Zoom(a); });
        EXPECT_FLOAT_EQ(a.ph, 5.2f) << f;
    }
}

// --- matching to the colour saturation ---

TEST_F(Scales, MatchedAxisTakesItsScaleFromTheSaturation) {
    SetVbl(V_H, -10, 10).PixPer = 100;
    Axis i = MakeAxis(d->R(R_H), 400);
    Axis m = MakeAxis(d->R(R_MrH2), 300);
    m.ph = 1;
    TheAGM->OverSat = 2;
    TheAGM->MaxDens = 50;
    MatchAxisScale(*TheAGM, i, m);  // 100 x 0.5 x 2 / 50 = 2 px per unit
    EXPECT_FLOAT_EQ(d->V(V_MrH2).PixPer, 2);
    EXPECT_FLOAT_EQ(m.ph, 150);
    EXPECT_FLOAT_EQ(m.pc, 0);
    d->V(V_MrH2).Rectify = 1;
    MatchAxisScale(*TheAGM, i, m);
    EXPECT_FLOAT_EQ(m.pc, 150);
}

TEST_F(Scales, MatchingWithoutAUsableScaleKeepsTheAxis) {
    EmptyStdin noKeys;
    Axis i = MakeAxis(d->R(R_H), 400);
    Axis m = MakeAxis(d->R(R_MrH2), 300);
    m.ph = 7;
    m.pc = 1;
    TheAGM->MaxDens = 50;
    d->V(V_H).PixPer = 0;
    EXPECT_EQ(CaptureOut([&] { MatchAxisScale(*TheAGM, i, m); }),
              "Bad Value 0 for PixPer; shd be >0?, press key\n");
    EXPECT_FLOAT_EQ(m.ph, 7);
    // No density yet: x / 0 would be an infinite scale and a zero span.
    d->V(V_H).PixPer = 100;
    TheAGM->MaxDens = 0;
    CaptureOut([&] { MatchAxisScale(*TheAGM, i, m); });
    EXPECT_FLOAT_EQ(m.ph, 7);
    EXPECT_FLOAT_EQ(m.pc, 1);

    m.ph = -123.4f;
    EXPECT_FATAL(MatchAxisScale(*TheAGM, i, m), "should have set ph in 9fIScaleStale\\)..Axis::Scale\\(\\)");
}

TEST_F(Scales, MatchedCurveTakesTheDarkColoursInBothSchemes) {
    MatchColors(*d, PosCol, MrH2PosCol);
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(d->Colors[MrH2PosCol][s][c], d->Colors[PosCol][0][c]);
            EXPECT_EQ(d->Colors[MrH2NegCol][s][c], d->Colors[NegCol][0][c]);
        }
    EXPECT_EQ(d->Colors[PosCol][1][1], -0.5f);  // the source keeps its light scheme
}

// --- colours handed to the shaders ---

TEST_F(Scales, DensityColoursReachFullColourAtSaturation) {
    float pos[3], neg[3];
    TheAGM->MaxDens = 8;
    TheAGM->OverSat = 2;
    CurvColors(*d, *TheAGM, 1, MrCol, pos, neg);
    EXPECT_FLOAT_EQ(TheAGM->SatDens, 4);
    const float wantPos[3] = {0.25f, 0.125f, 0}, wantNeg[3] = {0, 0.125f, 0.25f};
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(pos[c], wantPos[c]) << c;
        EXPECT_FLOAT_EQ(neg[c], wantNeg[c]) << c;
    }
    d->CS = 1;
    CurvColors(*d, *TheAGM, 1, MrCol, pos, neg);
    EXPECT_FLOAT_EQ(pos[2], -0.25f);  // light scheme: PosCol - 1 = (0, -0.5, -1)

    // No density yet: the colours stay finite (the shader multiplies them by 0).
    TheAGM->MaxDens = 0;
    CurvColors(*d, *TheAGM, 1, MrCol, pos, neg);
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(std::isfinite(pos[c]) && std::isfinite(neg[c])) << c;
}

TEST_F(Scales, BarColoursAreTheCurveColourAndTheNextOne) {
    float pos[3] = {9, 9, 9}, neg[3] = {9, 9, 9};
    CurvColors(*d, *TheAGM, 3, MrHPosCol, pos, neg);
    EXPECT_EQ(pos[1], 1);  // MrHPosCol (0, 1, 0)
    EXPECT_EQ(neg[0], 1);  // MrHNegCol (1, 0, 1)
    EXPECT_EQ(neg[1], 0);
}

}  // namespace
