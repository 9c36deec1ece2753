// The pieces of the automatic choice that need no data: the signal region
// grown from its seeds, and the region scores with their paired excess and
// plateau.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/smoothing_plateau.h"
#include "engine/smoothing_region.h"

namespace {

// Cells on a lattice of step 1, nx by ny, seeds given by index.
struct Lattice {
    std::vector<double> H, R;
    std::vector<uint8_t> seed;
    Lattice(int nx, int ny, const std::vector<int>& seeds) {
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) H.push_back(x), R.push_back(-y), seed.push_back(0);
        for (int s : seeds) seed[s] = 1;
    }
};

TEST(SignalRegion, SeedsGrowByTheirReachInBothFields) {
    struct Case {
        const char* name;
        int nx, ny;
        std::vector<int> seeds;
        double reach, h;
        size_t inside;  // cells of the grown region
    };
    const Case cases[] = {
        {"one seed in the middle, reach 3", 21, 21, {10 * 21 + 10}, 3, 1, 49},
        {"one seed in a corner", 21, 21, {0}, 3, 1, 16},
        {"two seeds whose squares overlap", 21, 21, {10 * 21 + 8, 10 * 21 + 12}, 3, 1, 77},
        {"reach below a step", 21, 21, {5}, 0.5, 1, 1},
        {"no seed", 21, 21, {}, 3, 1, 0},
        {"a step of zero: nothing", 5, 5, {12}, 3, 0, 0},
        {"a step far below the spacing: the raster coarsens", 21, 21, {10 * 21 + 10}, 3, 1e-6, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Lattice l(c.nx, c.ny, c.seeds);
        const std::vector<uint8_t> in = GrowRegion(l.H, l.R, l.seed, c.reach, c.h);
        ASSERT_EQ(in.size(), l.H.size());
        size_t n = 0;
        for (size_t i = 0; i < in.size(); ++i) {
            n += in[i];
            // Every seed is inside, and nothing lies beyond the reach of all seeds.
            if (l.seed[i] && c.h > 0) {
                EXPECT_TRUE(in[i]);
            }
            if (!in[i]) continue;
            bool near = false;
            for (int s : c.seeds)
                near = near || (std::fabs(l.H[i] - l.H[s]) <= c.reach && std::fabs(l.R[i] - l.R[s]) <= c.reach);
            EXPECT_TRUE(near) << "cell " << i;
        }
        EXPECT_EQ(n, c.inside);
    }
    EXPECT_TRUE(GrowRegion({}, {}, {}, 3, 1).empty());
}

// Residuals of four factors at cells whose squares differ by known amounts.
std::vector<std::vector<double>> Residuals(const std::vector<std::vector<double>>& squares) {
    std::vector<std::vector<double>> r;
    for (const auto& s : squares) {
        r.emplace_back();
        for (double v : s) r.back().push_back(std::isnan(v) ? NAN : std::sqrt(v));
    }
    return r;
}

TEST(RegionScores, PairedExcessAndThePlateau) {
    const std::vector<int> sf = {2, 3, 4, 5};
    struct Case {
        const char* name;
        std::vector<std::vector<double>> squares;  // per factor, per cell
        int lowest, plateau;
    };
    // Cell noise (the first numbers, the same for every factor) hides small
    // differences in the scores but not in the paired differences.
    const Case cases[] = {
        {"falling to the end: the last factor",
         {{10, 20, 30, 40}, {9, 19, 29, 39}, {8, 18, 28, 38}, {7, 17, 27, 37}}, 5, 5},
        {"a flat bottom the pairs cannot split: its smallest factor",
         {{10, 20, 30, 40}, {8, 18.1, 28, 37.9}, {8, 18, 28.05, 37.9}, {9, 19, 29, 39}}, 4, 3},
        {"a clear minimum: that factor",
         {{10, 20, 30, 40}, {8, 18, 28, 38}, {9, 19, 29, 39}, {9.5, 19.5, 29.5, 39.5}}, 3, 3},
        {"an unscored factor is passed over",
         {{NAN, NAN, NAN, NAN}, {8, 18, 28, 38}, {7, 17, 27, 37}, {9, 19, 29, 39}}, 4, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RegionScores r = ScoreRegion(sf, Residuals(c.squares), nullptr);
        EXPECT_EQ(r.Lowest, c.lowest);
        EXPECT_EQ(r.Plateau, c.plateau);
        for (size_t k = 0; k < sf.size(); ++k) {
            if (!std::isfinite(r.Score[k])) continue;
            if (sf[k] == r.Lowest) {
                EXPECT_EQ(r.Excess[k], 0);
                continue;
            }
            // The paired mean is the difference of the scores over cells in common.
            EXPECT_NEAR(r.Excess[k], r.Score[k] - r.Score[r.Lowest - 2], 1e-12);
        }
    }
    // Only the cells of the region count.
    const std::vector<uint8_t> in = {1, 1, 0, 0};
    const RegionScores half =
        ScoreRegion(sf, Residuals({{1, 1, 0, 0}, {4, 4, 0, 0}, {9, 9, 0, 0}, {16, 16, 9, 9}}), in.data());
    EXPECT_EQ(half.Cells, (std::vector<size_t>{2, 2, 2, 2}));
    EXPECT_EQ(half.Lowest, 2);
    EXPECT_EQ(half.Plateau, 2);
    // Nothing scored: no choice.
    const RegionScores none = ScoreRegion(sf, Residuals({{NAN}, {NAN}, {NAN}, {NAN}}), nullptr);
    EXPECT_EQ(none.Lowest, 0);
    EXPECT_EQ(none.Plateau, 0);
}

TEST(RegionScores, TheSearchStopsOnceTheScoresOnlyRose) {
    struct Case {
        std::vector<double> score, error;
        bool stop;
    };
    const Case cases[] = {
        {{5, 4, 3, 2, 1}, {0.1, 0.1, 0.1, 0.1, 0.1}, false},
        {{3, 1, 2, 3, 4}, {0.1, 0.1, 0.1, 0.1, 0.1}, true},
        {{3, 1, 2, 3}, {0.1, 0.1, 0.1, 0.1}, false},   // two rises only
        {{3, 1, 1.05, 1.05, 1.05}, {0.1, 0.1, 0.1, 0.1, 0.1}, false},  // within the lowest's error
        {{3, 1, 2, 0.5, 2, 3}, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, false},  // a new lowest starts again
    };
    for (const Case& c : cases) {
        RegionScores r;
        r.Score = c.score;
        r.ScoreError = c.error;
        EXPECT_EQ(ScoresOnlyRise(r), c.stop) << ::testing::PrintToString(c.score);
    }
}

}  // namespace
