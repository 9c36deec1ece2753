// The smoothed density in the analysis: its settings, the smoothing of the
// current plaquette cells, and the density the plaquettes show.
//
// While SF > 0 the plaquettes keep their geometry and show the smoothed
// value at each cell's centre, so the density plot, its range, MaxDens and
// the automatic saturation work on it exactly as on the exact density. The
// exact density of every cell is kept beside it for the export.
#include "engine/smoothed_density.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothing_cv.h"
#include "engine/work_threads.h"

namespace {

// Cells a thread takes at least: fewer are not worth its start.
constexpr std::size_t CellsPerRun = 1 << 15;

}  // namespace

uint32_t CellCount(const AGM& a) { return a.PreisNet_Info ? a.PreisNet_Info->NV / 6 : 0; }

bool HasSmoothedCells(const AGM& a) {
    return !a.Smoothing.Exact() && !a.SmoothStale && !a.Cells.Smoothed.empty() &&
           a.Cells.Smoothed.size() == CellCount(a);
}

float DensityFactor(const AGM& a) { return a.HalfDensity ? 0.5f : 1.0f; }

std::string DensityConvention(bool half) { return half ? "-1/2 d2M/dHdHR" : "-d2M/dHdHR"; }
std::string DensityConvention(const AGM& a) { return DensityConvention(a.HalfDensity); }

std::string ShownDensityName(const AGM& a) {
    if (a.Smoothing.Exact()) return "exact density";
    const std::string sf = "SF " + SmoothingScriptForm(a.Smoothing);
    if (a.ShowSignificance) return "significance (smoothed value / standard error), " + sf;
    return "smoothed density, " + sf;
}

