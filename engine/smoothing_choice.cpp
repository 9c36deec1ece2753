// Leave-one-out scores of the classic smoothing factors.
#include "engine/smoothing_choice.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>

#include "engine/smoothing_columns.h"
#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"
#include "engine/work_threads.h"

namespace {

constexpr size_t PointsPerThread = 8192;

// The smallest factor whose windows can hold the 10 points a fit needs on a
// lattice: around a cell's centre SF 1 holds 2 x 2.
constexpr int SmallestScoredFactor = 2;

// Factors in a row scored above the lowest score plus its standard error
// before larger ones are no longer tried: past the minimum the bias only grows.
constexpr int RisesBeforeStop = 3;

std::string Num(double v) {
    std::ostringstream os;
    os << v;
    return os.str();
}

struct Tally {
    double r2 = 0, r4 = 0;
    size_t n = 0;
};

// The scored FORCs: every stride-th, starting half a stride in, so that a
// small stride still takes FORCs from the middle of the data.
struct Scored {
    uint32_t Stride = 1, Phase = 0;
    bool Has(uint32_t u) const { return u % Stride == Phase; }
};

// Cells of the cross-validation: Block field steps on a side, so that the
// mixed difference of their corners, the exact density of the cell, carries
// 1/Block^2 of the noise of a single plaquette's. Its own bias, from
// averaging over the cell, stays below that of the narrowest window scored.
constexpr uint32_t Block = 3;

// The cross-validation residuals of the cells whose upper corners lie on the
// scored FORCs among [u0, u1), with half-width w. A cell has its corners at
// points j and j + Block of FORC f and at the two points of FORC f + Block
// with the same fields (within a quarter of a step; elsewhere there is no
// cell). Its residual is the smoothed density at its centre from the window
// without the four corners, less the cell's mixed difference: the corners'
// noise is then independent of the fit, and the mean square is the map's
// mean squared error plus a part that is the same for every SF.
Tally Residuals(const PreparedPoints& p, const ColumnGrid& g, double w, const Scored& sc,
                uint32_t u0, uint32_t u1) {
    Tally t;
    ColumnSweep sweep(p, g, w);
    WindowSums sums;
    const double inv = 1 / p.h;
    const uint32_t nF = static_cast<uint32_t>(p.Forcs.size());
    for (uint32_t u = u0; u < u1 && u + Block < nF; ++u) {
        if (!sc.Has(u)) continue;
        const UsedForc& f = p.Forcs[u];
        const UsedForc& n = p.Forcs[u + Block];
        const double dR = static_cast<double>(f.HR) - n.HR;
        if (!(dR > 0)) continue;
        const double R0 = 0.5 * (static_cast<double>(f.HR) + n.HR);
        const double yf = (f.HR - R0) * inv, yn = (n.HR - R0) * inv;
        uint32_t k = n.First;
        for (uint32_t j = f.First; j + Block < f.End; ++j) {
            const double H1 = p.H[j], H2 = p.H[j + Block], dH = H2 - H1;
            if (!(dH > 0)) continue;
            const double tol = 0.25 * dH / Block;
            while (k + Block < n.End && p.H[k] < H1 - tol) ++k;
            if (k + Block >= n.End) break;
            const double G1 = p.H[k], G2 = p.H[k + Block];
            if (!(std::fabs(G1 - H1) <= tol && std::fabs(G2 - H2) <= tol)) continue;
            const double H0 = 0.25 * (H1 + H2 + G1 + G2);
            const double mf1 = p.Moment(f, j), mf2 = p.Moment(f, j + Block);
            const double mn1 = p.Moment(n, k), mn2 = p.Moment(n, k + Block);
            const double D = -((mf2 - mf1) - (mn2 - mn1)) / (0.5 * (dH + (G2 - G1)) * dR);
            sweep.Sums(H0, R0, sums);
            sums.Add((H1 - H0) * inv, yf, mf1, -1);
            sums.Add((H2 - H0) * inv, yf, mf2, -1);
            sums.Add((G1 - H0) * inv, yn, mn1, -1);
            sums.Add((G2 - H0) * inv, yn, mn2, -1);
            const Fit fit = FitDensity(sums, p.h);
            if (!IsDefined(fit.Value) || !std::isfinite(D)) continue;
            const double r = fit.Value - D;
            t.r2 += r * r;
            t.r4 += r * r * r * r;
            ++t.n;
        }
    }
    return t;
}

// FORC ranges of about equal numbers of scored points.
std::vector<uint32_t> Split(const PreparedPoints& p, const Scored& sc, size_t scored,
                            unsigned parts) {
    std::vector<uint32_t> at{0};
    size_t seen = 0;
    const uint32_t nF = static_cast<uint32_t>(p.Forcs.size());
    for (uint32_t u = 0; u < nF && at.size() < parts; ++u) {
        if (!sc.Has(u)) continue;
        seen += p.Forcs[u].End - p.Forcs[u].First;
        if (seen * parts >= scored * at.size()) at.push_back(u + 1);
    }
    at.push_back(nF);
    return at;
}

// The score of one factor over every thread's share.
Tally ScoreFactor(const PreparedPoints& p, const ColumnGrid& g, double w, const Scored& sc,
                  const std::vector<uint32_t>& at) {
    const unsigned parts = static_cast<unsigned>(at.size() - 1);
    std::vector<Tally> tally(parts);
    auto work = [&](unsigned t) { tally[t] = Residuals(p, g, w, sc, at[t], at[t + 1]); };
    RunParts(parts, work);
    Tally all;
    for (const Tally& t : tally) {
        all.r2 += t.r2;
        all.r4 += t.r4;
        all.n += t.n;
    }
    return all;
}

// Scores from .. to; with stopEarly, ends after RisesBeforeStop factors in a
// row above the lowest score plus its standard error.
void ScoreFactors(const PreparedPoints& p, int from, int to, const Scored& sc, unsigned threads,
                  bool stopEarly, SmoothingChoice& c) {
    size_t scored = 0;
    for (uint32_t u = 0; u < p.Forcs.size(); ++u)
        if (sc.Has(u)) scored += p.Forcs[u].End - p.Forcs[u].First;
    unsigned T = threads ? threads : std::thread::hardware_concurrency();
    // The windows of a scored FORC take all the points around it: the work
    // follows the points, not the cells scored.
    T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(p.Points / PointsPerThread + 1)));
    const size_t budget = 16 * p.Points + (1u << 20);
    const ColumnGrid g = MakeColumnGrid(p, static_cast<uint32_t>(budget / sizeof(WindowSums)));
    T = std::max(1u, std::min<unsigned>(
                         T, static_cast<unsigned>(budget / (size_t(g.K) * sizeof(WindowSums)))));
    const std::vector<uint32_t> at = Split(p, sc, scored, T);
    const double hrSpan = p.Forcs.front().HR - p.Forcs.back().HR;
    double lowest = INFINITY, lowestError = 0;
    int rises = 0;
    for (int sf = from; sf <= to; ++sf) {
        const double w = sf * p.h;
        c.SF.push_back(sf);
        if (w >= p.HMax - p.HMin && w >= hrSpan) {
            c.Score.push_back(NAN);
            c.ScoreError.push_back(NAN);
            c.Points.push_back(0);
            continue;
        }
        const Tally all = ScoreFactor(p, g, w, sc, at);
        const double n = static_cast<double>(all.n);
        const double score = all.n ? all.r2 / n : NAN;
        const double spread = all.n > 1 ? std::max(0.0, all.r4 / n - score * score) : NAN;
        const double error = std::sqrt(spread / n);
        c.Score.push_back(score);
        c.ScoreError.push_back(error);
        c.Points.push_back(all.n);
        if (!std::isfinite(score)) continue;
        if (score < lowest) {
            lowest = score;
            lowestError = error;
            rises = 0;
        } else if (score > lowest + lowestError && ++rises >= RisesBeforeStop && stopEarly) {
            break;
        }
    }
}

