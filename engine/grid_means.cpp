// Node means of the density over the nodes' squares.
#include "engine/grid_means.h"

#include <algorithm>
#include <cmath>

#include "engine/cell_bands.h"
#include "engine/work_threads.h"

namespace {

// A convex polygon in the grid's node units (node (i, j) at x = i, y = j).
// A cell's four corners clipped by the four sides of a square gain at most
// one corner per side; the room beyond that takes the corners rounding may
// add to a sliver, and a corner past it is left out (an area of rounding
// size).
constexpr int MostCorners = 16;
struct Polygon {
    double X[MostCorners], Y[MostCorners];
    int N = 0;
    void Add(double x, double y) {
        if (N < MostCorners) X[N] = x, Y[N++] = y;
    }
};

// The part of p on one side of the line x = at (axis 0) or y = at (axis 1):
// above it with high, else below. (Made for each side: the clipping is most
// of the grid means' time.)
template <int axis, bool high>
Polygon Clip(const Polygon& p, double at) {
    Polygon out;
    for (int k = 0; k < p.N; ++k) {
        const int n = k + 1 == p.N ? 0 : k + 1;
        const double a = (axis == 0 ? p.X[k] : p.Y[k]) - at, b = (axis == 0 ? p.X[n] : p.Y[n]) - at;
        const bool inA = high ? a >= 0 : a <= 0, inB = high ? b >= 0 : b <= 0;
        if (inA) out.Add(p.X[k], p.Y[k]);
        if (inA != inB) {
            const double t = a / (a - b);
            out.Add(p.X[k] + t * (p.X[n] - p.X[k]), p.Y[k] + t * (p.Y[n] - p.Y[k]));
        }
    }
    return out;
}

double Area(const Polygon& p) {
    double twice = 0;
    for (int k = 0; k < p.N; ++k) {
        const int n = k + 1 == p.N ? 0 : k + 1;  // not k % N: a division a corner, most of the time here
        twice += p.X[k] * p.Y[n] - p.X[n] * p.Y[k];
    }
    return std::fabs(twice) / 2;
}

// The share of cell c in the node rows [jFrom, jTo): density x area into
// grid.Dens, area into area.
void GatherCell(const DensityCell& c, double step, long jFrom, long jTo, RegularGrid& grid, std::vector<float>& area) {
    const double lastI = double(grid.NHc) - 1, lastJ = double(grid.NHb) - 1;
    // Corners (H1, HRf), (H2, HRf), (H2, HRg), (H1, HRg) in node units.
    const double H[4] = {c.H1, c.H2, c.H2, c.H1}, HR[4] = {c.HRf, c.HRf, c.HRg, c.HRg};
    Polygon cell;
    cell.N = 4;
    for (int k = 0; k < 4; ++k) cell.Y[k] = ((H[k] + HR[k]) / 2 - grid.Hb0) / step;
    const double y0 = *std::min_element(cell.Y, cell.Y + 4), y1 = *std::max_element(cell.Y, cell.Y + 4);
    // The squares that reach into the cell's box; clamped as doubles first.
    const long j0 = std::max(jFrom, static_cast<long>(std::clamp(std::floor(y0 - 0.5) + 1, 0.0, lastJ + 1)));
    const long j1 = std::min(jTo - 1, static_cast<long>(std::clamp(std::ceil(y1 + 0.5) - 1, -1.0, lastJ)));
    if (j0 > j1) return;
    for (int k = 0; k < 4; ++k) cell.X[k] = ((H[k] - HR[k]) / 2 - grid.Hc0) / step;
    const double x0 = *std::min_element(cell.X, cell.X + 4), x1 = *std::max_element(cell.X, cell.X + 4);
    const long i0 = static_cast<long>(std::clamp(std::floor(x0 - 0.5) + 1, 0.0, lastI + 1));
    const long i1 = static_cast<long>(std::clamp(std::ceil(x1 + 0.5) - 1, -1.0, lastI));
    for (long j = j0; j <= j1; ++j) {
        const Polygon row = Clip<1, false>(Clip<1, true>(cell, j - 0.5), j + 0.5);
        if (row.N < 3) continue;
        // Squares wholly left or right of the row's part of the cell keep no
        // corner of it: no area.
        const double rx0 = *std::min_element(row.X, row.X + row.N), rx1 = *std::max_element(row.X, row.X + row.N);
        for (long i = i0; i <= i1; ++i) {
            if (i + 0.5 < rx0 || i - 0.5 > rx1) continue;
            const std::size_t at = static_cast<std::size_t>(j) * grid.NHc + static_cast<std::size_t>(i);
            if (std::isnan(grid.Dens[at])) continue;
            const double a = Area(Clip<0, false>(Clip<0, true>(row, i - 0.5), i + 0.5));
            if (!(a > 0)) continue;
            grid.Dens[at] += static_cast<float>(c.Dens * a);
            area[at] += static_cast<float>(a);
        }
    }
}

}  // namespace

std::string AverageOnGrid(const std::vector<DensityCell>& cells, double step, RegularGrid& grid) {
    const std::string error = ResampleOnGrid(cells, step, grid);
    if (!error.empty() || grid.Dens.empty()) return error;
    // The defined nodes gather density x area, then divide by their area.
    std::vector<float> area = TouchedVector<float>(grid.Dens.size(), 0.0f);
    for (float& v : grid.Dens)
        if (!std::isnan(v)) v = 0;
    // Bands of node rows on every core, each band's nodes written by its thread alone.
    RunBands(BandsOfRows(cells, grid),
             [&](long from, long to, uint32_t k) { GatherCell(cells[k], step, from, to, grid, area); });
    for (std::size_t k = 0; k < grid.Dens.size(); ++k)
        if (!std::isnan(grid.Dens[k])) grid.Dens[k] = area[k] > 0 ? grid.Dens[k] / area[k] : NAN;
    return "";
}

std::string SignificanceOnGrid(const std::vector<DensityCell>& density, const std::vector<DensityCell>& error,
                               double step, RegularGrid& grid) {
    std::string e = AverageOnGrid(density, step, grid);
    if (!e.empty()) return e;
    std::vector<DensityCell> positive = error;
    for (DensityCell& c : positive)
        if (!(c.Dens > 0)) c.Dens = NAN;
    RegularGrid se;
    e = AverageOnGrid(positive, step, se);
    if (!e.empty()) return e;
    if (se.NHc != grid.NHc || se.NHb != grid.NHb) {
        // Cells of another shape than the density's: no node to compare.
        for (float& v : grid.Dens) v = NAN;
        return "";
    }
    for (std::size_t k = 0; k < grid.Dens.size(); ++k)
        grid.Dens[k] = se.Dens[k] > 0 ? grid.Dens[k] / se.Dens[k] : NAN;
    return "";
}
