// Leave-one-out scores of the classic smoothing factors.
#include "engine/smoothing_choice.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <system_error>
#include <thread>

#include "engine/smoothing_columns.h"
#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"

namespace {

// Scores candidate window sizes by how well the fit around a measured point predicts that point's
// own moment. ChooseSmoothingFactor prepares the points and one column grid, which serve the whole
// range of factors because neither depends on the window. For a factor, Residuals sweeps a range
// of FORCs from Split on its own thread and returns sums that are added once the threads have
// joined. The lowest score gives Best, and a last pass looks for a smaller factor that is nearly
// as good.
constexpr size_t PointsPerThread = 8192;

// Plain sums, so the tallies of separate FORC ranges can be added. r4 is kept for the spread of
// the squared residuals.
struct Tally {
    double r2 = 0, r4 = 0;
    size_t n = 0;
};

// The residuals of the FORCs [u0, u1) with half-width w.
Tally Residuals(const PreparedPoints& p, const ColumnGrid& g, double w, uint32_t u0, uint32_t u1) {
    Tally t;
    ColumnSweep sweep(p, g, w);
    WindowSums sums;
    for (uint32_t u = u0; u < u1; ++u) {
        const UsedForc& f = p.Forcs[u];
        for (uint32_t j = f.First; j < f.End; ++j) {
            sweep.Sums(p.H[j], f.HR, sums);
            const double r = LeaveOneOutResidual(sums, p.Moment(f, j));
            // A point whose window gives no finite prediction is left out of n as well, so factors
            // may be scored on different numbers of points.
            if (!std::isfinite(r)) continue;
            t.r2 += r * r;
            t.r4 += r * r * r * r;
            ++t.n;
        }
    }
    return t;
}

// FORC ranges of about equal numbers of points.
std::vector<uint32_t> Split(const PreparedPoints& p, unsigned parts) {
    std::vector<uint32_t> at{0};
    size_t seen = 0;
    const uint32_t nF = static_cast<uint32_t>(p.Forcs.size());
    for (uint32_t u = 0; u < nF && at.size() < parts; ++u) {
        seen += p.Forcs[u].End - p.Forcs[u].First;
        // Cuts after the FORC that reaches the next equal share. Three FORCs of 10 points in 2
        // parts: 10 * 2 < 30, then 20 * 2 >= 30, giving [0, 2) and [2, 3). A FORC is not divided,
        // so few FORCs can give fewer ranges than asked.
        if (seen * parts >= p.Points * at.size()) at.push_back(u + 1);
    }
    at.push_back(nF);
    return at;
}

}  // namespace

SmoothingChoice ChooseSmoothingFactor(const ForcPoints& pts, int from, int to, unsigned threads) {
    SmoothingChoice c;
    if (!(from >= 1 && to <= MaxSmoothingFactor && from <= to)) {
        c.Error = "Smoothing: the factors to try, " + std::to_string(from) + " to " +
                  std::to_string(to) + ", are not within 1 to 20";
        return c;
    }
    PreparedPoints p;
    c.Error = PreparePoints(pts, p);
    if (!c.Error.empty()) return c;
    unsigned T = threads ? threads : std::thread::hardware_concurrency();
    // 20000 points allow 20000 / 8192 + 1 = 3 threads. The outer max also covers
    // hardware_concurrency returning 0.
    T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(p.Points / PointsPerThread + 1)));
    try {
        const size_t budget = 16 * p.Points + (1u << 20);
        const ColumnGrid g = MakeColumnGrid(p, static_cast<uint32_t>(budget / sizeof(WindowSums)));
        // A sweep owns g.K column sums, so the thread count is cut until the sets together fit the
        // budget.
        T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(
                                                   budget / (size_t(g.K) * sizeof(WindowSums)))));
        const std::vector<uint32_t> at = Split(p, T);
        const unsigned parts = static_cast<unsigned>(at.size() - 1);
        const double hrSpan = p.Forcs.front().HR - p.Forcs.back().HR;
        for (int sf = from; sf <= to; ++sf) {
            const double w = sf * p.h;
            c.SF.push_back(sf);
            if (w >= p.HMax - p.HMin && w >= hrSpan) {
                // Placeholders keep the four vectors parallel, so an index found in Score also
                // fits SF.
                c.Score.push_back(NAN);
                c.ScoreError.push_back(NAN);
                c.Points.push_back(0);
                continue;
            }
            std::vector<Tally> tally(parts);
            auto work = [&](unsigned t) { tally[t] = Residuals(p, g, w, at[t], at[t + 1]); };
            std::vector<std::thread> pool;
            std::vector<unsigned> here{0};
            for (unsigned t = 1; t < parts; ++t) {
                try {
                    pool.emplace_back(work, t);
                } catch (const std::system_error&) {
                    here.push_back(t);
                }
            }
            for (unsigned t : here) work(t);
            for (std::thread& th : pool) th.join();
            Tally all;
            for (const Tally& t : tally) {
                all.r2 += t.r2;
                all.r4 += t.r4;
                all.n += t.n;
            }
            const double n = static_cast<double>(all.n);
            const double score = all.n ? all.r2 / n : NAN;
            // Variance of the squared residuals: squares 1 and 3 give 10 / 2 - 2 * 2 = 1, and a
            // standard error of sqrt(1 / 2) = 0.71. The max stops rounding from handing sqrt a
            // negative number.
            const double spread = all.n > 1 ? std::max(0.0, all.r4 / n - score * score) : NAN;
            c.Score.push_back(score);
            c.ScoreError.push_back(std::sqrt(spread / n));
            c.Points.push_back(all.n);
        }
    } catch (const std::bad_alloc&) {
        // Drops the scores gathered so far, so a failed run carries just its message.
        c = SmoothingChoice{};
        c.Error = "Smoothing: not enough memory to score the smoothing factors";
        return c;
    }
    size_t best = c.Score.size();
    for (size_t i = 0; i < c.Score.size(); ++i)
        if (std::isfinite(c.Score[i]) && (best == c.Score.size() || c.Score[i] < c.Score[best]))
            best = i;
    if (best == c.Score.size()) {
        c.Error = "Smoothing: no window of " + std::to_string(from) + " to " + std::to_string(to) +
                  " field steps could predict a point";
        return c;
    }
    c.Best = c.SF[best];
    // With scores 5, 3.2, 3.0 and an error of 0.3 on the last, the limit is 3.3 and the second
    // factor is taken.
    const double limit = c.Score[best] + c.ScoreError[best];
    for (size_t i = 0; i <= best; ++i)
        if (std::isfinite(c.Score[i]) && c.Score[i] <= limit) {
            c.OneSE = c.SF[i];
            break;
        }
    return c;
}
