#include "engine/end_points.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/named_values.h"
#include "engine/agm.h"
#include "engine/forc_runs.h"
#include "engine/netinfo.h"
#include "engine/work_threads.h"

bool EndPointModeFromName(const std::string& name, EndPointMode& mode) {
    static const NamedValue<EndPointMode> names[] = {
        {"keep", EndPointMode::Keep}, {"extrapolate", EndPointMode::Extrapolate}, {"drop", EndPointMode::Drop}};
    return ValueOfName(names, name, mode);
}

const char* EndPointModeName(EndPointMode mode) {
    switch (mode) {
        case EndPointMode::Extrapolate: return "extrapolate";
        case EndPointMode::Drop: return "drop";
        default: return "keep";
    }
}

bool LastStepOffGrid(double lastStep, double medianStep) {
    if (!(medianStep > 0) || !std::isfinite(lastStep)) return false;
    return lastStep > 1.2 * medianStep || std::fabs(lastStep - medianStep) > 0.1 * medianStep;
}

namespace {

// Points a thread takes at least: fewer are not worth its wake-up.
constexpr std::size_t PointsPerRun = 1 << 14;

// The median of the steps of points a .. last-1 (the last step left out).
double MedianStep(const float* H, uint32_t a, uint32_t last) {
    std::vector<double> steps;
    for (uint32_t j = a + 1; j < last; ++j) steps.push_back(double(H[j]) - H[j - 1]);
    if (steps.empty()) return NAN;
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    return steps[steps.size() / 2];
}

// The reader's record of the longest FORC and the HNet room it asks for,
// made again after points were removed.
void RecountLongest(AGM& a) {
    a.LongFORC_H = -1.0e30f;
    a.LongFORC = 0;
    for (uint16_t f = 0; f < a.NForc; ++f) {
        if (a.iStart[f + 1] == a.iStart[f]) continue;
        const float last = a.HData[a.iStart[f + 1] - 1];
        if (last > a.LongFORC_H) {
            a.LongFORC_H = last;
            a.LongFORC = f;
        }
    }
    const uint32_t longPoints = a.NForc > 0 ? a.iStart[a.LongFORC + 1] - a.iStart[a.LongFORC] : 0;
    a.HNet_Info->NVNeed = longPoints - a.LongFORC + a.NForc + 2;
}

}  // namespace

uint32_t TreatEndPoints(AGM& a, EndPointMode mode) {
    if (!a.iStart || !a.HData || !a.MData || a.NForc == 0) return 0;
    float* H = a.HData;
    float* M = a.MData;
    // Each FORC's median step on every core: a FORC's points stay where they
    // were read until it is worked on below, whatever was removed before it.
    std::vector<double> medians(a.NForc, NAN);
    const unsigned runs = PartsFor(a.iStart[a.NForc], PointsPerRun, a.NForc);
    const std::vector<uint32_t> at = ForcRuns(a.iStart, a.NForc, a.iStart[a.NForc], runs);
    RunParts(runs, [&](unsigned r) {
        for (uint32_t f = at[r]; f < at[r + 1]; ++f)
            if (a.iStart[f + 1] - a.iStart[f] >= 4) medians[f] = MedianStep(H, a.iStart[f], a.iStart[f + 1] - 1);
    });
    uint32_t count = 0, removed = 0;
    for (uint16_t f = 0; f < a.NForc; ++f) {
        const uint32_t start = a.iStart[f], end = a.iStart[f + 1];
        // The start moves down by the points removed before this FORC.
        a.iStart[f] = start - removed;
        uint32_t keep = end - start;
        const uint32_t last = end - 1;
        if (keep >= 4) {
            const double med = medians[f];
            if (LastStepOffGrid(double(H[last]) - H[last - 1], med)) {
                ++count;
                if (mode == EndPointMode::Extrapolate) {
                    const double h1 = H[last - 1], h2 = H[last - 2];
                    const double slope = h1 != h2 ? (double(M[last - 1]) - M[last - 2]) / (h1 - h2) : 0.0;
                    const float m = static_cast<float>(M[last - 1] + slope * med);
                    H[last] = static_cast<float>(h1 + med);
                    if (std::isfinite(m)) M[last] = m;
                    // Not measured: the smoothing fits leave it out.
                    a.MarkMomentReplaced(last);
                } else if (mode == EndPointMode::Drop) {
                    --keep;
                }
            }
        }
        if (removed > 0 || keep < end - start) {
            std::copy(H + start, H + start + keep, H + start - removed);
            std::copy(M + start, M + start + keep, M + start - removed);
        }
        removed += (end - start) - keep;
    }
    a.iStart[a.NForc] -= removed;
    if (removed > 0) {
        a.FORCNet_Info->NV = a.iStart[a.NForc];
        a.FORCNet_Info->NBytes = static_cast<int32_t>(4 * a.FORCNet_Info->NV);
        a.FORCNet_Info->Resized = 1;
        a.FORCNet_Info->DataStale = 1;
        RecountLongest(a);
    }
    if (count > 0 && mode == EndPointMode::Extrapolate) a.FORCNet_Info->DataStale = 1;
    return count;
}

std::string EndPointLine(uint32_t n, uint16_t forcs, EndPointMode mode) {
    std::string line = "End points: " + std::to_string(n) + " of " + std::to_string(forcs) +
                       " FORCs end off the field grid";
    if (n == 0) return line;
    if (mode == EndPointMode::Extrapolate) return line + "; their last points were put on it, extrapolated";
    if (mode == EndPointMode::Drop) return line + "; their last points were left out";
    return line + "; kept as measured";
}
