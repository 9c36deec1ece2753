// Tics along an axis, and the vertices of axis lines, tics and cursor marks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {


class Tics : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
        d = Disp;
    }
    // An axis of the range H showing pc - ph ... pc + ph of values Min ... Max.
    Axis& AxisH(float pc, float ph, float min, float max) {
        d->V(V_H).Min = min;
        d->V(V_H).Max = max;
        axis.Rng = &d->R(R_H);
        axis.pc = pc;
        axis.ph = ph;
        return axis;
    }
    std::vector<float> Values() const { return std::vector<float>(d->TicVal, d->TicVal + d->NTics); }
    Display* d = nullptr;
    Axis axis;
};

struct TicCase {
    float ph, pc, min, max;
    uint16_t ticNumber;
    std::vector<float> values;
    std::vector<int> weights;  // tic length / ticUnit
};

TEST_F(Tics, RoundStepsAndLongerTicsAtRounderValues) {
    const TicCase cases[] = {
        // w 10 -> step 1 with divisor 5: none at 0, none at the right end 5.
        {5, 0, -5, 5, 5, {-5, -4, -3, -2, -1, 1, 2, 3, 4}, {2, 1, 1, 1, 1, 1, 1, 1, 1}},
        // w 7: q 1.4 > 1 at once, step 1.
        {3.5f, 0, -3.5f, 3.5f, 5, {-3, -2, -1, 1, 2, 3}, {1, 1, 1, 1, 1, 1}},
        // w 0.8: n = -1, step 0.1.
        {0.4f, 0, -0.4f, 0.4f, 5, {-0.4f, -0.3f, -0.2f, -0.1f, 0.1f, 0.2f, 0.3f}, {1, 1, 1, 1, 1, 1, 1}},
        // w 3 with 4 tics wanted: step 0.5, divisor 2, double at whole numbers.
        {1.5f, 0, -1.5f, 1.5f, 4, {-1.5f, -1, -0.5f, 0.5f, 1}, {1, 2, 1, 1, 2}},
        // Only the values of the variable get tics, not the whole shown span.
        {5, 0, -2.5f, 2.5f, 5, {-2, -1, 1, 2}, {1, 1, 1, 1}},
        // Shifted axis: step 10 over 0 ... 100.
        {50, 50, 0, 100, 5, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {1, 1, 1, 1, 2, 1, 1, 1, 1}},
        // Step numbers beyond 16 bits (j = 39995 ... 40004).
        {5,
         40000,
         0,
         1e5f,
         5,
         {39995, 39996, 39997, 39998, 39999, 40000, 40001, 40002, 40003, 40004},
         {2, 1, 1, 1, 1, 9, 1, 1, 1, 1}},
    };
    for (const TicCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ph=" << c.ph << " pc=" << c.pc << " TicNumber=" << c.ticNumber);
        d->TicNumber = c.ticNumber;
        CaptureOut([&] { d->MakeTics(AxisH(c.pc, c.ph, c.min, c.max), 0.5f); });
        ASSERT_EQ(d->NTics, c.values.size());
        for (size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_NEAR(d->TicVal[k], c.values[k], 1e-6) << k;
            EXPECT_FLOAT_EQ(d->TicSize[k], 0.5f * c.weights[k]) << k;
        }
        EXPECT_GE(d->TicCap, 2 * (d->NTics + 1));
    }
}

TEST_F(Tics, WeightGrowsWithEachPowerOfTenAndDivisor) {
    // Step 1 with divisor 5 over 0 ... 101: 1 -> 1, 5 -> 2, 10 -> 3, 50 -> 4, 100 -> 5.
    d->TicNumber = 50;
    CaptureOut([&] { d->MakeTics(AxisH(50.5f, 50.5f, 0, 101), 1); });
    ASSERT_EQ(d->NTics, 100);
    const int at[] = {1, 5, 10, 50, 100, 20, 15};
    const int weight[] = {1, 2, 3, 4, 5, 3, 2};
    for (int k = 0; k < 7; ++k) EXPECT_FLOAT_EQ(d->TicSize[at[k] - 1], weight[k]) << "tic at " << at[k];
}

TEST_F(Tics, ReportsTheLastTic) {
    d->TicNumber = 5;
    const std::string out = CaptureOut([&] { d->MakeTics(AxisH(0, 5, -5, 5), 1); });
    EXPECT_NE(out.find("Last tic for axis H at 4\n"), std::string::npos) << out;
}

