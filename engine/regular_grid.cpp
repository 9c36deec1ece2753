// Resampling the plaquette density on a regular grid.
#include "engine/regular_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/number_text.h"
#include "engine/cell_bands.h"
#include "engine/work_threads.h"

namespace {

// Cells a thread takes at least: fewer are not worth its start.
constexpr std::size_t CellsPerRun = 1 << 15;

// The value of cell c on the nodes of rows [jFrom, jTo) whose point lies in it.
void PlaceCell(const DensityCell& c, long jFrom, long jTo, RegularGrid& grid) {
    const double step = grid.Step;
    const double lastI = double(grid.NHc) - 1, lastJ = double(grid.NHb) - 1;
    const double b0 = ((double(c.H1) + c.HRg) / 2 - grid.Hb0) / step;
    const double b1 = ((double(c.H2) + c.HRf) / 2 - grid.Hb0) / step;
    // Clamped as doubles first: no conversion can overflow.
    const long j0 = std::max(jFrom, static_cast<long>(std::clamp(std::ceil(b0), 0.0, lastJ + 1)));
    const long j1 = std::min(jTo - 1, static_cast<long>(std::clamp(std::floor(b1), -1.0, lastJ)));
    if (j0 > j1) return;
    const double a0 = ((double(c.H1) - c.HRf) / 2 - grid.Hc0) / step;
    const double a1 = ((double(c.H2) - c.HRg) / 2 - grid.Hc0) / step;
    const long i0 = static_cast<long>(std::clamp(std::ceil(a0), 0.0, lastI + 1));
    const long i1 = static_cast<long>(std::clamp(std::floor(a1), -1.0, lastI));
    for (long j = j0; j <= j1; ++j) {
        const double hb = grid.Hb(static_cast<uint32_t>(j));
        for (long i = i0; i <= i1; ++i) {
            const double hc = grid.Hc(static_cast<uint32_t>(i));
            const double H = hb + hc, HR = hb - hc;
            if (H >= c.H1 && H < c.H2 && HR >= c.HRg && HR < c.HRf)
                grid.Dens[static_cast<std::size_t>(j) * grid.NHc + i] = c.Dens;
        }
    }
}

}  // namespace

std::string ResampleOnGrid(const std::vector<DensityCell>& cells, double step, RegularGrid& grid) {
    grid = RegularGrid{};
    if (!(step > 0) || !std::isfinite(step)) return "Grid step " + ShortNumber(step) + " is not a positive number";
    grid.Step = step;

    // The first cell with an area and the cells' extent, in runs of cells on
    // every core whose results are taken in the runs' order: those of one pass.
    struct Extent {
        const DensityCell* first = nullptr;
        double hcLo = INFINITY, hcHi = -INFINITY, hbLo = INFINITY, hbHi = -INFINITY;
    };
    const std::size_t n = cells.size();
    const unsigned runs = PartsFor(n, CellsPerRun);
    std::vector<Extent> extents(runs);
    RunParts(runs, [&](unsigned r) {
        Extent& e = extents[r];
        for (std::size_t k = n * r / runs; k < n * (r + 1) / runs; ++k) {
            const DensityCell& c = cells[k];
            if (!CoversArea(c)) continue;
            if (!e.first) e.first = &c;
            e.hcLo = std::min(e.hcLo, (double(c.H1) - c.HRf) / 2);
            e.hcHi = std::max(e.hcHi, (double(c.H2) - c.HRg) / 2);
            e.hbLo = std::min(e.hbLo, (double(c.H1) + c.HRg) / 2);
            e.hbHi = std::max(e.hbHi, (double(c.H2) + c.HRf) / 2);
        }
    });
    const DensityCell* first = nullptr;
    double hcLo = INFINITY, hcHi = -INFINITY, hbLo = INFINITY, hbHi = -INFINITY;
    for (const Extent& e : extents) {
        if (!first) first = e.first;
        hcLo = std::min(hcLo, e.hcLo);
        hcHi = std::max(hcHi, e.hcHi);
        hbLo = std::min(hbLo, e.hbLo);
        hbHi = std::max(hbHi, e.hbHi);
    }
    if (!first) return "";

    const double hcRef = (double(first->H1) - first->HRf) / 2 + step / 2;
    const double hbRef = (double(first->H1) + first->HRf) / 2;
    // The lowest nodes at or above the lowest corner, and the counts up to the highest.
    const double iLo = std::ceil((hcLo - hcRef) / step), jLo = std::ceil((hbLo - hbRef) / step);
    const double ni = std::floor((hcHi - hcRef) / step) - iLo + 1;
    const double nj = std::floor((hbHi - hbRef) / step) - jLo + 1;
    if (!(ni >= 1) || !(nj >= 1)) return "";
    if (ni * nj > double(MaxGridNodes))
        return "A grid at step " + ShortNumber(step) + " would have " + ShortNumber(ni) + " x " + ShortNumber(nj) +
               " nodes, more than " + std::to_string(MaxGridNodes);
    grid.Hc0 = hcRef + iLo * step;
    grid.Hb0 = hbRef + jLo * step;
    grid.NHc = static_cast<uint32_t>(ni);
    grid.NHb = static_cast<uint32_t>(nj);
    grid.Dens = TouchedVector<float>(static_cast<std::size_t>(grid.NHc) * grid.NHb, std::numeric_limits<float>::quiet_NaN());

    // Each cell visits the nodes inside its bounding box in (Hc, Hb): about
    // one or two for cells of the grid's size, so this is linear in cells
    // plus nodes. Bands of node rows on every core: a node takes the last of
    // its cells in their order, however the rows are split.
    RunBands(BandsOfRows(cells, grid), [&](long from, long to, uint32_t k) { PlaceCell(cells[k], from, to, grid); });
    return "";
}
