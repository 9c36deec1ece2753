// The sliding column sums of the classic smoothing window.
#include "engine/smoothing_columns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/work_threads.h"

namespace {

// Keeps the least-squares sums of a square window around (H0, HR0) by updating them instead of
// re-adding every point. MakeColumnGrid cuts the field axis into columns; a ColumnSweep then
// answers Sums, which first brings the columns to the reversal field (EnterStrip), then moves a
// running sum of whole columns along the field (PlaceRun), and last adds the cut edge columns
// point by point (AddPartial). State carries over between calls, so centres taken strip by strip
// in rising field cost least, while a jump causes a rebuild.
constexpr double TwoPi = 6.283185307179586;
// Points a thread takes at least: fewer are not worth its start.
constexpr std::size_t PointsPerRun = 1 << 15;

// Where the fields sit on a lattice of the given width: the mean phase of
// (a sample of) the fields, as an angle, so that jitter either side of a
// lattice point averages out. Returns the phase in (-0.5, 0.5] widths.
double LatticePhase(const PreparedPoints& p, double width) {
    // Samples at most about 16384 fields, counted across FORCs: 40000 points give a stride of 3.
    const size_t stride = p.Points / 16384 + 1;
    double c = 0, s = 0;
    size_t i = 0;
    for (const UsedForc& f : p.Forcs)
        for (uint32_t j = f.First; j < f.End; ++j, ++i) {
            if (i % stride) continue;
            const double t = p.H[j] / width;
            // Averaging on the circle lets phases 0.98 and 0.02 meet at 0; a plain mean would give
            // 0.5.
            const double a = TwoPi * (t - std::floor(t));
            c += std::cos(a);
            s += std::sin(a);
        }
    if (c == 0 && s == 0) return 0;
    return std::atan2(s, c) / TwoPi;
}

}  // namespace

ColumnGrid MakeColumnGrid(const PreparedPoints& p, uint32_t maxColumns) {
    ColumnGrid g;
    if (maxColumns < 3) maxColumns = 3;
    const double span = p.HMax - p.HMin;
    g.Width = p.h;
    // Too many columns widen the step: a span of 1000 at step 1 with maxColumns 503 gives columns
    // 2 wide.
    if (!(span / g.Width + 3 <= maxColumns)) g.Width = span / (maxColumns - 3);
    if (!(g.Width > 0)) g.Width = p.h;  // all fields equal
    const double phase = LatticePhase(p, g.Width);
    // Column 0 holds the lowest field.
    g.Base = (phase + std::round(p.HMin / g.Width - phase)) * g.Width;
    // Rounds as Column does, so the highest field gets the last column: base 0, width 1 and HMax
    // 9.3 make K 10.
    const double last = std::floor((p.HMax - g.Base) / g.Width + 0.5);
    g.K = static_cast<uint32_t>(std::max(0.0, last)) + 1;
    // Runs of FORCs on every core, each with column bounds of its own that
    // are then taken in the runs' order: the bounds of one pass.
    const std::size_t forcs = p.Forcs.size();
    const unsigned runs = PartsFor(p.Points, PointsPerRun, forcs);
    std::vector<std::vector<double>> lo(runs, std::vector<double>(g.K, INFINITY));
    std::vector<std::vector<double>> hi(runs, std::vector<double>(g.K, -INFINITY));
    RunParts(runs, [&](unsigned r) {
        std::vector<double>& mn = lo[r];
        std::vector<double>& mx = hi[r];
        for (std::size_t u = forcs * r / runs; u < forcs * (r + 1) / runs; ++u)
            for (uint32_t j = p.Forcs[u].First; j < p.Forcs[u].End; ++j) {
                const uint32_t k = g.Column(p.H[j]);
                mn[k] = std::min<double>(mn[k], p.H[j]);
                mx[k] = std::max<double>(mx[k], p.H[j]);
            }
    });
    g.Min.assign(g.K, INFINITY);
    g.Max.assign(g.K, -INFINITY);
    for (unsigned r = 0; r < runs; ++r)
        for (uint32_t k = 0; k < g.K; ++k) {
            g.Min[k] = std::min(g.Min[k], lo[r][k]);
            g.Max[k] = std::max(g.Max[k], hi[r][k]);
        }
    // An empty column takes its centre for both bounds, which keeps Min and Max rising over the
    // columns, as the binary searches in PlaceRun need.
    for (uint32_t k = 0; k < g.K; ++k)
        if (g.Min[k] > g.Max[k]) g.Min[k] = g.Max[k] = g.Centre(k);
    return g;
}