TEST_F(Tics, RoundingBeyondTheEstimateKeepsEveryTic) {
    // 0.7 / 0.1 rounds to just below 7, so the estimate is 7 while 1.0 ... 1.7
    // holds 8 tics: reported, and the arrays grow keeping the first seven.
    EmptyStdin noKeys;
    d->TicNumber = 5;
    const std::string out = CaptureOut([&] { d->MakeTics(AxisH(1.35f, 0.35f, 1, 1.7f), 1); });
    EXPECT_NE(out.find("8=iTic>estimate=7, press key"), std::string::npos) << out;
    ASSERT_EQ(d->NTics, 8);
    for (int k = 0; k < 8; ++k) EXPECT_NEAR(d->TicVal[k], 1 + 0.1 * k, 1e-6) << k;
    EXPECT_GE(d->TicValCap, 8);
}

TEST_F(Tics, DegenerateAxesGetNoTicsAndRoomForTheAxisLine) {
    struct Degenerate {
        const char* what;
        float pc, ph, min, max;
        uint16_t ticNumber;
    };
    const Degenerate cases[] = {
        {"zero span", 3, 0, 3, 3, 5},
        {"negative span (not scaled)", 0, -123.4f, -1, 1, 5},
        {"NaN span", 0, NAN, -1, 1, 5},
        {"infinite span", 0, INFINITY, -1, 1, 5},
        {"no tics wanted", 0, 5, -5, 5, 0},
        {"variable with no values", 0, 5, 1e30f, -1e30f, 5},
        {"shown span outside the values", 100, 5, -5, 5, 5},
    };
    for (const Degenerate& c : cases) {
        SCOPED_TRACE(c.what);
        FreshHeadlessDisplay();
        d = Disp;
        d->TicNumber = c.ticNumber;
        CaptureOut([&] { d->MakeTics(AxisH(c.pc, c.ph, c.min, c.max), 1); });
        EXPECT_EQ(d->NTics, 0);
        EXPECT_GE(d->TicCap, 2);
    }
}

TEST_F(Tics, TicCountStaysWithinTheSixteenBitVertexCount) {
    // 65535 tics wanted over 10 units: step 1e-4, 100000 tics; kept are as
    // many as an axis buffer can count.
    d->TicNumber = 65535;
    const std::string out = CaptureOut([&] { d->MakeTics(AxisH(0, 5, -5, 5), 1); });
    EXPECT_EQ(d->NTics, MaxTicsPerAxis);
    EXPECT_NE(out.find("the rest are left out"), std::string::npos);
    EXPECT_GE(d->TicCap, 2 * (d->NTics + 1));
    EXPECT_LE(2 + 2 * d->NTics, 0xFFFF);
    const std::vector<float> v = Values();
    for (size_t k = 1; k < v.size(); ++k) ASSERT_LT(v[k - 1], v[k]) << k;
}

TEST_F(Tics, EnsureTicCapOnlyGrows) {
    d->EnsureTicCap(10);
    EXPECT_EQ(d->TicValCap, 10);
    float* kept = d->TicVal;
    d->EnsureTicCap(4);
    EXPECT_EQ(d->TicVal, kept);
    EXPECT_EQ(d->TicValCap, 10);
}

// --- axis lines, tics and cursor marks ---

class AxisVertices : public Tics {
protected:
    std::vector<std::pair<float, float>> Vertices(uint16_t n) const {
        std::vector<std::pair<float, float>> v;
        for (uint16_t k = 0; k < n; ++k) v.emplace_back(d->TicX[k], d->TicY[k]);
        return v;
    }
    void ExpectVertices(uint16_t n, const std::vector<std::pair<float, float>>& want) const {
        ASSERT_EQ(n, want.size());
        const auto got = Vertices(n);
        for (size_t k = 0; k < want.size(); ++k) {
            EXPECT_NEAR(got[k].first, want[k].first, 1e-5) << "vertex " << k;
            EXPECT_NEAR(got[k].second, want[k].second, 1e-5) << "vertex " << k;
        }
    }
    Axis dep;
};

TEST_F(AxisVertices, OtherAxisSitsAtTheVisibleValueNearestZero) {
    struct Case {
        float pc, ph, base;
    } const cases[] = {{5.2f, 5.2f, 0}, {10, 2, 8}, {-10, 2, -8}, {0, 5, 0}, {1, 5, 0}};
    for (const Case& c : cases) {
        Axis a;
        a.pc = c.pc;
        a.ph = c.ph;
        EXPECT_FLOAT_EQ(AxisBase(a), c.base) << "pc=" << c.pc << " ph=" << c.ph;
    }
}

