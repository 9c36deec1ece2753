// The automatic variable smoothing.
#include "engine/smoothing_vary.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <thread>

#include "engine/smoothing_cv.h"
#include "engine/work_threads.h"

namespace {

// Field steps from an axis within which a cell counts as near it, and the
// width of the bands whose plateaus give the growth.
constexpr double NearAxis = 3;
constexpr double BandWidth = 5;
// Fewest cells for a group of cells to give a plateau of its own.
constexpr size_t MinGroupCells = 30;

// The plateau of the cells that pass keep; 0 when they are too few.
int PlateauOf(const SmoothingChoice& c, const CvData& d, const std::function<bool(size_t)>& keep) {
    std::vector<uint8_t> in(d.Cells.size(), 0);
    size_t n = 0;
    for (size_t i = 0; i < in.size(); ++i) n += in[i] = keep(i);
    if (n < MinGroupCells) return 0;
    return ScoreRegion(c.SF, d.Resid, in.data()).Plateau;
}

// The distance in field steps from an axis at which the bands' plateaus
// first reach far; the farthest band's centre when none does.
double ReachDistance(const SmoothingChoice& c, const CvData& d, const std::function<double(const CvCell&)>& dist,
                     int far) {
    double farthest = 0;
    for (const CvCell& cell : d.Cells) farthest = std::max(farthest, dist(cell));
    for (double lo = 0; lo < farthest; lo += BandWidth) {
        const int pl = PlateauOf(c, d, [&](size_t i) {
            const double x = dist(d.Cells[i]);
            return x >= lo && x < lo + BandWidth;
        });
        if (pl >= far) return std::max(1.0, lo + BandWidth / 2);
    }
    return std::max(1.0, farthest);
}

struct Paired {
    double mean = NAN, error = NAN;
};

// Mean and standard error of rv^2 - rf^2 over the cells in region (all when null).
Paired Compare(const std::vector<double>& rv, const std::vector<double>& rf, const uint8_t* in) {
    double s = 0, s2 = 0;
    size_t n = 0;
    for (size_t i = 0; i < rv.size(); ++i) {
        if ((in && !in[i]) || !std::isfinite(rv[i]) || !std::isfinite(rf[i])) continue;
        const double v = rv[i] * rv[i] - rf[i] * rf[i];
        s += v, s2 += v * v, ++n;
    }
    Paired p;
    if (n < 2) return p;
    p.mean = s / n;
    p.error = std::sqrt(std::max(0.0, s2 / n - p.mean * p.mean) / n);
    return p;
}

const std::vector<double>& ResidOf(const SmoothingChoice& c, const CvData& d, int sf) {
    const size_t k = std::find(c.SF.begin(), c.SF.end(), sf) - c.SF.begin();
    return d.Resid[k];
}

}  // namespace

SmoothingSettings VaryChoice::Settings() const {
    if (Chosen) return Vary;
    SmoothingSettings s;
    s.SF = Fixed.Chosen;
    return s;
}

VaryChoice AutoVariableSmoothing(const ForcPoints& pts, unsigned threads) {
    VaryChoice v;
    CvData d;
    v.Fixed = AutoSmoothingFactor(pts, SmoothingRule::Signal, threads, &d);
    const SmoothingChoice& c = v.Fixed;
    if (!c.Error.empty()) {
        v.Reason = c.Error;
        return v;
    }
    if (!c.SignalDecided) {
        v.Reason = "no signal region to find the near-axis factors: " + c.Reason;
        return v;
    }
    const double h = d.Points.h;
    const auto inSignal = [&](size_t i) { return d.Region[i] != 0; };
    const int ridge = PlateauOf(c, d, [&](size_t i) { return inSignal(i) && std::fabs(d.Cells[i].Hb()) <= NearAxis * h; });
    const int lowHc = PlateauOf(c, d, [&](size_t i) { return inSignal(i) && d.Cells[i].Hc() <= NearAxis * h; });
    const int far = PlateauOf(c, d, [&](size_t i) { return !inSignal(i); });
    const int signal = c.Signal.Plateau;
    constexpr double Root2 = 1.4142135623730951;
    SmoothingSettings s;
    s.Variable = true;
    s.SF = std::max({far ? far : c.Map.Plateau, ridge, lowHc, signal});
    s.SF = std::max(1, static_cast<int>(std::lround(s.SF / Root2)));
    const double S = s.SF;
    s.Sb0 = static_cast<float>(std::clamp((ridge ? ridge : signal) / Root2, 1.0, S));
    s.Sc0 = static_cast<float>(std::clamp((lowHc ? lowHc : signal) / Root2, 1.0, S));
    // The classic factor the bands reach stands for S.
    const int farClassic = static_cast<int>(std::lround(S * Root2));
    const double reachB = ReachDistance(c, d, [&](const CvCell& k) { return std::fabs(k.Hb()) / h; }, farClassic);
    const double reachC = ReachDistance(c, d, [&](const CvCell& k) { return k.Hc() / h; }, farClassic);
    s.Lb = static_cast<float>((S - s.Sb0) / reachB);
    s.Lc = static_cast<float>((S - s.Sc0) / reachC);
    if (!CheckSmoothing(s).empty()) {
        v.Reason = CheckSmoothing(s);
        return v;
    }
    v.Vary = s;
    // The variable windows' residuals on the same cells.
    std::vector<double> rv(d.Cells.size(), NAN);
    unsigned T = threads ? threads : std::thread::hardware_concurrency();
    T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(d.Cells.size() / 2048 + 1)));
    RunParts(T, [&](unsigned t) {
        for (size_t i = d.Cells.size() * t / T; i < d.Cells.size() * (t + 1) / T; ++i)
            rv[i] = VariableResidual(d.Points, s, d.Cells[i]);
    });
    v.SignalAgainst = c.Signal.Lowest;
    v.MapAgainst = c.Map.Lowest;
    const Paired ps = Compare(rv, ResidOf(c, d, v.SignalAgainst), d.Region.data());
    const Paired pm = Compare(rv, ResidOf(c, d, v.MapAgainst), nullptr);
    v.SignalExcess = ps.mean, v.SignalExcessError = ps.error;
    v.MapExcess = pm.mean, v.MapExcessError = pm.error;
    // Better in the signal region by more than the paired error, where it
    // is meant to help, and not worse over the whole map.
    v.Chosen = ps.mean < -ps.error && pm.mean < 0;
    if (!v.Chosen) {
        const bool signalWorse = !(ps.mean < -ps.error);
        const Paired& worse = signalWorse ? ps : pm;
        std::ostringstream why;
        why << "variable smoothing " << SmoothingScriptForm(s) << " scored " << worse.mean << " +- " << worse.error
            << " against SF " << (signalWorse ? v.SignalAgainst : v.MapAgainst)
            << (signalWorse ? " in the signal region, not better by its error" : " over the whole map, not better");
        v.Reason = why.str();
    }
    return v;
}
