// Coercivity distribution, profiles through the peak, median and integral.
#include "engine/profiles.h"

#include "engine/window_stats.h"
#include "engine/work_threads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A cell of the (H, HR) plane seen along Hc: the length of its cut at
// Hc = t (a line H - HR = 2t, measured along Hb) rises linearly from its
// lowest Hc to a plateau and falls to zero at its highest. Below(t) is the
// cell's area in the (Hc, Hb) plane left of t, in closed form, so that a
// cell is cut exactly at the bin edges.
struct CellAlongHc {
    double p, q, r, u;  // Hc where the cut starts rising, reaches the plateau, leaves it, ends
    double top;         // length of the cut on the plateau
    double area;        // the whole area, (H2 - H1)(HRf - HRg) / 2

    explicit CellAlongHc(const DensityCell& c) {
        const double H1 = c.H1, H2 = c.H2, HRg = c.HRg, HRf = c.HRf;
        p = (H1 - HRf) / 2;
        u = (H2 - HRg) / 2;
        q = std::min(H1 - HRg, H2 - HRf) / 2;
        r = std::max(H1 - HRg, H2 - HRf) / 2;
        top = std::min(H2 - H1, HRf - HRg);
        area = (H2 - H1) * (HRf - HRg) / 2;
    }
    double Below(double t) const {
        if (t <= p) return 0;
        if (t >= u) return area;
        if (t < q) return top * (t - p) * (t - p) / (2 * (q - p));
        if (t <= r) return top * (q - p) / 2 + top * (t - q);
        return area - top * (u - t) * (u - t) / (2 * (u - r));
    }
};

// Peak node and the profiles through it; the Hc and Hb node lists.
void PeakAndProfiles(const RegularGrid& g, DensityProfiles& p) {
    p.Hc.resize(g.NHc);
    p.Hb.resize(g.NHb);
    for (uint32_t i = 0; i < g.NHc; ++i) p.Hc[i] = g.Hc(i);
    for (uint32_t j = 0; j < g.NHb; ++j) p.Hb[j] = g.Hb(j);
    uint32_t pi = 0, pj = 0;
    bool found = false;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            const float v = g.At(i, j);
            if (std::isnan(v)) continue;
            if (!found || v > p.PeakDens) {
                p.PeakDens = v;
                pi = i;
                pj = j;
                found = true;
            }
        }
    // A map with no positive node (all zero, or all below zero) has no peak.
    if (!found || !(p.PeakDens > 0)) {
        p.PeakDens = NAN;
        p.AlongHc.assign(g.NHc, NAN);
        p.AlongHb.assign(g.NHb, NAN);
        return;
    }
    p.PeakHc = g.Hc(pi);
    p.PeakHb = g.Hb(pj);
    p.AlongHc.resize(g.NHc);
    p.AlongHb.resize(g.NHb);
    for (uint32_t i = 0; i < g.NHc; ++i) p.AlongHc[i] = g.At(i, pj);
    for (uint32_t j = 0; j < g.NHb; ++j) p.AlongHb[j] = g.At(pi, j);
}

}  // namespace

double MedianOfDistribution(const std::vector<double>& hc, const std::vector<double>& value, double step) {
    return QuantileOfDistribution(hc, value, step, 0.5);
}

