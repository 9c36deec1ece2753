// Cross-validation cells and their residuals.
#include "engine/smoothing_cv.h"

#include <algorithm>
#include <cmath>

#include "engine/smoothing_choice.h"
#include "engine/smoothing_direct.h"
#include "engine/smoothing_sums.h"

namespace {

// Calls each(u, f, n, dR, R0) for every scored FORC u and the FORC n Block
// below it, in FORC order, where the reversal fields fall by dR > 0 to it;
// R0 is their mean.
template <class Each>
void ForScoredPairs(const PreparedPoints& p, const Scored& sc, Each each) {
    const uint32_t nF = static_cast<uint32_t>(p.Forcs.size());
    for (uint32_t u = 0; u + Block < nF; ++u) {
        if (!sc.Has(u)) continue;
        const UsedForc& f = p.Forcs[u];
        const UsedForc& n = p.Forcs[u + Block];
        const double dR = static_cast<double>(f.HR) - n.HR;
        if (!(dR > 0)) continue;
        each(u, f, n, dR, 0.5 * (static_cast<double>(f.HR) + n.HR));
    }
}

}  // namespace

// Every cell whose upper corners lie on a scored FORC, in FORC order and
// rising field, as the sliding window takes them best.
std::vector<CvCell> FindCells(const PreparedPoints& p, const Scored& sc) {
    std::vector<CvCell> cells;
    ForScoredPairs(p, sc, [&](uint32_t u, const UsedForc& f, const UsedForc& n, double dR, double R0) {
        uint32_t k = n.First;
        for (uint32_t j = f.First; j + Block < f.End; ++j) {
            const double H1 = p.H[j], H2 = p.H[j + Block], dH = H2 - H1;
            if (!(dH > 0)) continue;
            const double tol = 0.25 * dH / Block;
            while (k + Block < n.End && p.H[k] < H1 - tol) ++k;
            if (k + Block >= n.End) break;
            const double G1 = p.H[k], G2 = p.H[k + Block];
            if (!(std::fabs(G1 - H1) <= tol && std::fabs(G2 - H2) <= tol)) continue;
            // A replaced moment is no measurement to score against.
            if (!p.Fitted(f, j) || !p.Fitted(f, j + Block) || !p.Fitted(n, k) || !p.Fitted(n, k + Block))
                continue;
            const double mf1 = p.M[j], mf2 = p.M[j + Block], mn1 = p.M[k], mn2 = p.M[k + Block];
            const double D = -((mf2 - mf1) - (mn2 - mn1)) / (0.5 * (dH + (G2 - G1)) * dR);
            if (!std::isfinite(D)) continue;
            cells.push_back({u, {j, j + Block, k, k + Block}, 4, 0.25 * (H1 + H2 + G1 + G2), R0, D});
        }
    });
    return cells;
}

namespace {

// The moment of FORC n at field x from its points: one within tol as it is,
// else the parabola through the two around x and the nearer next one, when
// the two are at most gap apart. Adds the points and their weights to
// at/w; false when no moment can be had there.
bool Interpolate(const PreparedPoints& p, const UsedForc& n, double x, double tol, double gap, uint32_t* at,
                 double* w, uint32_t& count) {
    const uint32_t q = p.FirstAtOrAbove(n, x - tol);
    if (q >= n.End) return false;
    if (std::fabs(p.H[q] - x) <= tol) {
        if (!p.Fitted(n, q)) return false;
        at[count] = q, w[count] = 1, ++count;
        return true;
    }
    if (q == n.First) return false;
    const uint32_t a = q - 1, b = q;
    if (!(p.H[b] - p.H[a] <= gap)) return false;
    // The third point on the nearer side; the FORC's ends leave one side.
    const bool below = a > n.First && (b + 1 >= n.End || x - p.H[a - 1] <= p.H[b + 1] - x);
    if (!below && b + 1 >= n.End) return false;
    const uint32_t c = below ? a - 1 : b + 1;
    const uint32_t pts[3] = {a, b, c};
    for (uint32_t i = 0; i < 3; ++i) {
        if (!p.Fitted(n, pts[i])) return false;
        double l = 1;
        for (uint32_t k = 0; k < 3; ++k)
            if (k != i) l *= (x - p.H[pts[k]]) / (static_cast<double>(p.H[pts[i]]) - p.H[pts[k]]);
        if (!std::isfinite(l)) return false;
        at[count] = pts[i], w[count] = l, ++count;
    }
    return true;
}

}  // namespace

