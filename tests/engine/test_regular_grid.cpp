// The density resampled on a regular (Hc, Hb) grid, and the plaquette
// vertices read as cells.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "engine/regular_grid.h"

namespace {

// The cell of one hysteron switching up at 300 and down at -300 when the
// fields are measured in steps of 100: H 200 .. 300, HR -400 .. -300,
// centred at Hc = 300, Hb = -50; density 2 ms / (dH dHR) for ms = 1.
const DensityCell Hysteron{200, 300, -400, -300, 2e-4f};

struct Node {
    double hc, hb;
    float dens;  // NaN: undefined
};

std::vector<Node> Nodes(const RegularGrid& g) {
    std::vector<Node> out;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) out.push_back({g.Hc(i), g.Hb(j), g.At(i, j)});
    return out;
}

void ExpectNodes(const RegularGrid& g, const std::vector<Node>& want) {
    const std::vector<Node> got = Nodes(g);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_DOUBLE_EQ(got[k].hc, want[k].hc) << "node " << k;
        EXPECT_DOUBLE_EQ(got[k].hb, want[k].hb) << "node " << k;
        if (std::isnan(want[k].dens)) EXPECT_TRUE(std::isnan(got[k].dens)) << "node " << k;
        else EXPECT_EQ(got[k].dens, want[k].dens) << "node " << k;
    }
}

}  // namespace

TEST(DensityCells, SixVerticesPerPlaquetteIncompleteGroupIgnored) {
    // Two plaquettes in the layout CalcPlaquettes writes, and a stray vertex.
    const float HI[] = {0, 0, 1, 0, 1, 1, 1, 1, 3, 1, 3, 3, 9};
    const float HR[] = {0, -1, -1, 0, 0, -1, 0, -1, -1, 0, 0, -1, 9};
    const float D[] = {5, 5, 5, 5, 5, 5, -2, -2, -2, -2, -2, -2, 9};
    const std::vector<DensityCell> cells = CellsFromPlaquettes(HI, HR, D, 13);
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[1].H1, 1);
    EXPECT_EQ(cells[1].H2, 3);
    EXPECT_EQ(cells[1].HRg, -1);
    EXPECT_EQ(cells[1].HRf, 0);
    EXPECT_EQ(cells[1].Dens, -2);
    EXPECT_TRUE(CellsFromPlaquettes(nullptr, HR, D, 12).empty());
}

TEST(DensityCells, FieldStepIsTheMedianCellHeight) {
    const std::vector<DensityCell> cells = {
        {0, 1, -10, 0, 1}, {1, 2, -10, 0, 1}, {0, 1, -20, -10, 1}, {0, 1, -25, -20, 1},
        {5, 4, -30, -25, 1},  // edges the wrong way: covers no area, not counted
    };
    EXPECT_DOUBLE_EQ(FieldStepOfCells(cells), 10);
    EXPECT_EQ(FieldStepOfCells({}), 0);
}

TEST(RegularGrid, NodesOfOneCellAtTwoSteps) {
    const float nan = NAN;
    struct Case {
        double step;
        std::vector<Node> nodes;
    };
    const Case cases[] = {
        // At the field step the only node is the cell's centre.
        {100, {{300, -50, 2e-4f}}},
        // At half of it: the diamond's corners are at Hc 250 .. 350 and Hb
        // -100 .. 0; of the six nodes, the two inside it take its value.
        {50,
         {{275, -100, nan}, {325, -100, nan}, {275, -50, 2e-4f}, {325, -50, 2e-4f}, {275, 0, nan}, {325, 0, nan}}},
    };
    for (const Case& c : cases) {
        RegularGrid g;
        ASSERT_EQ(ResampleOnGrid({Hysteron}, c.step, g), "");
        EXPECT_EQ(g.Step, c.step);
        ExpectNodes(g, c.nodes);
    }
}