namespace {

// Cells a thread takes at least: fewer are not worth its start.
constexpr std::size_t CellsPerPart = 1 << 14;

// Whether the cell's centre lies in the window (every cell without one).
bool Inside(const DensityCell& c, const FieldWindow* w) {
    if (!w) return true;
    const double hc = (double(c.H1) + c.H2 - c.HRg - c.HRf) / 4, hb = (double(c.H1) + c.H2 + c.HRg + c.HRf) / 4;
    return hc >= w->HcMin && hc <= w->HcMax && hb >= w->HbMin && hb <= w->HbMax;
}

// A cell's share of one bin of the distribution.
struct BinShare {
    uint32_t bin;
    double value;
};

// The shares of cells [from, to) in the distribution's bins, in the cells'
// order and for each cell in the bins' order.
void SharesOfCells(const std::vector<DensityCell>& cells, const RegularGrid& grid, const FieldWindow* inside,
                   std::size_t from, std::size_t to, std::vector<BinShare>& shares) {
    const double s = grid.Step;
    const double last = double(grid.NHc) - 1;
    for (std::size_t k = from; k < to; ++k) {
        const DensityCell& c = cells[k];
        if (std::isnan(c.Dens) || !CoversArea(c) || !Inside(c, inside)) continue;
        const CellAlongHc cut(c);
        const double lo = cut.p, hi = cut.u;
        // Bins by the nearest node; a cell beyond the grid (a grid made
        // from other cells) falls into an end bin.
        const long i0 = static_cast<long>(std::clamp(std::floor((lo - grid.Hc0) / s + 0.5), 0.0, last));
        const long i1 = static_cast<long>(std::clamp(std::floor((hi - grid.Hc0) / s + 0.5), 0.0, last));
        for (long i = i0; i <= i1; ++i) {
            // The end bins also take what lies beyond them, so that the
            // distribution holds all of the density.
            const double centre = grid.Hc(static_cast<uint32_t>(i));
            const double below = i == 0 ? -INFINITY : centre - s / 2;
            const double above = i + 1 == long(grid.NHc) ? INFINITY : centre + s / 2;
            shares.push_back({static_cast<uint32_t>(i), c.Dens * (cut.Below(above) - cut.Below(below)) / s});
        }
    }
}

}  // namespace

namespace {

DensityProfiles ProfilesOfCellsIn(const std::vector<DensityCell>& cells, const RegularGrid& grid,
                                  const FieldWindow* inside) {
    DensityProfiles p;
    PeakAndProfiles(grid, p);
    p.Coercivity.assign(grid.NHc, 0.0);
    double integral = 0;
    bool any = false;
    const double s = grid.Step;
    const bool binned = grid.NHc > 0 && s > 0 && std::isfinite(s) && std::isfinite(grid.Hc0);
    // The cells' shares worked out in runs on every core and added up in
    // the cells' order, as one pass would; the last part adds up the
    // integral in that order too.
    const unsigned runs = binned ? PartsFor(cells.size(), CellsPerPart) : 0;
    std::vector<std::vector<BinShare>> shares(runs);
    const std::size_t n = cells.size();
    const auto share = [&](unsigned t) {
        shares[t].reserve(2 * (n * (t + 1) / runs - n * t / runs));
        SharesOfCells(cells, grid, inside, n * t / runs, n * (t + 1) / runs, shares[t]);
    };
    const auto sum = [&] {
        for (const DensityCell& c : cells) {
            if (std::isnan(c.Dens) || !Inside(c, inside)) continue;
            // Signed area: a cell whose edges came the wrong way still adds its
            // own difference of moments, as in the per-cell export.
            integral += double(c.Dens) * (double(c.H2) - c.H1) * (double(c.HRf) - c.HRg);
            any = true;
        }
    };
    if (runs > 1) {
        RunParts(runs + 1, [&](unsigned t) { t < runs ? share(t) : sum(); });
    } else {
        if (runs == 1) share(0);
        sum();
    }
    for (const std::vector<BinShare>& run : shares)
        for (const BinShare& b : run) p.Coercivity[b.bin] += b.value;
    if (any) p.Integral = integral;
    p.MedianHc = MedianOfDistribution(p.Hc, p.Coercivity, s);
    return p;
}

}  // namespace

DensityProfiles ProfilesOfCells(const std::vector<DensityCell>& cells, const RegularGrid& grid) {
    return ProfilesOfCellsIn(cells, grid, nullptr);
}

DensityProfiles ProfilesOfCells(const std::vector<DensityCell>& cells, const RegularGrid& grid,
                                const FieldWindow& inside) {
    return ProfilesOfCellsIn(cells, grid, &inside);
}

DensityProfiles ProfilesOfGrid(const RegularGrid& grid) {
    DensityProfiles p;
    PeakAndProfiles(grid, p);
    p.Coercivity.assign(grid.NHc, 0.0);
    double integral = 0;
    bool any = false;
    for (uint32_t j = 0; j < grid.NHb; ++j)
        for (uint32_t i = 0; i < grid.NHc; ++i) {
            const float v = grid.At(i, j);
            if (std::isnan(v)) continue;
            p.Coercivity[i] += v * grid.Step;
            integral += 2.0 * v * grid.Step * grid.Step;
            any = true;
        }
    if (any) p.Integral = integral;
    p.MedianHc = MedianOfDistribution(p.Hc, p.Coercivity, grid.Step);
    return p;
}