float SmoothingFieldStep(const AGM& a) {
    if (a.HNcr > 0 && std::isfinite(a.HNcr)) return a.HNcr;
    std::vector<float> steps;
    for (uint32_t f = 0; f + 1 < a.NForc; ++f) {
        if (a.iStart[f] >= a.iStart[f + 1] || a.iStart[f + 1] >= a.iStart[f + 2]) continue;
        const float d = a.HCor[a.iStart[f]] - a.HCor[a.iStart[f + 1]];
        if (d > 0 && std::isfinite(d)) steps.push_back(d);
    }
    if (steps.empty()) return a.HNcr;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

ForcPoints SmoothingPoints(const AGM& a) {
    ForcPoints pts{a.HCor, a.MCor, a.iStart, a.NForc, a.DropFirst, a.DropRight, SmoothingFieldStep(a)};
    // Marks of an earlier, larger data set are no marks of this one.
    const size_t points = a.iStart && a.NForc ? a.iStart[a.NForc] : 0;
    if (points > 0 && a.MomentReplaced.size() >= points) pts.Replaced = a.MomentReplaced.data();
    return pts;
}

void AGM::MarkMomentReplaced(uint32_t point) {
    const size_t points = iStart && NForc ? iStart[NForc] : 0;
    if (MomentReplaced.size() <= point) MomentReplaced.resize(std::max<size_t>(points, size_t(point) + 1), 0);
    MomentReplaced[point] = 1;
}

void AGM::SetSmoothing(const SmoothingSettings& s) {
    const bool showsSmoothed = !Cells.Smoothed.empty();
    Smoothing = s;
    if (s.Exact()) {
        // The plaquettes show the smoothed values: computing them anew gives
        // back the exact density as it was, bit for bit.
        if (showsSmoothed && PreisNet_Info) PreisNet_Info->DataStale = 1;
        Cells.Smoothed = {};
        SmoothStale = 0;
        ShownStale = 0;
    } else {
        SmoothStale = 1;
    }
    TheAnalysis->DensScaleStale = true;
    TheAnalysis->Stale = true;
}

void AGM::SmoothCells() {
    const uint32_t n = CellCount(*this);
    SmoothedCells& sm = Cells.Smoothed;
    sm.Value.resize(n);
    sm.Error.resize(n);
    const ForcPoints pts = SmoothingPoints(*this);
    const auto t0 = std::chrono::steady_clock::now();
    const SmoothingReport r = SmoothDensityAtCells(pts, Smoothing, PreisNet_HI, PreisNet_HR, n,
                                                   sm.Value.data(), sm.Error.data());
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    sm.Defined.resize(n);
    const unsigned runs = PartsFor(n, CellsPerRun);
    RunParts(runs, [&](unsigned r) {
        for (uint32_t k = uint64_t(n) * r / runs; k < uint64_t(n) * (r + 1) / runs; ++k)
            sm.Defined[k] = IsDefined(sm.Value[k]) ? 1 : 0;
    });
    if (!r.Error.empty()) std::cout << r.Error << std::endl;
    std::cout << "Smoothed density, SF " << SmoothingScriptForm(Smoothing) << ": " << r.Defined
              << " of " << n << " cells defined" << std::endl;
    // On irregular FORCs the coarse steps far from the reversal fields leave
    // small windows without the points of a fit: the map is blank there,
    // not zero, and the user is told why.
    if (r.Error.empty() && r.Defined < n && !FieldsLineUp(pts))
        std::cout << "Smoothed density: " << n - r.Defined
                  << " cells left undefined, their windows hold fewer than 10 points or fewer than three fields "
                     "or FORCs: the fields of these FORCs do not line up, and their steps are coarse there; a "
                     "larger smoothing factor defines more of them"
                  << std::endl;
    if (TheScript->Verbose)
        std::cout << "  field step " << pts.h << ", " << r.Threads << " threads, " << ms << " ms"
                  << std::endl;
    SmoothStale = 0;
    ShowDensity();
}

void AGM::ShowDensity() {
    Analysis& an = *TheAnalysis;
    Vbl& VD = an.V(V_Dens);
    const bool rectify = VD.Rectify != 0;
    VD.StartSearch();
    const SmoothedCells& sm = Cells.Smoothed;
    // Runs of cells on every core, each with a range of its own; the ranges
    // taken in the runs' order are that of one pass.
    const uint32_t n = sm.size();
    const unsigned runs = PartsFor(n, CellsPerRun);
    std::vector<std::pair<float, float>> ranges(runs, {1e30f, -1e30f});
    RunParts(runs, [&](unsigned part) {
        float lo = 1e30f, hi = -1e30f;
        for (uint32_t k = uint64_t(n) * part / runs; k < uint64_t(n) * (part + 1) / runs; ++k) {
            float v = sm.Value[k];
            if (ShowSignificance) {
                // A fit without residual (an exact quadratic) gives no measure of
                // its noise: its significance is left undefined.
                const float e = sm.Error[k];
                v = e > 0 ? v / e : SmoothUndefined;
                if (!std::isfinite(v)) v = SmoothUndefined;
            }
            std::fill(PreisNet_Dens + 6 * k, PreisNet_Dens + 6 * k + 6, v);
            if (!IsDefined(v)) continue;
            const float r = rectify ? std::fabs(v) : v;
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        ranges[part] = {lo, hi};
    });
    float lo = 1e30f, hi = -1e30f;
    for (const auto& [l, h] : ranges) {
        lo = std::min(lo, l);
        hi = std::max(hi, h);
    }
    if (lo <= hi) {
        VD.Widen(lo);
        VD.Widen(hi);
    }
    const bool none = !VD.Limited && VD.Max < VD.Min;
    MaxDens = none ? 0.0f : std::fmax(VD.Max, std::fabs(VD.Min));
    if (MaxDens == 0) {
        MaxDens = 1e-30f;
        std::cout << "MaxDens=0! Set to " << 1e-30f << std::endl;
    }
    // A chosen saturated fraction follows the new map.
    if (FractionSaturated > 0) an.SatStale = true;
    if (PreisNet_Info) PreisNet_Info->BufStale = 1;
    an.Stamps.CellDens = NewStamp();
    ShownStale = 0;
    an.DensScaleStale = true;
    an.Stale = true;
}
