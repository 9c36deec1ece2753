// Cross-validation cells and their residuals.
#include "engine/smoothing_cv.h"

#include <cmath>

#include "engine/smoothing_direct.h"
#include "engine/smoothing_sums.h"

// Every cell whose upper corners lie on a scored FORC, in FORC order and
// rising field, as the sliding window takes them best.
std::vector<CvCell> FindCells(const PreparedPoints& p, const Scored& sc) {
    std::vector<CvCell> cells;
    const uint32_t nF = static_cast<uint32_t>(p.Forcs.size());
    for (uint32_t u = 0; u + Block < nF; ++u) {
        if (!sc.Has(u)) continue;
        const UsedForc& f = p.Forcs[u];
        const UsedForc& n = p.Forcs[u + Block];
        const double dR = static_cast<double>(f.HR) - n.HR;
        if (!(dR > 0)) continue;
        const double R0 = 0.5 * (static_cast<double>(f.HR) + n.HR);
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
            cells.push_back({u, j, k, 0.25 * (H1 + H2 + G1 + G2), R0, D});
        }
    }
    return cells;
}

// The smoothed density at each centre from the window without the cell's
// four corners, less the cell's own density: the corners' noise is then
// independent of the fit, and the mean square is the map's mean squared
// error plus a part that is the same for every window.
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
        sums.Add((p.H[c.j] - c.H0) * inv, yf, p.M[c.j], -1);
        sums.Add((p.H[c.j + Block] - c.H0) * inv, yf, p.M[c.j + Block], -1);
        sums.Add((p.H[c.k] - c.H0) * inv, yn, p.M[c.k], -1);
        sums.Add((p.H[c.k + Block] - c.H0) * inv, yn, p.M[c.k + Block], -1);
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
    const struct {
        uint32_t j;
        float HR;
    } corners[] = {{c.j, f.HR}, {c.j + Block, f.HR}, {c.k, n.HR}, {c.k + Block, n.HR}};
    for (const auto& k : corners) {
        const double dH = p.H[k.j] - c.H0, dR = k.HR - c.R0;
        // The window's own test (smoothing_direct.cpp): the rectangle in (Hc, Hb).
        const double lo = std::max(dR - 2 * wc, -dR - 2 * wb), hi = std::min(dR + 2 * wc, -dR + 2 * wb);
        if (std::fabs(dR) <= wc + wb && dH >= lo && dH <= hi) sums.Add(dH * inv, dR * inv, p.M[k.j], -1);
    }
    const Fit fit = FitDensity(sums, p.h);
    return IsDefined(fit.Value) ? fit.Value - c.D : NAN;
}
