// Marching squares.
#include "figures/contours.h"

#include <cmath>

namespace {

// Cuts a regular grid into the straight pieces of its contour lines and makes the lists of levels
// to draw. ContourSegments takes every level in turn over the squares of four neighbouring nodes,
// marks which corners reach the level and joins the crossings that Cross interpolates on the cut
// edges. The pieces are not chained into lines: they come out by level, then row, then column.
// ContourLevels and LevelsAtFractions only compute levels and keep no state.
struct P {
    double hc, hb;
};

// Where the level crosses the edge from a (value va) to b (value vb).
P Cross(P a, P b, double va, double vb, double level) {
    // Called only for edges with one end at or above the level and the other below, so va and vb
    // differ and the divisor is not zero. With va = 2, vb = 6 and level 3, t = 0.25.
    const double t = (level - va) / (vb - va);
    return {a.hc + t * (b.hc - a.hc), a.hb + t * (b.hb - a.hb)};
}

}  // namespace

std::vector<FigureSegment> ContourSegments(const RegularGrid& g, const std::vector<double>& levels) {
    std::vector<FigureSegment> out;
    if (g.NHc < 2 || g.NHb < 2) return out;
    for (double level : levels) {
        if (!std::isfinite(level)) continue;
        for (uint32_t j = 0; j + 1 < g.NHb; ++j)
            for (uint32_t i = 0; i + 1 < g.NHc; ++i) {
                // Corners counter-clockwise from the lower left.
                const P p[4] = {{g.Hc(i), g.Hb(j)}, {g.Hc(i + 1), g.Hb(j)}, {g.Hc(i + 1), g.Hb(j + 1)},
                                {g.Hc(i), g.Hb(j + 1)}};
                const double v[4] = {g.At(i, j), g.At(i + 1, j), g.At(i + 1, j + 1), g.At(i, j + 1)};
                // A NaN corner would compare as below the level and produce a false line along the
                // edge of the measured region.
                if (std::isnan(v[0]) || std::isnan(v[1]) || std::isnan(v[2]) || std::isnan(v[3])) continue;
                int code = 0;
                // Bit k is set when corner k is at or above the level. Corners 1 and 2 high give 2
                // + 4 = 6, which cuts edges 0 and 2. Equality counts as high in every square, so
                // neighbours agree on their shared edge.
                for (int k = 0; k < 4; ++k)
                    if (v[k] >= level) code |= 1 << k;
                if (code == 0 || code == 15) continue;
                // The crossing on each edge k (corner k to corner k+1) the level cuts.
                P x[4];
                bool cut[4];
                for (int k = 0; k < 4; ++k) {
                    const int a = k, b = (k + 1) % 4;
                    cut[k] = ((code >> a) & 1) != ((code >> b) & 1);
                    if (cut[k]) x[k] = Cross(p[a], p[b], v[a], v[b], level);
                }
                auto piece = [&](int e0, int e1) { out.push_back({x[e0].hc, x[e0].hb, x[e1].hc, x[e1].hb}); };
                if (code == 5 || code == 10) {
                    // Saddle: corners 0 and 2 on one side, 1 and 3 on the other.
                    const double mean = (v[0] + v[1] + v[2] + v[3]) / 4;
                    const bool centreHigh = mean >= level;
                    const bool zeroHigh = code == 5;
                    // True when corners 0 and 2 are on the centre's side, which for code 10 means
                    // both are low. Values 8, 1, 8, 1 at level 5 give code 5 and a mean of 4.5, so
                    // the test fails and corners 0 and 2 are cut off instead.
                    if (centreHigh == zeroHigh) {
                        // The high corners 0, 2 join through the centre: cut off corners 1 and 3.
                        piece(0, 1);
                        piece(2, 3);
                    } else {
                        piece(3, 0);
                        piece(1, 2);
                    }
                    continue;
                }
                // Outside the saddles the high corners form one run around the square, so exactly
                // two edges are cut.
                int e[2], n = 0;
                for (int k = 0; k < 4 && n < 2; ++k)
                    if (cut[k]) e[n++] = k;
                if (n == 2) piece(e[0], e[1]);
            }
    }
    return out;
}

std::vector<double> ContourLevels(double saturation, int n) {
    std::vector<double> levels;
    if (!(saturation > 0) || n < 1) return levels;
    // Counts down so that the list rises: saturation 8 with n = 3 gives -6, -4, -2, then 2, 4, 6.
    // Zero and the saturation itself are left out.
    for (int k = n; k >= 1; --k) levels.push_back(-saturation * k / (n + 1));
    for (int k = 1; k <= n; ++k) levels.push_back(saturation * k / (n + 1));
    return levels;
}

std::vector<double> LevelsAtFractions(const RegularGrid& grid, const std::vector<double>& fractions) {
    // Starting at zero leaves the peak at zero when no node is positive, and NaN nodes never pass
    // the comparison.
    float peak = 0;
    for (float v : grid.Dens)
        if (v > peak) peak = v;
    std::vector<double> levels;
    if (!(peak > 0)) return levels;
    for (double f : fractions) levels.push_back(f * peak);
    return levels;
}