// Holds references to the points and the grid, so both must outlive the sweep.
ColumnSweep::ColumnSweep(const PreparedPoints& p, const ColumnGrid& g, double w)
    : p_(p), g_(g), w_(w), inv_(1 / p.h), cols_(g.K) {}

// Sign -1 takes a FORC out again. The sums cancel only if Y_ is still the value they are held
// about.
void ColumnSweep::AddForc(uint32_t u, double sign) {
    const UsedForc& f = p_.Forcs[u];
    const double y = (f.HR - Y_) * inv_;
    const double py[5] = {1, y, y * y, y * y * y, y * y * y * y};
    for (uint32_t j = f.First; j < f.End; ++j) {
        if (!p_.Fitted(f, j)) continue;
        const double H = p_.H[j];
        const uint32_t k = g_.Column(H);
        const double x = (H - g_.Centre(k)) * inv_;
        const double x2 = x * x;
        // The sign sits in the x powers alone, so that each product with a y power carries it
        // once.
        const double px[5] = {sign, sign * x, sign * x2, sign * x2 * x, sign * x2 * x2};
        WindowSums& c = cols_[k];
        c.AddPowers(px, py, p_.M[j]);
        // An emptied column is cleared, so no rounding is left behind in it.
        if (sign < 0 && c.Count() == 0) c = WindowSums{};
    }
}

void ColumnSweep::EnterStrip(double HR0) {
    uint32_t n0 = 0, n1 = 0;
    p_.ForcRange(HR0 - w_, HR0 + w_, n0, n1);
    const bool overlap = inStrip_ && n0 < u1_ && u0_ < n1;
    if (overlap) {
        // Leaving FORCs go while Y_ is still the old field, and entering ones come after it is
        // set. From FORCs [10, 20) to [13, 23), 10 to 12 leave, 13 to 19 are shifted and 20 to 22
        // are added.
        for (uint32_t u = u0_; u < n0; ++u) AddForc(u, -1);
        for (uint32_t u = std::max(n1, u0_); u < u1_; ++u) AddForc(u, -1);
        // The FORCs that stay move to the new strip's reversal field.
        const uint32_t k0 = std::max(u0_, n0), k1 = std::min(u1_, n1);
        double lo = INFINITY, hi = -INFINITY;
        for (uint32_t u = k0; u < k1; ++u) {
            lo = std::min<double>(lo, p_.H[p_.Forcs[u].First]);
            hi = std::max<double>(hi, p_.H[p_.Forcs[u].End - 1]);
        }
        if (lo <= hi) {
            // (HR - HR0) / h equals the old y plus e, so a shift replaces re-adding the points.
            const double e = (Y_ - HR0) * inv_;
            for (uint32_t k = g_.Column(lo), end = g_.Column(hi); k <= end; ++k) cols_[k].ShiftY(e);
        }
        Y_ = HR0;
        for (uint32_t u = n0; u < std::min(u0_, n1); ++u) AddForc(u, 1);
        for (uint32_t u = std::max(u1_, n0); u < n1; ++u) AddForc(u, 1);
    } else {
        // Nothing is shared with the old strip: clearing the columns it spanned is enough, as the
        // others hold no points.
        for (uint32_t k = span0_; k < span1_; ++k) cols_[k] = WindowSums{};
        Y_ = HR0;
        for (uint32_t u = n0; u < n1; ++u) AddForc(u, 1);
    }
    u0_ = n0;
    u1_ = n1;
    span0_ = span1_ = 0;
    if (n0 < n1) {
        double lo = INFINITY, hi = -INFINITY;
        for (uint32_t u = n0; u < n1; ++u) {
            lo = std::min<double>(lo, p_.H[p_.Forcs[u].First]);
            hi = std::max<double>(hi, p_.H[p_.Forcs[u].End - 1]);
        }
        span0_ = g_.Column(lo);
        span1_ = g_.Column(hi) + 1;
    }
    inStrip_ = true;
    // The running sum was built from the old columns, so the next PlaceRun must start afresh.
    runValid_ = false;
}