std::vector<CvCell> FindScatteredCells(const PreparedPoints& p, const Scored& sc) {
    std::vector<CvCell> cells;
    const double tol = 0.25 * p.h;
    ForScoredPairs(p, sc, [&](uint32_t u, const UsedForc& f, const UsedForc& n, double dR, double R0) {
        for (uint32_t j = f.First; j < f.End; ++j) {
            if (!p.Fitted(f, j)) continue;
            uint32_t j2 = p.FirstAtOrAbove(f, p.H[j] + Block * p.h - tol);
            while (j2 < f.End && !p.Fitted(f, j2)) ++j2;
            if (j2 >= f.End) break;
            const double H1 = p.H[j], H2 = p.H[j2], dH = H2 - H1;
            if (!(dH > 0)) continue;
            uint32_t at[6];
            double w[6];
            uint32_t m = 0;
            if (!Interpolate(p, n, H1, tol, dH, at, w, m)) continue;
            const uint32_t low = m;
            if (!Interpolate(p, n, H2, tol, dH, at, w, m)) continue;
            double mn = 0;
            for (uint32_t i = 0; i < m; ++i) mn += (i < low ? -w[i] : w[i]) * p.M[at[i]];
            const double D = -((static_cast<double>(p.M[j2]) - p.M[j]) - mn) / (dH * dR);
            if (!std::isfinite(D)) continue;
            CvCell c{u, {j, j2}, 2, 0.5 * (H1 + H2), R0, D};
            // A point the two fields share leaves the fit once.
            for (uint32_t i = 0; i < m; ++i)
                if (std::find(c.Out + 2, c.Out + c.N, at[i]) == c.Out + c.N) c.Out[c.N++] = at[i];
            cells.push_back(c);
        }
    });
    return cells;
}

size_t LinedUpCells(const PreparedPoints& p, const std::vector<CvCell>& cells) {
    const double tol = 0.25 * p.h;
    size_t n = 0;
    for (const CvCell& c : cells)
        n += c.N == 4 && std::fabs(p.H[c.Out[0]] - p.H[c.Out[2]]) <= tol &&
             std::fabs(p.H[c.Out[1]] - p.H[c.Out[3]]) <= tol;
    return n;
}

bool LatticeCellsSuffice(const PreparedPoints& p, const Scored& sc, size_t linedUp) {
    size_t n = 0;
    for (uint32_t u = 0; u + Block < p.Forcs.size(); ++u) {
        if (!sc.Has(u)) continue;
        const UsedForc& f = p.Forcs[u];
        for (uint32_t j = f.First; j < f.End; ++j) n += p.Fitted(f, j);
    }
    return 4 * linedUp >= n;
}

bool FieldsLineUp(const ForcPoints& pts) {
    PreparedPoints p;
    if (!PreparePoints(pts, p).empty()) return false;
    // About as many FORCs as the automatic factor scores.
    Scored sc;
    sc.Stride = static_cast<uint32_t>(std::max<size_t>(1, (p.Points + MaxScoredPoints - 1) / MaxScoredPoints));
    sc.Phase = sc.Stride / 2;
    return LatticeCellsSuffice(p, sc, LinedUpCells(p, FindCells(p, sc)));
}

// The smoothed density at each centre from the window without the cell's
// own points (its four corners on a lattice), less the cell's own density:
// their noise is then independent of the fit, and the mean square is the
// map's mean squared error plus a part that is the same for every window.
void ClassicResiduals(const PreparedPoints& p, const ColumnGrid& g, double w, const std::vector<CvCell>& cells,
                      size_t c0, size_t c1, double* resid, double* significance) {
    ColumnSweep sweep(p, g, w);
    WindowSums sums;
    const double inv = 1 / p.h;
    for (size_t i = c0; i < c1; ++i) {
        const CvCell& c = cells[i];
        const UsedForc& f = p.Forcs[c.f];
        const UsedForc& n = p.Forcs[c.f + Block];
        sweep.Sums(c.H0, c.R0, sums);
        if (significance) {
            const Fit full = FitDensity(sums, p.h);
            significance[i] = full.Error > 0 ? full.Value / full.Error : NAN;
        }
        const double yf = (f.HR - c.R0) * inv, yn = (n.HR - c.R0) * inv;
        for (uint32_t q = 0; q < c.N; ++q)
            sums.Add((p.H[c.Out[q]] - c.H0) * inv, q < 2 ? yf : yn, p.M[c.Out[q]], -1);
        const Fit fit = FitDensity(sums, p.h);
        resid[i] = IsDefined(fit.Value) ? fit.Value - c.D : NAN;
    }
}

double VariableResidual(const PreparedPoints& p, const SmoothingSettings& s, const CvCell& c) {
    WindowSums sums = VariableWindowSums(p, s, c.H0, c.R0);
    double sc = 0, sb = 0;
    VariableHalfWidths(s, p.h, c.H0, c.R0, sc, sb);
    const double inv = 1 / p.h, wc = sc * p.h, wb = sb * p.h;
    const UsedForc& f = p.Forcs[c.f];
    const UsedForc& n = p.Forcs[c.f + Block];
    for (uint32_t q = 0; q < c.N; ++q) {
        const uint32_t j = c.Out[q];
        const double dH = p.H[j] - c.H0, dR = (q < 2 ? f.HR : n.HR) - c.R0;
        // The window's own test (smoothing_direct.cpp): the rectangle in (Hc, Hb).
        const double lo = std::max(dR - 2 * wc, -dR - 2 * wb), hi = std::min(dR + 2 * wc, -dR + 2 * wb);
        if (std::fabs(dR) <= wc + wb && dH >= lo && dH <= hi) sums.Add(dH * inv, dR * inv, p.M[j], -1);
    }
    const Fit fit = FitDensity(sums, p.h);
    return IsDefined(fit.Value) ? fit.Value - c.D : NAN;
}