TEST(RegularGrid, NodesFallInTheCellAtTheirPlaceInAMeasuredLattice) {
    // Three FORCs measured in steps of 10 from HR = 20, 10, 0 up to H = 40,
    // with the fields' noise of a real file. Every cell has its own value.
    std::vector<DensityCell> cells;
    float v = 1;
    for (int f = 0; f < 2; ++f) {
        const float HRf = 20.0f - 10 * f, HRg = HRf - 10;
        for (float h = HRf; h < 40; h += 10) cells.push_back({h + 0.01f, h + 10 - 0.02f, HRg, HRf, v++});
    }
    RegularGrid g;
    ASSERT_EQ(ResampleOnGrid(cells, 10, g), "");
    int defined = 0;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            if (std::isnan(g.At(i, j))) continue;
            ++defined;
            const double H = g.Hb(j) + g.Hc(i), HR = g.Hb(j) - g.Hc(i);
            int holders = 0;
            for (const DensityCell& c : cells)
                if (H >= c.H1 && H < c.H2 && HR >= c.HRg && HR < c.HRf) {
                    ++holders;
                    EXPECT_EQ(g.At(i, j), c.Dens) << "node at H " << H << ", HR " << HR;
                }
            EXPECT_EQ(holders, 1);
            // A node at a cell's centre, not near its edges, where the noise would decide.
            EXPECT_NEAR(std::fmod(H + 1000, 10.0), 5, 0.1);
            EXPECT_NEAR(std::fmod(HR + 1000, 10.0), 5, 0.1);
        }
    EXPECT_GT(defined, 0);
}

TEST(RegularGrid, CellsWithoutAreaAheadOfTheOthersChangeNothing) {
    // Enough cells to be split among the cores, the first 150000 of them
    // without area (spread over the plane): the grid is placed by the first
    // cell with an area, in a later run, and spans only the cells with one.
    std::vector<DensityCell> lattice;
    for (int f = 0; f < 40; ++f)
        for (int i = 0; i < 40; ++i) lattice.push_back({10.0f * i, 10.0f * (i + 1), -10.0f * (f + 1), -10.0f * f, 1.0f + i});
    std::vector<DensityCell> cells;
    for (int k = 0; k < 150000; ++k) {
        const float h = float(k % 997) * 3 - 1500;
        cells.push_back({h, h, -h, 1 - h, 5});
    }
    cells.insert(cells.end(), lattice.begin(), lattice.end());
    RegularGrid alone, after;
    ASSERT_EQ(ResampleOnGrid(lattice, 10, alone), "");
    ASSERT_EQ(ResampleOnGrid(cells, 10, after), "");
    EXPECT_EQ(after.Hc0, alone.Hc0);
    EXPECT_EQ(after.Hb0, alone.Hb0);
    ASSERT_EQ(after.NHc, alone.NHc);
    ASSERT_EQ(after.NHb, alone.NHb);
    ExpectNodes(after, Nodes(alone));
}

TEST(RegularGrid, UndefinedCellsAndNoCells) {
    DensityCell undefined = Hysteron;
    undefined.Dens = NAN;
    RegularGrid g;
    ASSERT_EQ(ResampleOnGrid({undefined}, 100, g), "");
    ASSERT_EQ(g.NHc * g.NHb, 1u);
    EXPECT_TRUE(std::isnan(g.At(0, 0)));

    ASSERT_EQ(ResampleOnGrid({}, 100, g), "");
    EXPECT_EQ(g.NHc, 0u);
    EXPECT_TRUE(g.Dens.empty());
}

TEST(RegularGrid, RefusedSteps) {
    struct Case {
        double step;
        std::string error;
    };
    const Case cases[] = {
        {0, "Grid step 0 is not a positive number"},
        {-5, "Grid step -5 is not a positive number"},
        {NAN, "Grid step nan is not a positive number"},
        {INFINITY, "Grid step inf is not a positive number"},
        // A step far below the measurement's would take all memory.
        {1e-3, "A grid at step 0.001 would have 100000 x 100001 nodes, more than 50000000"},
    };
    for (const Case& c : cases) {
        RegularGrid g;
        EXPECT_EQ(ResampleOnGrid({Hysteron}, c.step, g), c.error);
        EXPECT_TRUE(g.Dens.empty());
    }
}