void ColumnSweep::AddColumn(uint32_t k, double H0, double sign) {
    if (cols_[k].Count() == 0) return;
    run_.AddShiftedX(cols_[k], (g_.Centre(k) - H0) * inv_, sign);
}

// Finds the columns wholly inside [lo, hi] and brings run_ to them, by difference where the old
// and new runs overlap.
void ColumnSweep::PlaceRun(double H0, double lo, double hi) {
    const std::vector<double>& mn = g_.Min;
    const std::vector<double>& mx = g_.Max;
    const uint32_t K = g_.K;
    if (!runValid_) {
        // Binary search for the first window of a strip; later windows walk from the previous
        // edges, usually a few steps.
        kA_ = static_cast<uint32_t>(
            std::partition_point(mn.begin(), mn.end(), [lo](double v) { return v < lo; }) -
            mn.begin());
        kB_ = static_cast<uint32_t>(
            std::partition_point(mx.begin(), mx.end(), [hi](double v) { return v <= hi; }) -
            mx.begin());
    } else {
        while (kA_ < K && mn[kA_] < lo) ++kA_;
        while (kA_ > 0 && mn[kA_ - 1] >= lo) --kA_;
        while (kB_ < K && mx[kB_] <= hi) ++kB_;
        while (kB_ > 0 && mx[kB_ - 1] > hi) --kB_;
    }
    // A window inside a single column 5 gives kA_ 6 and kB_ 5; raising b to 6 makes the run empty
    // instead of reversed.
    const uint32_t a = kA_, b = std::max(kA_, kB_);
    const bool disjoint = !runValid_ || rA_ >= rB_ || a >= b || b <= rA_ || a >= rB_;
    if (disjoint) {
        run_ = WindowSums{};
        runAt_ = H0;
        for (uint32_t k = a; k < b; ++k) AddColumn(k, H0, 1);
    } else {
        // The shift comes first, because AddColumn adds and removes columns about H0.
        run_.ShiftX((runAt_ - H0) * inv_);
        runAt_ = H0;
        // Going from [3, 8) to [4, 9) takes out column 3 here and adds column 8 in the last loop.
        for (uint32_t k = rA_; k < a; ++k) AddColumn(k, H0, -1);
        for (uint32_t k = a; k < rA_; ++k) AddColumn(k, H0, 1);
        for (uint32_t k = b; k < rB_; ++k) AddColumn(k, H0, -1);
        for (uint32_t k = rB_; k < b; ++k) AddColumn(k, H0, 1);
    }
    rA_ = a;
    rB_ = b;
    runValid_ = true;
}

void ColumnSweep::AddPartial(uint32_t k, double lo, double hi, double H0, WindowSums& out) const {
    if (cols_[k].Count() == 0) return;
    // Clipping to the column's own extent keeps out neighbouring points that run_ may already
    // hold.
    const double L = std::max(lo, g_.Min[k]), U = std::min(hi, g_.Max[k]);
    for (uint32_t u = u0_; u < u1_; ++u) {
        const UsedForc& f = p_.Forcs[u];
        const double y = (f.HR - Y_) * inv_;
        for (uint32_t j = p_.FirstAtOrAbove(f, L); j < f.End && p_.H[j] <= U; ++j)
            if (p_.Fitted(f, j)) out.Add((p_.H[j] - H0) * inv_, y, p_.M[j]);
    }
}

void ColumnSweep::Sums(double H0, double HR0, WindowSums& out) {
    // The comparison is exact: centres of one strip must pass the identical HR0 to reuse its
    // columns.
    if (!inStrip_ || HR0 != Y_) EnterStrip(HR0);
    const double lo = H0 - w_, hi = H0 + w_;
    PlaceRun(H0, lo, hi);
    // Works on a copy, so the partial columns never enter the running sum.
    out = run_;
    // The columns the window's edges cut through.
    const uint32_t K = g_.K;
    // Column kA_ - 1 starts below lo, so it is cut by the edge if its highest field still reaches
    // lo.
    const bool left = kA_ > 0 && g_.Max[kA_ - 1] >= lo;
    const bool right = kB_ < K && g_.Min[kB_] <= hi;
    if (left) AddPartial(kA_ - 1, lo, hi, H0, out);
    // When both edges cut the same column, the first call has already clipped it at lo and hi; a
    // second would count its points twice.
    if (right && !(left && kB_ == kA_ - 1)) AddPartial(kB_, lo, hi, H0, out);
}
