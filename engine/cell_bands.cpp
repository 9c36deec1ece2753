// Cells sorted into bands of node rows.
#include "engine/cell_bands.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells per thread below which a thread costs more than its share.
constexpr std::size_t CellsPerBand = 4096;
// Bands a thread takes where there is more than one.
constexpr unsigned BandsPerThread = 4;

}  // namespace

CellBands BandsOfRows(const std::vector<DensityCell>& cells, const RegularGrid& grid) {
    const unsigned threads = PartsFor(cells.size(), CellsPerBand, grid.NHb);
    return BandsOfRows(cells, grid, threads > 1 ? threads * BandsPerThread : 1, threads);
}

CellBands BandsOfRows(const std::vector<DensityCell>& cells, const RegularGrid& grid, unsigned parts,
                      unsigned threads) {
    CellBands b;
    const long rows = grid.NHb;
    parts = static_cast<unsigned>(std::clamp<long>(parts, 1, std::max(1L, rows)));
    b.Threads = threads == 0 ? parts : std::min(threads, parts);
    for (unsigned p = 0; p <= parts; ++p) b.From.push_back(rows * p / parts);
    b.Lists.assign(b.Threads, std::vector<std::vector<uint32_t>>(parts));
    const double step = grid.Step;
    const std::size_t n = cells.size();
    const unsigned runs = b.Threads;
    RunParts(runs, [&](unsigned r) {
        std::vector<std::vector<uint32_t>>& lists = b.Lists[r];
        for (std::size_t k = n * r / runs; k < n * (r + 1) / runs; ++k) {
            const DensityCell& c = cells[k];
            if (!CoversArea(c) || std::isnan(c.Dens)) continue;
            // Hb of the corners (H1, HRg) and (H2, HRf) bound the cell's, in rows.
            const double lo = ((double(c.H1) + c.HRg) / 2 - grid.Hb0) / step - 1;
            const double hi = ((double(c.H2) + c.HRf) / 2 - grid.Hb0) / step + 1;
            // The first band that ends above lo, then each that begins at or below hi.
            unsigned p = static_cast<unsigned>(
                std::upper_bound(b.From.begin() + 1, b.From.begin() + parts, lo,
                                 [](double v, long from) { return v < double(from); }) -
                (b.From.begin() + 1));
            for (; p < parts && double(b.From[p]) <= hi; ++p) lists[p].push_back(static_cast<uint32_t>(k));
        }
    });
    return b;
}
