#pragma once
// The cells of a density sorted into bands of a grid's node rows (along Hb),
// so that each band's nodes can be worked on by one thread alone. Each band
// takes, in their order, the cells that may reach its rows; a node then
// takes its cells in the same order however the rows are split, and so the
// same sums and values. The sorting itself runs on every core, each thread
// on a run of the cells.
#include <cstdint>
#include <vector>

#include "engine/density_cells.h"
#include "engine/regular_grid.h"
#include "engine/work_threads.h"

struct CellBands {
    std::vector<long> From;  // band b holds rows [From[b], From[b + 1])
    // Lists[r][b]: the cells of run r (the runs in the cells' order) that may
    // reach band b, in their order.
    std::vector<std::vector<std::vector<uint32_t>>> Lists;
    unsigned Threads = 1;  // thread t works on bands t, t + Threads, ...
    unsigned Bands() const { return static_cast<unsigned>(From.size() - 1); }
};

// Bands of about equal rows, of the cells that cover an area and have a
// density (a cell goes to every band its Hb extent, a row more to each side,
// reaches): a thread per core where the cells are many enough to be worth
// it, each with a few bands spread over the rows, since the cells crowd
// where the measured area is widest.
CellBands BandsOfRows(const std::vector<DensityCell>& cells, const RegularGrid& grid);
// The same in `parts` bands (at most one per row) on `threads` threads (0:
// one a band).
CellBands BandsOfRows(const std::vector<DensityCell>& cells, const RegularGrid& grid, unsigned parts,
                      unsigned threads = 0);

// work(from, to, k) for every cell k of each band [from, to) of rows, in the
// cells' order; each band on one thread.
template <typename Work>
void RunBands(const CellBands& bands, Work&& work) {
    RunParts(bands.Threads, [&](unsigned t) {
        for (unsigned b = t; b < bands.Bands(); b += bands.Threads)
            for (const std::vector<std::vector<uint32_t>>& run : bands.Lists)
                for (const uint32_t k : run[b]) work(bands.From[b], bands.From[b + 1], k);
    });
}