TEST_F(AxisVertices, IndependentAxisLineThenTwoVerticesPerTic) {
    d->TicNumber = 5;
    Axis& I = AxisH(0, 5, -5, 5);
    // M over 0 ... 10 with PixPer 5: the axis sits at M = 0, ticUnit = 5 / 5.
    dep.Rng = &d->R(R_M);
    d->V(V_M).Min = 0;
    d->V(V_M).Max = 10;
    d->V(V_M).PixPer = 5;
    dep.pc = dep.ph = 5.2f;
    uint16_t n = 0;
    CaptureOut([&] { n = IndepAxisVertices(*d, I, dep); });
    std::vector<std::pair<float, float>> want = {{-5, 0}, {5, 0}, {-5, 2}, {-5, -2}};
    for (float t : {-4.f, -3.f, -2.f, -1.f, 1.f, 2.f, 3.f, 4.f}) {
        want.push_back({t, 1});
        want.push_back({t, -1});
    }
    ExpectVertices(n, want);

    // Rectified: a tic's lower end stays on the axis, else the shader would
    // mirror it above.
    d->V(V_M).Rectify = 1;
    CaptureOut([&] { n = IndepAxisVertices(*d, I, dep); });
    for (size_t k = 3; k < want.size(); k += 2) want[k].second = 0;
    ExpectVertices(n, want);
}

TEST_F(AxisVertices, DependentAxisAtTheIndependentBase) {
    // H shows 2 ... 12 (base 2); M -1 ... 1 with step 0.5.
    d->TicNumber = 4;
    Axis& I = AxisH(7, 5, 2, 12);
    d->V(V_H).PixPer = 10;  // ticUnit 0.5
    dep.Rng = &d->R(R_M);
    d->V(V_M).Min = -1.5f;
    d->V(V_M).Max = 1.5f;
    dep.pc = 0;
    dep.ph = 1.5f;
    uint16_t n = 0;
    CaptureOut([&] { n = DepAxisVertices(*d, I, dep); });
    ExpectVertices(n, {{2, -1.5f},
                       {2, 1.5f},  // the line
                       {2.5f, -1.5f},
                       {1.5f, -1.5f},
                       {3, -1},
                       {1, -1},  // -1 is rounder: longer
                       {2.5f, -0.5f},
                       {1.5f, -0.5f},
                       {2.5f, 0.5f},
                       {1.5f, 0.5f},
                       {3, 1},
                       {1, 1}});
}

TEST_F(AxisVertices, RotatedPlaneStoresHcHbAsHHR) {
    // Hc over 1 ... 3 drawn at Hb = 0; one tic at Hc 1 and 2 (step 1).
    d->TicNumber = 1;
    Axis I;
    I.Rng = &d->R(R_Hc);
    d->V(V_Hc).Min = 1;
    d->V(V_Hc).Max = 3;
    d->V(V_Hc).PixPer = 5;
    I.pc = 2;
    I.ph = 1.04f;
    dep.Rng = &d->R(R_Hb);
    d->V(V_H).Min = -2;
    d->V(V_H).Max = 2;
    d->V(V_H).PixPer = 5;  // ticUnit 1
    dep.pc = 0;
    dep.ph = 2.08f;
    uint16_t n = 0;
    CaptureOut([&] { n = IndepAxisVertices(*d, I, dep); });
    // (Hc, Hb) = (a, b) is stored as (a + b, b - a).
    ExpectVertices(n, {{1, -1}, {3, -3}, {2, 0}, {0, -2}, {3, -1}, {1, -3}});
}

TEST_F(AxisVertices, CursorIsAnXOfTwoLines) {
    d->CursSize = 0.06f;
    Axis I, D;
    I.Rng = &d->R(R_H);
    D.Rng = &d->R(R_M);
    I.ph = 10;
    D.ph = 5;
    d->R(R_H).Cur = 2;
    d->R(R_M).Cur = 3;
    float x[4], y[4];
    CursorVertices(*d, I, D, x, y);
    const float wx[4] = {1.4f, 2.6f, 1.4f, 2.6f}, wy[4] = {2.7f, 3.3f, 3.3f, 2.7f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(x[k], wx[k]) << k;
        EXPECT_FLOAT_EQ(y[k], wy[k]) << k;
    }
    // In the rotated plane the same mark is stored in (H, HR).
    I.Rng = &d->R(R_Hc);
    D.Rng = &d->R(R_Hb);
    d->R(R_Hc).Cur = 2;
    d->R(R_Hb).Cur = 3;
    CursorVertices(*d, I, D, x, y);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(x[k], wx[k] + wy[k]) << k;
        EXPECT_FLOAT_EQ(y[k], wy[k] - wx[k]) << k;
    }
}

}  // namespace
