// Window sums taken point by point, for windows that differ from one
// evaluation point to the next.
#include "engine/smoothing_direct.h"

#include <algorithm>
#include <cmath>

namespace {

// Adds the points of every FORC with HR in [HR0 + rLo, HR0 + rHi]; on the
// FORC at HR0 + dR, range(dR, lo, hi) gives the fields [H0 + lo, H0 + hi].
template <class Range>
WindowSums SumOver(const PreparedPoints& p, double H0, double HR0, double rLo, double rHi,
                   Range range) {
    WindowSums s;
    uint32_t u0 = 0, u1 = 0;
    p.ForcRange(HR0 + rLo, HR0 + rHi, u0, u1);
    const double inv = 1 / p.h;
    for (uint32_t u = u0; u < u1; ++u) {
        const UsedForc& f = p.Forcs[u];
        const double dR = f.HR - HR0;
        double lo = 0, hi = 0;
        range(dR, lo, hi);
        if (!(lo <= hi)) continue;
        const double Hlo = H0 + lo, Hhi = H0 + hi;
        // One FORC's points share y: sum powers of x first, then spread over y.
        double sx[5] = {}, smx[3] = {}, smm = 0;
        for (uint32_t j = p.FirstAtOrAbove(f, Hlo); j < f.End && p.H[j] <= Hhi; ++j) {
            if (!p.Fitted(f, j)) continue;
            const double x = (p.H[j] - H0) * inv, x2 = x * x;
            const double m = p.M[j];
            sx[0] += 1;
            sx[1] += x;
            sx[2] += x2;
            sx[3] += x2 * x;
            sx[4] += x2 * x2;
            smx[0] += m;
            smx[1] += m * x;
            smx[2] += m * x2;
            smm += m * m;
        }
        if (sx[0] > 0) s.AddForc(sx, smx, smm, dR * inv);
    }
    return s;
}

}  // namespace

void VariableHalfWidths(const SmoothingSettings& s, double h, double H0, double HR0, double& sc,
                        double& sb) {
    const double S = s.SF;
    const double Hc0 = (H0 - HR0) / 2, Hb0 = (H0 + HR0) / 2;
    sc = std::min(S, s.Sc0 + s.Lc * std::fabs(Hc0) / h);
    sb = std::min(S, s.Sb0 + s.Lb * std::fabs(Hb0) / h);
}

WindowSums ClassicWindowSums(const PreparedPoints& p, double w, double H0, double HR0) {
    return SumOver(p, H0, HR0, -w, w, [w](double, double& lo, double& hi) {
        lo = -w;
        hi = w;
    });
}

WindowSums VariableWindowSums(const PreparedPoints& p, const SmoothingSettings& s, double H0,
                              double HR0) {
    double sc = 0, sb = 0;
    VariableHalfWidths(s, p.h, H0, HR0, sc, sb);
    // |Hc - Hc0| <= wc and |Hb - Hb0| <= wb with Hc - Hc0 = (dH - dR)/2 and
    // Hb - Hb0 = (dH + dR)/2 bound dR by wc + wb and, on each FORC, dH by two
    // intervals.
    const double wc = sc * p.h, wb = sb * p.h;
    return SumOver(p, H0, HR0, -(wc + wb), wc + wb, [wc, wb](double dR, double& lo, double& hi) {
        lo = std::max(dR - 2 * wc, -dR - 2 * wb);
        hi = std::min(dR + 2 * wc, -dR + 2 * wb);
    });
}
