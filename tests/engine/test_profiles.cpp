// Coercivity distribution, profiles through the peak, median and integral.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/profiles.h"
#include "engine/regular_grid.h"

namespace {

const DensityCell Hysteron{200, 300, -400, -300, 2e-4f};  // ms = 1, fields in steps of 100

DensityProfiles OfCells(const std::vector<DensityCell>& cells, double step) {
    RegularGrid g;
    EXPECT_EQ(ResampleOnGrid(cells, step, g), "");
    return ProfilesOfCells(cells, g);
}

}  // namespace

TEST(Profiles, OneHysteron) {
    struct Case {
        double step;
        std::vector<double> hc, coercivity;
        std::vector<double> alongHc, hb, alongHb;
        double peakHc, peakHb;
    };
    const Case cases[] = {
        // One bin holds the whole cell: 2e-4 x its area in (Hc, Hb), 5000, over the bin width.
        {100, {300}, {0.01}, {2e-4}, {-50}, {2e-4}, 300, -50},
        // Two bins split the diamond in halves; of two equal nodes the first is the peak.
        {50, {275, 325}, {0.01, 0.01}, {2e-4, 2e-4}, {-100, -50, 0}, {NAN, 2e-4, NAN}, 275, -50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const DensityProfiles p = OfCells({Hysteron}, c.step);
        ASSERT_EQ(p.Hc.size(), c.hc.size());
        for (std::size_t i = 0; i < c.hc.size(); ++i) {
            EXPECT_DOUBLE_EQ(p.Hc[i], c.hc[i]);
            EXPECT_NEAR(p.Coercivity[i], c.coercivity[i], 1e-7 * c.coercivity[i]);  // a float density
            EXPECT_FLOAT_EQ(p.AlongHc[i], c.alongHc[i]);
        }
        ASSERT_EQ(p.Hb.size(), c.hb.size());
        for (std::size_t j = 0; j < c.hb.size(); ++j) {
            EXPECT_DOUBLE_EQ(p.Hb[j], c.hb[j]);
            if (std::isnan(c.alongHb[j])) EXPECT_TRUE(std::isnan(p.AlongHb[j]));
            else EXPECT_FLOAT_EQ(p.AlongHb[j], c.alongHb[j]);
        }
        EXPECT_DOUBLE_EQ(p.PeakHc, c.peakHc);
        EXPECT_DOUBLE_EQ(p.PeakHb, c.peakHb);
        EXPECT_FLOAT_EQ(p.PeakDens, 2e-4f);
        // The hysteron switches at +-300: its coercivity is 300.
        EXPECT_NEAR(p.MedianHc, 300, 1e-9);
        // 2 ms in this program's convention.
        EXPECT_NEAR(p.Integral, 2, 1e-6);
    }
}

TEST(Profiles, CoercivityDistributionHoldsAllOfTheDensity) {
    // Cells of uneven widths whose edges fall anywhere in the bins, some
    // negative, one undefined, and one whose Hc reaches below the first node.
    std::vector<DensityCell> cells;
    const float HR[] = {50, 37, 21, 8, -13};
    float v = 1;
    for (int f = 0; f + 1 < 5; ++f) {
        float h = HR[f];
        for (float w : {7.0f, 13.0f, 3.5f, 11.0f, 9.0f}) {
            cells.push_back({h, h + w, HR[f + 1], HR[f], (f == 2 ? -0.5f : 1.0f) * v});
            h += w;
            v += 0.25f;
        }
    }
    cells[3].Dens = NAN;
    double integral = 0;
    for (const DensityCell& c : cells)
        if (!std::isnan(c.Dens)) integral += double(c.Dens) * (c.H2 - c.H1) * (c.HRf - c.HRg);
    for (double step : {13.0, 10.0, 4.0}) {
        const DensityProfiles p = OfCells(cells, step);
        double sum = 0;
        for (double cd : p.Coercivity) sum += cd * step;
        // dH dHR = 2 dHc dHb: the distribution integrates over Hc to half of the integral.
        EXPECT_NEAR(sum, integral / 2, 1e-9 * integral) << "step " << step;
        EXPECT_NEAR(p.Integral, integral, 1e-9 * integral);
    }
}

TEST(Profiles, OfAGridOfNodes) {
    // A smoothed density known on nodes only.
    RegularGrid g;
    g.Hc0 = 10;
    g.Hb0 = -5;
    g.Step = 5;
    g.NHc = 3;
    g.NHb = 2;
    g.Dens = {1, 4, NAN,  // Hb = -5
              2, 3, -1};  // Hb = 0
    const DensityProfiles p = ProfilesOfGrid(g);
    EXPECT_EQ(p.Coercivity, (std::vector<double>{15, 35, -5}));  // sums over Hb times the step
    EXPECT_DOUBLE_EQ(p.Integral, 2 * 9 * 25.0);
    EXPECT_DOUBLE_EQ(p.PeakHc, 15);
    EXPECT_DOUBLE_EQ(p.PeakHb, -5);
    EXPECT_EQ(p.AlongHc[0], 1);
    EXPECT_EQ(p.AlongHc[1], 4);
    EXPECT_TRUE(std::isnan(p.AlongHc[2]));
    EXPECT_EQ(p.AlongHb, (std::vector<double>{4, 3}));
}

TEST(Profiles, NothingDefined) {
    const DensityProfiles p = ProfilesOfGrid(RegularGrid{});
    EXPECT_TRUE(std::isnan(p.PeakHc));
    EXPECT_TRUE(std::isnan(p.MedianHc));
    EXPECT_TRUE(std::isnan(p.Integral));
}

TEST(Profiles, NoPositiveNodeNoPeak) {
    const std::vector<std::vector<float>> maps = {{0, 0, 0, 0}, {-1, -2, NAN, -0.5f}, {0, NAN, -1, 0}};
    for (const auto& dens : maps) {
        RegularGrid g;
        g.Step = 1;
        g.NHc = 2;
        g.NHb = 2;
        g.Dens = dens;
        const DensityProfiles p = ProfilesOfGrid(g);
        EXPECT_TRUE(std::isnan(p.PeakHc));
        EXPECT_TRUE(std::isnan(p.PeakHb));
        EXPECT_TRUE(std::isnan(p.PeakDens));
        for (double v : p.AlongHc) EXPECT_TRUE(std::isnan(v));
        for (double v : p.AlongHb) EXPECT_TRUE(std::isnan(v));
    }
}

TEST(Profiles, MedianOfBins) {
    struct Case {
        std::vector<double> value;
        double median;  // NaN: none
    };
    // Bins of width 1 centred at 0, 1, 2.
    const Case cases[] = {
        {{1, 1, 1}, 1.0},       // the middle of the middle bin
        {{0, 0, 4}, 2.0},       // all in the last bin
        {{3, -1, 1}, 0.0},      // half of 3 is reached in the first bin
        {{1, 3, 0}, 0.5 + 1.0 / 3},  // 2 of 4 reached a third into the second bin
        {{NAN, 2, 2}, 1.5},     // an undefined bin counts for nothing
        {{-1, 0, 0}, NAN},      // no positive total
        {{0, 0, 0}, NAN},
        {{}, NAN},
    };
    for (const Case& c : cases) {
        const double m = MedianOfDistribution({0, 1, 2}, c.value, 1);
        if (std::isnan(c.median)) EXPECT_TRUE(std::isnan(m)) << m;
        else EXPECT_NEAR(m, c.median, 1e-12);
    }
}
