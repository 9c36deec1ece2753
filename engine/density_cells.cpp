// Plaquette vertices to cells.
#include "engine/density_cells.h"

#include <algorithm>
#include <cmath>

#include "engine/work_threads.h"

namespace {

// Cells a thread takes at least: fewer are not worth its start.
constexpr std::size_t CellsPerPart = 1 << 15;

}  // namespace

// A missing array gives an empty list. The division drops an incomplete last group: nv = 20 gives
// 3 cells.
std::vector<DensityCell> CellsFromPlaquettes(const float* HI, const float* HR, const float* Dens, uint32_t nv) {
    std::vector<DensityCell> cells;
    if (!HI || !HR || !Dens) return cells;
    const uint32_t n = nv / 6;
    cells = TouchedVector<DensityCell>(n);
    // Runs of cells on every core: each cell is its own vertices' alone.
    const unsigned parts = PartsFor(n, CellsPerPart);
    RunParts(parts, [&](unsigned p) {
        // The end of part p is the start of part p + 1, so the parts leave no gap and never share
        // a cell: 10 cells in 3 parts run 0-3, 3-6 and 6-10. The product is taken in 64 bits
        // because n * p may pass 32.
        for (uint32_t k = uint64_t(n) * p / parts; k < uint64_t(n) * (p + 1) / parts; ++k) {
            const CellCorners e = CornersOfCell(HI, HR, k);
            DensityCell& c = cells[k];
            c.H1 = e.H1;
            c.H2 = e.H2;
            c.HRf = e.HRf;
            c.HRg = e.HRg;
            c.Dens = DensityOfCell(Dens, k);
        }
    });
    return cells;
}

bool CoversArea(const DensityCell& c) {
    // Dens is not tested, so a cell of undefined density still covers area.
    return std::isfinite(c.H1) && std::isfinite(c.H2) && std::isfinite(c.HRg) && std::isfinite(c.HRf) &&
           c.H1 < c.H2 && c.HRg < c.HRf;
}

double FieldStepOfCells(const std::vector<DensityCell>& cells) {
    std::vector<float> heights;
    heights.reserve(cells.size());
    for (const DensityCell& c : cells)
        if (CoversArea(c)) heights.push_back(c.HRf - c.HRg);
    if (heights.empty()) return 0;
    // For an even count this is the upper of the two middle heights: index 2 of 4. CoversArea has
    // kept NaN out, which nth_element could not order.
    auto mid = heights.begin() + static_cast<std::ptrdiff_t>(heights.size() / 2);
    std::nth_element(heights.begin(), mid, heights.end());
    return *mid;
}

std::string IncompleteMapLine(const std::string& file, const DensityResults& cells) {
    return "The map of " + file + " is not complete, nothing of it is written: " + cells.WhyIncomplete;
}
