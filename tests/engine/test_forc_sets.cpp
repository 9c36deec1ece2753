// The pieces of the set analyses: the common window, the resampling onto
// it, the decomposition, the simplex's proportions and the stack.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/common_grid.h"
#include "engine/forc_pca.h"
#include "engine/forc_stack.h"
#include "engine/unmixing.h"

TEST(CommonGrid, WindowIsTheIntersectionOfTheKept) {
    const std::vector<FieldWindow> w = {{0, 100, -50, 50}, {0, 80, -40, 60}, {0, 120, -60, 40}, {500, 900, -50, 50}, {}};
    const CommonWindow c = ChooseCommonWindow(w);
    EXPECT_EQ(c.Kept, (std::vector<bool>{true, true, true, false, false}));
    EXPECT_DOUBLE_EQ(c.Window.HcMax, 80);
    EXPECT_DOUBLE_EQ(c.Window.HbMin, -40);
    EXPECT_DOUBLE_EQ(c.Window.HbMax, 40);
    EXPECT_NE(c.Why[3].find("covers 0 % of the set's median window"), std::string::npos) << c.Why[3];
    EXPECT_EQ(c.Why[4], "it has no field window");
}

TEST(CommonGrid, ResamplingKeepsALinearDensityAndLeavesFarNodesOut) {
    RegularGrid src;
    src.Hc0 = 0.5, src.Hb0 = -10, src.Step = 1, src.NHc = 20, src.NHb = 21;
    for (uint32_t j = 0; j < src.NHb; ++j)
        for (uint32_t i = 0; i < src.NHc; ++i) src.Dens.push_back(static_cast<float>(2 * src.Hc(i) - src.Hb(j)));
    src.Dens[5 * 20 + 5] = NAN;  // one undefined node: its neighbours' weights stand in
    RegularGrid onto;
    ASSERT_EQ(GridOverWindow({0, 25, -10, 10}, 0.7, onto), "");
    ResampleOnto(src, onto);
    for (uint32_t j = 0; j < onto.NHb; ++j)
        for (uint32_t i = 0; i < onto.NHc; ++i) {
            const float v = onto.At(i, j);
            const double hc = onto.Hc(i);
            if (std::fabs(hc - 5.5) < 1 && std::fabs(onto.Hb(j) + 5) < 1) continue;  // beside the undefined node
            if (hc > 20.5) {
                EXPECT_TRUE(std::isnan(v)) << hc;  // beyond one step past the last node
            } else if (hc >= 0.5 && hc <= 19.5) {
                EXPECT_NEAR(v, 2 * hc - onto.Hb(j), 1e-4) << hc << " " << onto.Hb(j);
            }
        }
    RegularGrid none;
    EXPECT_EQ(GridOverWindow({}, 1, none), "the set has no common field window");
    EXPECT_EQ(GridOverWindow({0, 1, 0, 1}, 0, none), "the field step is not positive");
}

TEST(ForcPca, TwoSourcesGiveTwoComponents) {
    // Mixtures of two patterns over 50 nodes: two components hold all the variance.
    std::vector<std::vector<float>> rows;
    for (int k = 0; k < 6; ++k) {
        std::vector<float> r;
        const double a = k / 5.0, b = (k % 3) / 2.0;
        for (int n = 0; n < 50; ++n) r.push_back(static_cast<float>(a * std::sin(n * 0.3) + b * std::cos(n * 0.1) + 1));
        rows.push_back(r);
    }
    const ForcPca p = DecomposeSet(rows, 3);
    ASSERT_EQ(p.Error, "");
    ASSERT_EQ(p.Components.size(), 3u);
    EXPECT_GT(p.Explained[0] + p.Explained[1], 1 - 1e-9);
    for (std::size_t k = 0; k < rows.size(); ++k) {
        const std::vector<double> back = Reconstruct(p, p.Scores[k]);
        for (int n = 0; n < 50; ++n) EXPECT_NEAR(back[n], rows[k][n], 1e-5);
    }
    EXPECT_EQ(DecomposeSet({rows[0], rows[0]}, 2).Error, "the diagrams are all the same: there is no variance to decompose");
    EXPECT_EQ(DecomposeSet({rows[0]}, 2).Error, "the set needs two diagrams at least");
}

TEST(Unmixing, ProportionsInsideOnAndOutsideTheTriangle) {
    const std::vector<std::vector<double>> t = {{0, 0}, {1, 0}, {0, 1}};
    ASSERT_EQ(CheckSimplex(t), "");
    struct Case {
        std::vector<double> p, w;
        double outside;
    } cases[] = {
        {{0.2, 0.3}, {0.5, 0.2, 0.3}, 0},
        {{1, 0}, {0, 1, 0}, 0},
        {{0.5, -1}, {0.5, 0.5, 0}, 1},       // below the bottom edge
        {{2, 2}, {0, 0.5, 0.5}, 1.5 * std::sqrt(2.0)},  // beyond the hypotenuse
        {{-1, -1}, {1, 0, 0}, std::sqrt(2.0)},          // nearest a vertex
    };
    for (const Case& c : cases) {
        const Mixture m = MixtureOf(t, c.p);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.Proportions[k], c.w[k], 1e-12) << c.p[0] << "," << c.p[1];
        EXPECT_NEAR(m.Outside, c.outside, 1e-12);
    }
    EXPECT_EQ(CheckSimplex({{0, 0}, {1, 1}, {2, 2}}), "the end-members lie on one line or plane: they make no simplex");
    EXPECT_EQ(CheckSimplex({{0, 0}, {1, 1}}), "2 end-members need 1 coordinates each");
    const std::vector<std::size_t> hull = HullVertices({0, 1, 0.3, 1, 0, 0.5}, {0, 0, 0.3, 1, 1, 0});
    EXPECT_EQ(hull, (std::vector<std::size_t>{0, 1, 3, 4}));  // the centre and the edge's middle are no vertices
}

TEST(ForcStack, RepeatsOnOtherFieldsAverageOntoTheFirst) {
    // M = H on every FORC; the repeat's fields are a quarter step off and it
    // lacks the last FORC; its noise is +-d at alternate points.
    ForcCurves a, b;
    const double d = 0.01;
    for (int f = 0; f < 3; ++f) {
        a.Start.push_back(a.H.size());
        for (int i = 0; i <= f + 2; ++i) a.H.push_back(static_cast<float>(-f + i)), a.M.push_back(static_cast<float>(-f + i));
        if (f == 2) continue;
        b.Start.push_back(b.H.size());
        for (int i = 0; i <= f + 3; ++i) {
            const float h = static_cast<float>(-f + i + 0.25);
            b.H.push_back(h);
            b.M.push_back(h);
        }
    }
    a.Start.push_back(a.H.size());
    b.Start.push_back(b.H.size());
    b.M[1] += static_cast<float>(d);
    const ForcStack s = StackRepeats({a, b}, 1.0);
    ASSERT_EQ(s.Error, "");
    ASSERT_EQ(s.M.size(), a.M.size());
    // The last FORC has no match: its points keep the first's moments.
    for (uint32_t i = a.Start[2]; i < a.Start[3]; ++i) EXPECT_FLOAT_EQ(s.M[i], a.M[i]);
    EXPECT_EQ(s.Matched[1], a.Start[2]);
    EXPECT_GT(s.Residual[1], 0);
    EXPECT_EQ(StackRepeats({a}, 1).Error, "a stack needs two measurements at least");
    ForcCurves broken = a;
    broken.Start.back() += 5;
    EXPECT_EQ(StackRepeats({a, broken}, 1).Error, "a measurement without FORCs");
}
