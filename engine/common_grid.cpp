// The common window and grid of a set of diagrams.
#include "engine/common_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Sorts its own copy, so the caller's order survives. The list must not be empty:
// ChooseCommonWindow returns before calling it when no window is valid.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Clamped at 0 because the caller multiplies two overlaps: two negative lengths would otherwise
// give a positive area.
double Overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

std::string Box(const FieldWindow& w) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "Hc %g to %g, Hb %g to %g", w.HcMin, w.HcMax, w.HbMin, w.HbMax);
    return buf;
}

}  // namespace

// Works in two passes, since the medians need every valid window before any one can be judged
// against them. Kept and Why stay parallel to the input, invalid windows included.
CommonWindow ChooseCommonWindow(const std::vector<FieldWindow>& windows) {
    CommonWindow c;
    c.Kept.assign(windows.size(), false);
    c.Why.assign(windows.size(), "");
    std::vector<double> lo, hi, blo, bhi;
    for (const FieldWindow& w : windows) {
        if (!w.Valid()) continue;
        lo.push_back(w.HcMin), hi.push_back(w.HcMax), blo.push_back(w.HbMin), bhi.push_back(w.HbMax);
    }
    for (std::size_t k = 0; k < windows.size(); ++k)
        if (!windows[k].Valid()) c.Why[k] = "it has no field window";
    if (lo.empty()) return c;
    FieldWindow median{Median(lo), Median(hi), Median(blo), Median(bhi)};
    if (!median.Valid()) median = windows[0];
    const double area = (median.HcMax - median.HcMin) * (median.HbMax - median.HbMin);
    // Infinite limits let the first kept window set all four sides.
    FieldWindow common{-INFINITY, INFINITY, -INFINITY, INFINITY};
    for (std::size_t k = 0; k < windows.size(); ++k) {
        const FieldWindow& w = windows[k];
        if (!w.Valid()) continue;
        const double shared = Overlap(w.HcMin, w.HcMax, median.HcMin, median.HcMax) *
                              Overlap(w.HbMin, w.HbMax, median.HbMin, median.HbMax);
        // For a median window of Hc 0 to 100 and Hb -50 to 50, a member with Hc 0 to 60 and Hb -50
        // to 30 shares 60 * 80 = 4800 of 10000, so it is left out with 48 %.
        if (!(area > 0) || shared < 0.5 * area) {
            char pct[32];
            std::snprintf(pct, sizeof pct, "%.0f %%", area > 0 ? 100 * shared / area : 0.0);
            c.Why[k] = "its window (" + Box(w) + ") covers " + pct + " of the set's median window (" + Box(median) + ")";
            continue;
        }
        c.Kept[k] = true;
        common.HcMin = std::max(common.HcMin, w.HcMin), common.HcMax = std::min(common.HcMax, w.HcMax);
        common.HbMin = std::max(common.HbMin, w.HbMin), common.HbMax = std::min(common.HbMax, w.HbMax);
    }
    // Kept members may still have no box in common; Kept then stays true while Window keeps its
    // default, so test the window as well.
    if (common.Valid()) c.Window = common;
    return c;
}

std::string GridOverWindow(const FieldWindow& w, double step, RegularGrid& out) {
    // Cleared first, so a refusal leaves an empty grid and not the previous one.
    out = RegularGrid{};
    if (!w.Valid()) return "the set has no common field window";
    if (!(step > 0) || !std::isfinite(step)) return "the field step is not positive";
    // The slack saves the last node from rounding: 0.3 / 0.1 comes out just below 3 in doubles and
    // would give 3 nodes instead of 4.
    const double nc = std::floor((w.HcMax - w.HcMin) / step + 1e-3) + 1;
    const double nb = std::floor((w.HbMax - w.HbMin) / step + 1e-3) + 1;
    // Compared as doubles before the casts, so a huge count cannot wrap round; the negated test
    // also refuses NaN.
    if (!(nc * nb <= double(MaxGridNodes))) return "the common grid would have too many nodes";
    out.Hc0 = w.HcMin;
    out.Hb0 = w.HbMin;
    out.Step = step;
    out.NHc = static_cast<uint32_t>(nc);
    out.NHb = static_cast<uint32_t>(nb);
    out.Dens.assign(static_cast<std::size_t>(out.NHc) * out.NHb, NAN);
    return "";
}

namespace {

// The place of v among n nodes from v0 at step: a fractional index clamped to
// the outer nodes within one step beyond them; NaN farther out.
double Place(double v, double v0, double step, uint32_t n) {
    const double x = (v - v0) / step;
    // With 5 nodes, -0.6 becomes 0 and 4.8 becomes 4, while 5.2 is more than a step past node 4
    // and gives NaN.
    if (x < -1 || x > double(n) || !std::isfinite(x)) return NAN;
    return std::clamp(x, 0.0, double(n - 1));
}

}  // namespace

void ResampleOnto(const RegularGrid& src, RegularGrid& onto) {
    // Every node starts undefined, so each early exit or skipped node below leaves NaN.
    std::fill(onto.Dens.begin(), onto.Dens.end(), NAN);
    if (src.NHc == 0 || src.NHb == 0 || !(src.Step > 0)) return;
    for (uint32_t j = 0; j < onto.NHb; ++j) {
        const double y = Place(onto.Hb(j), src.Hb0, src.Step, src.NHb);
        if (std::isnan(y)) continue;
        // On the last row j1 equals j0 and fy is 0, so nothing is read past the grid.
        const uint32_t j0 = std::min(static_cast<uint32_t>(y), src.NHb - 1), j1 = std::min(j0 + 1, src.NHb - 1);
        const double fy = y - j0;
        for (uint32_t i = 0; i < onto.NHc; ++i) {
            const double x = Place(onto.Hc(i), src.Hc0, src.Step, src.NHc);
            if (std::isnan(x)) continue;
            const uint32_t i0 = std::min(static_cast<uint32_t>(x), src.NHc - 1), i1 = std::min(i0 + 1, src.NHc - 1);
            const double fx = x - i0;
            const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const float v[4] = {src.At(i0, j0), src.At(i1, j0), src.At(i0, j1), src.At(i1, j1)};
            double sum = 0, weight = 0;
            for (int k = 0; k < 4; ++k) {
                if (std::isnan(v[k]) || w[k] == 0) continue;
                sum += w[k] * v[k];
                weight += w[k];
            }
            // With fx 0.4 and fy 0.3 the weights are 0.42, 0.28, 0.18 and 0.12. If only the first
            // neighbour is NaN, 0.58 remains and the sum is divided by it; if the first two are,
            // 0.30 is too little and the node stays NaN.
            if (weight >= 0.5) onto.Dens[static_cast<std::size_t>(j) * onto.NHc + i] = static_cast<float>(sum / weight);
        }
    }
}
