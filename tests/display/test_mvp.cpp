// The matrices of curves: data values onto the Thing's rectangle, the turned
// plots and the rotated Preisach plane; matrix product and print.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/model.h"
#include "support/test_support.h"

namespace {

// M x (x, y, 0, 1), the position a vertex is drawn at.
void Apply(const float* M, float x, float y, float& ox, float& oy) {
    ox = M[0] * x + M[4] * y + M[12];
    oy = M[1] * x + M[5] * y + M[13];
}

TEST(MatMul, ColumnMajorProductAppliesTheRightFactorFirst) {
    // T translates by (3, 4), S scales x by 2 and y by 5: (T x S)(1, 1) = (5, 9).
    float T[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1};
    float S[16] = {2, 0, 0, 0, 0, 5, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float TS[16];
    MatMul(T, S, TS);
    float x, y;
    Apply(TS, 1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 9);

    // A general pair, element by element: (A x B)[4c + r] = sum_k A[4k + r] B[4c + k].
    float A[16], B[16], want[16];
    for (int i = 0; i < 16; ++i) {
        A[i] = static_cast<float>(i + 1);
        B[i] = static_cast<float>((i * 7) % 5 - 2);
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            want[4 * c + r] = 0;
            for (int k = 0; k < 4; ++k) want[4 * c + r] += A[4 * k + r] * B[4 * c + k];
        }
    float out[16];
    MatMul(A, B, out);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(out[i], want[i]) << i;
    // The result may be one of the factors.
    MatMul(A, B, A);
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(A[i], want[i]) << i;
}

TEST(MatPrint, RowByRowEachElementFollowedByABlank) {
    float M[16];
    for (int i = 0; i < 16; ++i) M[i] = static_cast<float>(i);
    EXPECT_EQ(CaptureOut([&] { MatPrint(M); }), "0 4 8 12 \n1 5 9 13 \n2 6 10 14 \n3 7 11 15 \n");
}

class MVP : public ::testing::Test {
protected:
    void SetUp() override {
        ResetScriptSettings();
        FreshHeadlessDisplay();
        d = Disp;
        // A Thing centred at (0.25, -0.5), 0.5 wide and 0.25 high each side of it.
        thing.CenterX = 0.25f;
        thing.CenterY = -0.5f;
        thing.HalfWid = 0.5f;
        thing.HalfHt = 0.25f;
        thing.Flags = 0;
        // H shows 0 ... 10, M -2 ... 2.
        I.Rng = &d->R(R_H);
        I.pc = 5;
        I.ph = 5;
        D.Rng = &d->R(R_M);
        D.pc = 0;
        D.ph = 2;
    }
    void Drawn(float x, float y, float& ox, float& oy) {
        float m[16];
        ComputeMVP(*d, thing, I, D, m);
        Apply(m, x, y, ox, oy);
    }
    Display* d = nullptr;
    Thing thing{0, "T", 0, 0, 1, 1};
    Axis I, D;
};

TEST_F(MVP, AxisSpansFillTheThingsRectangle) {
    struct Case {
        const char* what;
        uint16_t flags;
        float x, y;    // data
        float nx, ny;  // normalized device coordinates
    } const cases[] = {
        {"upright, upper right", 0, 10, 2, 0.75f, -0.25f},
        {"upright, lower left", 0, 0, -2, -0.25f, -0.75f},
        {"upright, centre", 0, 5, 0, 0.25f, -0.5f},
        // Rotate90: the x data run upward, the y data to the left.
        {"Rotate90, right end of x", 4, 10, 0, 0.25f, -0.25f},
        {"Rotate90, top of y", 4, 5, 2, -0.25f, -0.5f},
        // Back90: the x data run downward, the y data to the right.
        {"Back90, right end of x", 6, 10, 0, 0.25f, -0.75f},
        {"Back90, top of y", 6, 5, 2, 0.75f, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        thing.Flags = c.flags;
        float ox, oy;
        Drawn(c.x, c.y, ox, oy);
        EXPECT_NEAR(ox, c.nx, 1e-6);
        EXPECT_NEAR(oy, c.ny, 1e-6);
    }
}

TEST_F(MVP, RotatedPlaneDrawsHHRVerticesAtTheirHcHb) {
    // (H, HR) = (3, 1) is (Hc, Hb) = (1, 2): drawn where an upright Hc-Hb
    // plot would draw (1, 2).
    I.Rng = &d->R(R_Hc);
    D.Rng = &d->R(R_Hb);
    I.pc = 0;
    I.ph = 4;
    D.pc = 1;
    D.ph = 4;
    float rx, ry;
    Drawn(3, 1, rx, ry);
    EXPECT_NEAR(rx, 0.25f + 0.5f * (1 - 0) / 4, 1e-6);
    EXPECT_NEAR(ry, -0.5f + 0.25f * (2 - 1) / 4, 1e-6);

    // The axis vertices are stored for exactly this matrix: the Hc axis
    // drawn at Hb = 0 through Hc = 2 lands where an upright plot puts (2, 0).
    d->TicNumber = 0;
    d->V(V_Hc).Min = 2;
    d->V(V_Hc).Max = 3;
    d->V(V_H).Min = -4;
    d->V(V_H).Max = 4;
    D.pc = 0;
    const uint16_t n = IndepAxisVertices(*d, I, D);
    ASSERT_EQ(n, 2);
    Drawn(d->TicX[0], d->TicY[0], rx, ry);
    EXPECT_NEAR(rx, 0.25f + 0.5f * 2 / 4, 1e-6);
    EXPECT_NEAR(ry, -0.5f, 1e-6);
}

TEST_F(MVP, UnusableScaleStops) {
    struct Case {
        const char* what;
        float iph, dph;
        const char* message;
    } const cases[] = {
        {"independent Min = Max", 0, 2, "In CalcMVP for Curv with dVbl M in Thing T, Scale bad, phi,d=0, 2"},
        {"dependent Min = Max", 5, 0, "Scale bad, phi,d=5, 0\n!Error: !, press key"},
        {"never scaled", -234.5f, 2, "Scale bad, phi,d=-234.5, 2"},
        {"not a number", 5, NAN, "Scale bad, phi,d=5, nan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        I.ph = c.iph;
        D.ph = c.dph;
        float m[16];
        EXPECT_FATAL(ComputeMVP(*d, thing, I, D, m), c.message);
    }
}

TEST_F(MVP, TraceShowsCursorAndCentreInWindowCoordinates) {
    d->R(R_H).Cur = 10;
    d->R(R_M).Cur = 2;
    TheScript->Verbose = true;
    const std::string out = CaptureOut([&] {
        float m[16];
        ComputeMVP(*d, thing, I, D, m);
    });
    TheScript->Verbose = false;
    EXPECT_NE(out.find("Cursor at physical coords 10, 2, 0,1\n   at window coords 0.75, -0.25, 0, 1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Center at physical coords 5,0,0,1\n   at window coords 0.25, -0.5, 0, 1\n"),
              std::string::npos)
        << out;
}

}  // namespace
