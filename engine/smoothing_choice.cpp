// Cross-validation scores of the classic smoothing factors over the whole
// map and over its signal region.
#include "engine/smoothing_choice.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>
#include <thread>

#include "core/number_text.h"
#include "engine/smoothing_cv.h"
#include "engine/smoothing_region.h"
#include "engine/smoothing_sums.h"
#include "engine/work_threads.h"

namespace {

// The smallest factor whose windows can hold the 10 points a fit needs on a
// lattice: around a cell's centre SF 1 holds 2 x 2.
constexpr int SmallestScoredFactor = 2;

// Cell ranges of about equal size, each starting on a new FORC where one is
// near, so that few strips are built twice.
std::vector<size_t> Split(const std::vector<CvCell>& cells, unsigned parts) {
    const size_t n = cells.size();
    std::vector<size_t> at{0};
    for (unsigned t = 1; t < parts; ++t) {
        size_t b = std::max(at.back(), n * t / parts);
        while (b > 0 && b < n && cells[b].f == cells[b - 1].f) ++b;
        at.push_back(b);
    }
    at.push_back(n);
    return at;
}

// The lattice's cells; the interpolated ones where fewer than a quarter of
// the scored points start a lined-up cell of the lattice (the FORCs' fields
// do not line up) and the interpolation finds more than are lined up.
std::vector<CvCell> ChooseCells(const PreparedPoints& p, const Scored& sc, bool& scattered) {
    std::vector<CvCell> cells = FindCells(p, sc);
    scattered = false;
    const size_t linedUp = LinedUpCells(p, cells);
    if (LatticeCellsSuffice(p, sc, linedUp)) return cells;
    std::vector<CvCell> other = FindScatteredCells(p, sc);
    if (other.size() <= linedUp) return cells;
    scattered = true;
    return other;
}

// The scoring passes and what they share.
struct Passes {
    const PreparedPoints& p;
    bool scattered = false;  // set by ChooseCells: declared before cells
    std::vector<CvCell> cells;
    ColumnGrid grid;
    std::vector<size_t> at;
    std::vector<std::vector<double>> resid;  // per factor tried, per cell
    std::vector<double> significance;        // per cell, at the reference factor

    Passes(const PreparedPoints& pts, const Scored& sc, unsigned threads)
        : p(pts), cells(ChooseCells(pts, sc, scattered)) {
        unsigned T = threads ? threads : std::thread::hardware_concurrency();
        // The windows of a scored FORC take all the points around it: the
        // work follows the points, not the cells scored.
        T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(p.Points / PointsPerThread + 1)));
        const size_t budget = ColumnSumsBudget(p.Points);
        grid = MakeColumnGrid(p, static_cast<uint32_t>(budget / sizeof(WindowSums)));
        T = std::max(1u, std::min<unsigned>(
                             T, static_cast<unsigned>(budget / (size_t(grid.K) * sizeof(WindowSums)))));
        at = Split(cells, T);
    }
    void Run(int sf, bool reference) {
        resid.emplace_back(cells.size(), NAN);
        double* r = resid.back().data();
        if (reference) significance.assign(cells.size(), NAN);
        double* s = reference ? significance.data() : nullptr;
        const double w = sf * p.h;
        RunParts(static_cast<unsigned>(at.size() - 1),
                 [&](unsigned t) { ClassicResiduals(p, grid, w, cells, at[t], at[t + 1], r, s); });
    }
    // The reference map's standing-out cells, grown by its window.
    std::vector<uint8_t> Region(int reference, size_t& seeds) const {
        std::vector<double> H, R;
        std::vector<uint8_t> seed;
        seeds = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            H.push_back(cells[i].H0);
            R.push_back(cells[i].R0);
            const bool out = std::fabs(significance[i]) > SignalSignificance;
            seed.push_back(out);
            seeds += out;
        }
        return GrowRegion(H, R, seed, reference * p.h, p.h);
    }
};