// Best, OneSE and Chosen from the scores; Error when there is none.
void Decide(SmoothingChoice& c, int from, int to) {
    size_t best = c.Score.size();
    for (size_t i = 0; i < c.Score.size(); ++i)
        if (std::isfinite(c.Score[i]) && (best == c.Score.size() || c.Score[i] < c.Score[best]))
            best = i;
    if (best == c.Score.size()) {
        c.Error = "Smoothing: no window of " + std::to_string(from) + " to " + std::to_string(to) +
                  " field steps could score a cell";
        return;
    }
    c.Best = c.Chosen = c.SF[best];
    const double limit = c.Score[best] + c.ScoreError[best];
    for (size_t i = 0; i <= best; ++i)
        if (std::isfinite(c.Score[i]) && c.Score[i] <= limit) {
            c.OneSE = c.SF[i];
            break;
        }
}

SmoothingChoice Run(const ForcPoints& pts, int from, int to, unsigned threads, uint32_t stride,
                    bool automatic) {
    SmoothingChoice c;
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
                      " with reversal fields over " + Num(steps) +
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
        ScoreFactors(p, from, to, sc, threads, automatic, c);
    } catch (const std::bad_alloc&) {
        c = SmoothingChoice{};
        c.Error = "Smoothing: not enough memory to score the smoothing factors";
        return c;
    }
    Decide(c, from, to);
    return c;
}

}  // namespace

SmoothingChoice ChooseSmoothingFactor(const ForcPoints& pts, int from, int to, unsigned threads,
                                      uint32_t stride) {
    if (!(from >= 1 && to <= MaxSmoothingFactor && from <= to)) {
        SmoothingChoice c;
        c.Error = "Smoothing: the factors to try, " + std::to_string(from) + " to " +
                  std::to_string(to) + ", are not within 1 to 20";
        return c;
    }
    return Run(pts, from, to, threads, stride, false);
}

SmoothingChoice AutoSmoothingFactor(const ForcPoints& pts, unsigned threads) {
    return Run(pts, SmallestScoredFactor, MaxSmoothingFactor, threads, 1, true);
}
