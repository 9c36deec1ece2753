// The corrections that turn the raw points into the ones every computation
// and the display use (DriftCor), and the reversible moment at any field,
// interpolated on HNet (InterpMr).
#include <cmath>
#include <iostream>
#include <vector>

#include "core/fatal.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/forc_runs.h"
#include "engine/work_threads.h"

namespace {

// The extent of one variable over the data, gathered in registers and handed
// to the variable once (the same result as widening it value by value).
struct Extent {
    explicit Extent(const Vbl& v) : rectify(v.Rectify != 0) {}
    bool rectify;
    float lo = 1e30f, hi = -1e30f;
    void Add(float v) {
        if (rectify) v = std::fabs(v);
        if (v < lo) lo = v;  // a NaN widens nothing
        if (v > hi) hi = v;
    }
    // The extent of values met after those of this one (the same bounds as
    // adding them one by one).
    void Then(const Extent& later) {
        if (later.lo < lo) lo = later.lo;
        if (later.hi > hi) hi = later.hi;
    }
    void WidenInto(Vbl& v) const {
        if (lo > hi) return;
        v.Widen(lo);
        v.Widen(hi);
    }
};

// Points a thread takes at least: fewer are not worth its start.
constexpr uint32_t PointsPerRun = 1 << 15;

}  // namespace

void AGM::DriftCor() {
    Analysis& an = *TheAnalysis;
    Vbl& VH = an.V(V_H);
    Vbl& VHR = an.V(V_HR);
    Vbl& VM = an.V(V_M);
    Vbl& VHc = an.V(V_Hc);
    VHc.StartSearch();
    VM.StartSearch();
    VH.StartSearch();
    VHR.StartSearch();

    const float s = SlopeCorrection;
    const float N = Interaction;
    const float hScale = 1 + s * N;
    // Synthesized data have no drift values; the drift term is then zero.
    const bool drift = DriftOn && DriftM;
    // New raw points give new fields; otherwise the fields change only with
    // the interaction (a slope or drift key leaves them as they are, and the
    // display then keeps its field buffers).
    const bool freshPoints = FORCNet_Info->DataStale != 0;
    // Runs of FORCs on every core, each with extents of its own that are
    // then taken in the runs' order. Only the first points, on the calling
    // thread's run, have a line to print.
    struct Run {
        Extent eH, eHR, eM, eHc;
        bool fieldsChanged;
    };
    const uint32_t nForc = iStart ? NForc : 0;
    const uint32_t points = iStart ? iStart[nForc] : 0;
    const unsigned parts = PartsFor(points, PointsPerRun);
    const std::vector<uint32_t> at = ForcRuns(iStart, nForc, points, parts);
    std::vector<Run> runs(parts, Run{Extent(VH), Extent(VHR), Extent(VM), Extent(VHc), freshPoints});
    RunParts(parts, [&](unsigned r) {
        Extent& eH = runs[r].eH;
        Extent& eHR = runs[r].eHR;
        Extent& eM = runs[r].eM;
        Extent& eHc = runs[r].eHc;
        bool& fieldsChanged = runs[r].fieldsChanged;
        for (uint32_t f = at[r]; f < at[r + 1]; ++f) {
            const float dM = drift ? DriftFactor * DriftM[f] : 0.0f;
            const uint32_t a = iStart[f], e = iStart[f + 1];
            float HR = 0;
            for (uint32_t j = a; j < e; ++j) {
                const float h = HData[j], m = MData[j];
                const float mSlope = m + s * h;
                MCor[j] = mSlope - dM;
                // The interaction field uses the slope-corrected moment, not the drift.
                const float hc = hScale * h + N * m;
                if (!freshPoints) fieldsChanged |= !(HCor[j] == hc);
                HCor[j] = hc;
                if (DriftOn && j < 4)
                    std::cout << "On FORC #" << f << " DriftCor from M=" << mSlope << " to M=" << MCor[j]
                              << std::endl;
                eM.Add(MCor[j]);
                eH.Add(hc);
                if (j == a) {
                    HR = hc;
                    eHR.Add(HR);
                }
                eHc.Add((hc - HR) / 2);
                eH.Add((HR + hc) / 2);
            }
        }
    });
    Extent eH(VH), eHR(VHR), eM(VM), eHc(VHc);
    bool fieldsChanged = freshPoints;
    for (const Run& r : runs) {
        eH.Then(r.eH);
        eHR.Then(r.eHR);
        eM.Then(r.eM);
        eHc.Then(r.eHc);
        fieldsChanged |= r.fieldsChanged;
    }
    eH.WidenInto(VH);
    eHR.WidenInto(VHR);
    eM.WidenInto(VM);
    eHc.WidenInto(VHc);

    // The first key press changes a correction by about 5 % of the data's
    // extent; with no extent there is nothing to scale by, so the step stays
    // unchosen until data with an extent arrive.
    const float extH = VH.Max - VH.Min;
    const float extM = VM.Max - VM.Min;
    if (extH > 0 && extM > 0) {
        if (InteractionStep == 1e30f) InteractionStep = 0.05f * extH / extM;
        if (SlopeStep == 1e30f) SlopeStep = 0.05f * extM / extH;
    }

    if (fieldsChanged) an.Stamps.HCor = NewStamp();
    an.Stamps.MCor = NewStamp();
    an.CursorStale = true;
    an.ScaleStale = true;
    std::cout << "Field ranges:" << VH << VHR << std::endl << VM << std::endl << VHc << std::endl;
}

float AGM::InterpMr(uint32_t& hint, float H) {
    const bool verbose = TheScript->Verbose;
    const uint32_t nv = HNet_Info->NV;
    uint32_t i = hint;
    if (verbose) std::cout << "Start InterpMr, i=" << i << ", H=" << H << std::endl;
    if (!HQ || !Mr || i + 1 >= nv) FatalStop("Error in InterpMr");
    while (H > HQ[i + 1]) {
        if (verbose)
            std::cout << "Found interval " << i << "-" << (i + 1) << "," << HQ[i] << " to " << HQ[i + 1]
                      << " < H=" << H;
        ++i;
        hint = i;
        if (i + 1 == nv) {
            std::cout << "H=" << H << " outside HNet..[" << (i + 1) << "] in InterpMr, ";
            FatalStop("!");
        }
    }
    if (verbose) std::cout << "H=" << H << " in HQ interval " << HQ[i] << " to " << HQ[i + 1];
    const float d = HQ[i + 1] - HQ[i];
    if (!(d > 0)) FatalStop("denom<=0 in InterpMr");
    // Below HQ[i] (only at the first node) this extrapolates along the segment.
    return ((H - HQ[i]) * Mr[i + 1] + (HQ[i + 1] - H) * Mr[i]) / d;
}