size_t Most(const std::vector<size_t>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Cells each factor defined, over the cells with in[i] (all when null).
std::vector<size_t> DefinedCells(const std::vector<std::vector<double>>& resid, const uint8_t* in) {
    std::vector<size_t> defined;
    for (const std::vector<double>& r : resid) {
        size_t n = 0;
        for (size_t i = 0; i < r.size(); ++i) n += (!in || in[i]) && std::isfinite(r[i]);
        defined.push_back(n);
    }
    return defined;
}

// The first factor that defines nine in ten of the cells some factor defines.
size_t FirstDefining(const std::vector<size_t>& defined) {
    const size_t most = Most(defined);
    size_t k = 0;
    while (k + 1 < defined.size() && 10 * defined[k] < 9 * most) ++k;
    return k;
}

// On interpolated cells, where small windows leave the coarse steps
// undefined: the signal region is picked at the first factor that defines
// nine in ten of the map's cells (SF 3 at the least), so that it lies where
// the map is defined, not only where the steps are fine; and the factors
// that leave more than a tenth of the region's cells undefined (of the
// map's, without a region) are no candidates: they are dropped.
std::vector<uint8_t> KeepDefining(Passes& run, std::vector<std::vector<double>>& sig, SmoothingChoice& c) {
    std::vector<uint8_t> region;
    size_t k = FirstDefining(DefinedCells(run.resid, nullptr));
    while (k + 1 < c.SF.size() && c.SF[k] < SignalReferenceFactor) ++k;
    if (!sig[k].empty()) {
        run.significance = sig[k];
        c.Reference = c.SF[k];
        region = run.Region(c.Reference, c.SignalSeeds);
    }
    const bool bySignal = c.SignalSeeds > 0;
    const size_t k0 = FirstDefining(DefinedCells(run.resid, bySignal ? region.data() : nullptr));
    if (k0 > 0) {
        c.Undefining = c.SF[k0 - 1];
        c.UndefiningInSignal = bySignal;
        c.SF.erase(c.SF.begin(), c.SF.begin() + k0);
        run.resid.erase(run.resid.begin(), run.resid.begin() + k0);
    }
    return region;
}

// Scores from .. to; with stopEarly, ends once both regions' scores only rose.
void ScoreFactors(const PreparedPoints& p, int from, int to, const Scored& sc, unsigned threads,
                  bool stopEarly, SmoothingChoice& c, CvData* keep) {
    Passes run(p, sc, threads);
    c.Scattered = run.scattered;
    // Interpolated cells on coarse steps are defined only for the wider
    // windows: each factor's score takes more cells than the last, so the
    // scores are no series to stop on. Every factor is tried, each with its
    // significance; the paired differences compare two factors on the cells
    // they share.
    if (run.scattered) stopEarly = false;
    std::vector<std::vector<double>> sig;
    const double hrSpan = p.Forcs.front().HR - p.Forcs.back().HR;
    const int reference = std::max(from, std::min(to, SignalReferenceFactor));
    std::vector<uint8_t> region;
    for (int sf = from; sf <= to; ++sf) {
        const double w = sf * p.h;
        c.SF.push_back(sf);
        if (w >= p.HMax - p.HMin && w >= hrSpan) {
            // A window over all the data has no local density to score.
            run.resid.emplace_back(run.cells.size(), NAN);
            if (run.scattered) sig.emplace_back();
            continue;
        }
        run.Run(sf, run.scattered || sf == reference);
        if (run.scattered) {
            sig.push_back(std::move(run.significance));
            continue;
        }
        if (sf == reference && !run.significance.empty()) {
            region = run.Region(reference, c.SignalSeeds);
            c.Reference = reference;
        }
        if (!stopEarly || region.empty()) continue;
        // A region too small to decide does not hold the search up.
        const RegionScores signal = ScoreRegion(c.SF, run.resid, region.data());
        const bool signalDone = Most(signal.Cells) < MinSignalCells || ScoresOnlyRise(signal);
        if (signalDone && ScoresOnlyRise(ScoreRegion(c.SF, run.resid, nullptr))) break;
    }
    if (run.scattered && !c.SF.empty()) region = KeepDefining(run, sig, c);
    c.Map = ScoreRegion(c.SF, run.resid, nullptr);
    if (!region.empty()) c.Signal = ScoreRegion(c.SF, run.resid, region.data());
    if (!keep) return;
    keep->Cells = std::move(run.cells);
    keep->Resid = std::move(run.resid);
    keep->Region = std::move(region);
}

// Chosen from the scores by the rule; Error when there is none.
void Decide(SmoothingChoice& c, int from, int to) {
    if (c.Map.Lowest == 0) {
        c.Error = "Smoothing: no window of " + std::to_string(from) + " to " + std::to_string(to) +
                  " field steps could score a cell";
        return;
    }
    if (c.Rule == SmoothingRule::Map) {
        c.Chosen = c.Map.Lowest;
        return;
    }
    const size_t cells = Most(c.Signal.Cells);
    if (c.SignalSeeds == 0) {
        c.Reason = "no cell's density at SF " + std::to_string(c.Reference) + " stands out from its error by " +
                   ShortNumber(SignalSignificance);
    } else if (cells < MinSignalCells || c.Signal.Plateau == 0) {
        c.Reason = "the signal region holds " + std::to_string(cells) + " scored cells, fewer than " +
                   std::to_string(MinSignalCells);
    } else {
        c.SignalDecided = true;
        c.Chosen = c.Signal.Plateau;
        return;
    }
    c.Chosen = c.Map.Plateau;
}

SmoothingChoice Run(const ForcPoints& pts, int from, int to, unsigned threads, uint32_t stride,
                    bool automatic, SmoothingRule rule, CvData* keep) {
    SmoothingChoice c;
    c.Rule = rule;
    PreparedPoints p;
    c.Error = PreparePoints(pts, p);
    if (!c.Error.empty()) return c;
    c.UsedPoints = p.Points;
    if (automatic) {
        // 2 SF + 1 field steps at most half the span of reversal fields.
        const double steps = (p.Forcs.front().HR - p.Forcs.back().HR) / p.h;
        const double largest = std::floor((steps / 2 - 1) / 2 + 1e-9);
        c.Largest = static_cast<int>(std::min<double>(MaxSmoothingFactor, std::max(0.0, largest)));
        to = c.Largest;
        if (to < from) {
            const size_t n = p.Forcs.size();
            c.Error = "Smoothing: " + std::to_string(n) + (n == 1 ? " FORC" : " FORCs") +
                      " with reversal fields over " + ShortNumber(steps) +
                      " field steps, too few for a window: SF 2 needs 10 steps";
            return c;
        }
        stride = static_cast<uint32_t>((p.Points + MaxScoredPoints - 1) / MaxScoredPoints);
    }
    Scored sc;
    sc.Stride = std::max<uint32_t>(1, stride);
    sc.Phase = sc.Stride / 2;
    c.Stride = sc.Stride;
    try {
        ScoreFactors(p, from, to, sc, threads, automatic, c, keep);
    } catch (const std::bad_alloc&) {
        c = SmoothingChoice{};
        c.Error = "Smoothing: not enough memory to score the smoothing factors";
        return c;
    }
    Decide(c, from, to);
    if (keep) keep->Points = std::move(p);
    return c;
}

}  // namespace

SmoothingChoice ChooseSmoothingFactor(const ForcPoints& pts, int from, int to, unsigned threads,
                                      uint32_t stride, SmoothingRule rule) {
    if (!(from >= 1 && to <= MaxSmoothingFactor && from <= to)) {
        SmoothingChoice c;
        c.Error = "Smoothing: the factors to try, " + std::to_string(from) + " to " +
                  std::to_string(to) + ", are not within 1 to 20";
        return c;
    }
    return Run(pts, from, to, threads, stride, false, rule, nullptr);
}

SmoothingChoice AutoSmoothingFactor(const ForcPoints& pts, SmoothingRule rule, unsigned threads, CvData* keep) {
    return Run(pts, SmallestScoredFactor, MaxSmoothingFactor, threads, 1, true, rule, keep);
}
