// The density on the grid as the mean over each node's square: every cell
// of a measured lattice counts, not only the checkerboard of cells at the
// nodes, so the nodes' sum is the cells' integral.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "engine/grid_means.h"

namespace {

// FORCs from HR = 0 down to -70 in steps of 10, each measured up to H = 80:
// the cells of each pair of curves (H, H + 10) x (HR - 10, HR). Values vary from cell to cell (signs mixed,
// as in a noisy exact density), zero on the outer two rings of cells so
// that no density lies at the edge of the measured region.
struct Lattice {
    std::vector<DensityCell> cells;
    std::map<std::pair<int, int>, float> value;  // by (H / 10, HR / 10)
};

Lattice MakeLattice() {
    Lattice l;
    const int lowest = -8, top = 8;  // HR / 10 of the lowest curve, H / 10 of the highest point
    for (int k = 0; k > lowest; --k)
        for (int i = k; i < top; ++i) {
            // Cell (i, k): H from 10 i to 10 (i + 1), HR from 10 (k - 1) to 10 k.
            const bool inner = i - k >= 2 && k <= -2 && k - 1 >= lowest + 2 && i + 1 <= top - 2;
            const float v = inner ? static_cast<float>(((i * 7 + k * 13) % 11) - 4) * 1e-6f : 0.0f;
            l.cells.push_back({10.0f * i, 10.0f * (i + 1), 10.0f * (k - 1), 10.0f * k, v});
            l.value[{i, k}] = v;
        }
    return l;
}

}  // namespace

TEST(GridMeans, EveryCellCountsAndTheSumIsTheIntegral) {
    const Lattice l = MakeLattice();
    RegularGrid g;
    ASSERT_EQ(AverageOnGrid(l.cells, 10, g), "");
    double integral = 0;
    for (const DensityCell& c : l.cells) integral += double(c.Dens) * (c.H2 - c.H1) * (c.HRf - c.HRg);
    double sum = 0;
    int checked = 0;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            const float v = g.At(i, j);
            if (std::isnan(v)) continue;
            sum += v;
            // The node stands at the centre of cell (ci, ck); its square holds
            // that cell's diamond (half of the square) and a quarter of each
            // of the four cells beside it along H and HR.
            const double H = g.Hb(j) + g.Hc(i), HR = g.Hb(j) - g.Hc(i);
            const int ci = static_cast<int>(std::floor(H / 10)), ck = static_cast<int>(std::floor(HR / 10)) + 1;
            auto at = [&](int a, int b) {
                const auto it = l.value.find({a, b});
                return it == l.value.end() ? NAN : double(it->second);
            };
            const double around = at(ci - 1, ck) + at(ci + 1, ck) + at(ci, ck - 1) + at(ci, ck + 1);
            if (std::isnan(around)) continue;
            EXPECT_NEAR(v, at(ci, ck) / 2 + around / 8, 1e-3 * 1e-6) << "node at H " << H << ", HR " << HR;
            ++checked;
        }
    EXPECT_GT(checked, 10);
    // A node stands for Step x Step in (Hc, Hb), twice that in (H, HR).
    ASSERT_NE(integral, 0);
    EXPECT_NEAR(2 * sum * g.Step * g.Step, integral, 1e-4 * std::fabs(integral));
}

// Cells of 100 x 100 over H 0 .. 500, HR -600 .. 0, all zero but the
// hysteron's at (H1, HRf); the first cell, which sets the nodes, has its
// centre at Hc 200, Hb -50.
std::vector<DensityCell> Block(float h1, float hrf) {
    std::vector<DensityCell> cells = {{100, 200, -300, -200, 0}};
    for (float hr = 0; hr > -600; hr -= 100)
        for (float h = 0; h < 500; h += 100)
            if (!(h == 100 && hr == -200)) cells.push_back({h, h + 100, hr - 100, hr, 0});
    for (DensityCell& c : cells)
        if (c.H1 == h1 && c.HRf == hrf) c.Dens = 2e-4f;  // 2 ms / (dH dHR), ms = 1
    return cells;
}

TEST(GridMeans, OneHysteronKeepsItsMomentOnEitherSquare) {
    // The hysteron's cell at a node, or beside it, its diamond across the
    // corners of four squares (the point value of a node would miss it
    // there and count it twice at a node); the nodes hold its 2 ms.
    struct Case {
        float h1, hrf;
        int nodes;   // nodes that hold some of it
        float most;  // the largest node
    } cases[] = {
        {200, -300, 1, 1e-4f},     // centre Hc 300, Hb -50: a node
        {200, -200, 4, 2.5e-5f},   // centre Hc 250, Hb 0: a corner
    };
    for (const Case& c : cases) {
        RegularGrid g;
        ASSERT_EQ(AverageOnGrid(Block(c.h1, c.hrf), 100, g), "");
        double sum = 0;
        int holding = 0;
        float most = 0;
        for (float v : g.Dens)
            if (v > 0) sum += v, ++holding, most = std::max(most, v);
        EXPECT_EQ(holding, c.nodes) << c.h1 << ", " << c.hrf;
        EXPECT_FLOAT_EQ(most, c.most);
        EXPECT_NEAR(2 * sum * 100 * 100, 2.0, 1e-6);
    }
}

TEST(GridMeans, SignificanceIsTheMeanOverTheMeanError) {
    const Lattice l = MakeLattice();
    std::vector<DensityCell> error = l.cells;
    for (std::size_t k = 0; k < error.size(); ++k) error[k].Dens = k % 5 == 0 ? 0.0f : 2e-6f;
    RegularGrid d, s;
    ASSERT_EQ(AverageOnGrid(l.cells, 10, d), "");
    ASSERT_EQ(SignificanceOnGrid(l.cells, error, 10, s), "");
    ASSERT_EQ(s.Dens.size(), d.Dens.size());
    int defined = 0;
    for (std::size_t k = 0; k < s.Dens.size(); ++k) {
        if (std::isnan(d.Dens[k])) {
            EXPECT_TRUE(std::isnan(s.Dens[k]));
            continue;
        }
        // Where an error is 0 it leaves the mean of the others, all 2e-6 (or
        // none at all, a NaN node).
        if (std::isnan(s.Dens[k])) continue;
        EXPECT_NEAR(s.Dens[k], d.Dens[k] / 2e-6, 1e-4) << k;
        ++defined;
    }
    EXPECT_GT(defined, 10);
}
