// Cells sorted into bands of node rows for the threads of the grid means and
// the resampling: whatever the number of bands, every row's band lists each
// cell that reaches the row, in the cells' order, so that a node takes the
// same cells in the same order as on one thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/cell_bands.h"

namespace {

// A lattice of FORCs from HR = 0 down to -400 in steps of 10, each up to
// H = 200, with a few undefined and degenerate cells among them.
std::vector<DensityCell> Lattice() {
    std::vector<DensityCell> cells;
    for (int k = 0; k > -40; --k)
        for (int i = k; i < 20; ++i) {
            float v = static_cast<float>((i * 7 + k * 13) % 11 - 4);
            if ((i - k) % 17 == 3) v = NAN;
            cells.push_back({10.0f * i, 10.0f * (i + 1), 10.0f * (k - 1), 10.0f * k, v});
        }
    cells.push_back({50, 50, -20, -10, 1});  // no area
    return cells;
}

// The cells that reach node row j: their Hb extent within half a step of it.
std::vector<uint32_t> Reaching(const std::vector<DensityCell>& cells, const RegularGrid& g, long j) {
    std::vector<uint32_t> out;
    for (uint32_t k = 0; k < cells.size(); ++k) {
        const DensityCell& c = cells[k];
        if (!CoversArea(c) || std::isnan(c.Dens)) continue;
        const double lo = ((double(c.H1) + c.HRg) / 2 - g.Hb0) / g.Step, hi = ((double(c.H2) + c.HRf) / 2 - g.Hb0) / g.Step;
        if (hi >= j - 0.5 && lo <= j + 0.5) out.push_back(k);
    }
    return out;
}

}  // namespace

TEST(CellBands, EveryRowSeesItsCellsInOrderWhateverTheBands) {
    const std::vector<DensityCell> cells = Lattice();
    RegularGrid g;
    ASSERT_EQ(ResampleOnGrid(cells, 10, g), "");
    ASSERT_GT(g.NHb, 20u);
    // Bands and threads (0: one a band); a thread takes every threads-th band.
    const std::pair<unsigned, unsigned> cases[] = {{1, 0}, {2, 0}, {3, 0}, {7, 0}, {1000, 0}, {7, 3}, {12, 4}, {5, 9}};
    for (const auto& [parts, threads] : cases) {
        SCOPED_TRACE(std::to_string(parts) + " bands, " + std::to_string(threads) + " threads");
        const CellBands b = BandsOfRows(cells, g, parts, threads);
        ASSERT_EQ(b.Bands(), std::min(parts, g.NHb));
        EXPECT_EQ(b.Threads, threads == 0 ? b.Bands() : std::min(threads, b.Bands()));
        EXPECT_EQ(b.Lists.size(), b.Threads);
        EXPECT_EQ(b.From.front(), 0);
        EXPECT_EQ(b.From.back(), long(g.NHb));
        for (unsigned band = 0; band < b.Bands(); ++band) {
            std::vector<uint32_t> listed;
            for (const auto& run : b.Lists) listed.insert(listed.end(), run[band].begin(), run[band].end());
            EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end()));
            for (long j = b.From[band]; j < b.From[band + 1]; ++j)
                for (uint32_t k : Reaching(cells, g, j))
                    EXPECT_TRUE(std::binary_search(listed.begin(), listed.end(), k)) << "row " << j << " cell " << k;
        }
    }
}
