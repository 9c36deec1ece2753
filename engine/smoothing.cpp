// The smoothed FORC density over a list of evaluation points: checks, the
// split over threads, and the fit at every point.
#include "engine/smoothing.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <sstream>
#include <system_error>
#include <thread>
#include <vector>

#include "core/number_text.h"
#include "engine/density_cells.h"
#include "engine/smoothing_columns.h"
#include "engine/smoothing_direct.h"
#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"
#include "engine/work_threads.h"

namespace {

// A window that holds every point wherever it stands has no local density
// to give: the map would be one quadratic fitted to the whole data set.
std::string CheckWindowAgainstData(const PreparedPoints& p, const SmoothingSettings& s) {
    const double w = s.SF * p.h;
    const double hrHi = p.Forcs.front().HR, hrLo = p.Forcs.back().HR;
    if (w >= p.HMax - p.HMin && w >= hrHi - hrLo)
        return "Smoothing: the window of " + std::to_string(s.SF) + " field steps (" + ShortNumber(w) +
               ") spans all the data, fields " + ShortNumber(p.HMin) + " to " + ShortNumber(p.HMax) +
               " and reversal fields " + ShortNumber(hrLo) + " to " + ShortNumber(hrHi);
    return "";
}

// Where the density is wanted: the points (H0[i], HR0[i]), or the centres of
// the plaquette cells of HI and HR.
struct EvalPoints {
    const float* H0 = nullptr;
    const float* HR0 = nullptr;
    const float* HI = nullptr;
    const float* HR = nullptr;
    float H(size_t i) const {
        if (!HI) return H0[i];
        const CellCorners c = CornersOfCell(HI, HR, static_cast<uint32_t>(i));
        return 0.5f * (c.H1 + c.H2);
    }
    float R(size_t i) const {
        if (!HI) return HR0[i];
        const CellCorners c = CornersOfCell(HI, HR, static_cast<uint32_t>(i));
        return 0.5f * (c.HRf + c.HRg);
    }
};

struct Job {
    const PreparedPoints* p;
    const ColumnGrid* grid;  // classic windows only
    const SmoothingSettings* s;
    EvalPoints at;
    float* value;
    float* error;
};

// Evaluation points [from, to); returns how many got a defined value.
size_t Run(const Job& j, size_t from, size_t to) {
    const double h = j.p->h;
    size_t defined = 0;
    auto put = [&](size_t i, const WindowSums& sums) {
        const Fit f = FitDensity(sums, h);
        j.value[i] = f.Value;
        if (j.error) j.error[i] = f.Error;
        if (IsDefined(f.Value)) ++defined;
    };
    if (j.grid) {
        ColumnSweep sweep(*j.p, *j.grid, j.s->SF * h);
        WindowSums sums;
        for (size_t i = from; i < to; ++i) {
            const float H0 = j.at.H(i), HR0 = j.at.R(i);
            if (!std::isfinite(H0) || !std::isfinite(HR0)) continue;
            sweep.Sums(H0, HR0, sums);
            put(i, sums);
        }
    } else {
        for (size_t i = from; i < to; ++i) {
            const float H0 = j.at.H(i), HR0 = j.at.R(i);
            if (!std::isfinite(H0) || !std::isfinite(HR0)) continue;
            put(i, VariableWindowSums(*j.p, *j.s, H0, HR0));
        }
    }
    return defined;
}

// Chunk starts, moved on to the next change of strip where one is near, so
// that few strips are built twice.
std::vector<size_t> Chunks(const EvalPoints& where, size_t n, unsigned parts) {
    std::vector<size_t> at(parts + 1, n);
    at[0] = 0;
    const size_t reach = n / (4 * parts) + 1;
    for (unsigned t = 1; t < parts; ++t) {
        size_t b = std::max(at[t - 1], n * t / parts);
        const size_t stop = std::min(n, b + reach);
        while (b > 0 && b < stop && where.R(b) == where.R(b - 1)) ++b;
        at[t] = b;
    }
    return at;
}

SmoothingReport Smooth(const ForcPoints& pts, const SmoothingSettings& s, const EvalPoints& at,
                       size_t n, float* value, float* error, unsigned threads) {
    SmoothingReport r;
    if (n > 0 && (!(at.HI ? at.HR : at.HR0) || !(at.HI ? at.HI : at.H0) || !value)) {
        r.Error = "Smoothing: no evaluation points or no room for the values";
        return r;
    }
    std::fill(value, value + n, SmoothUndefined);
    if (error) std::fill(error, error + n, SmoothUndefined);
    r.Error = CheckSmoothing(s);
    if (r.Error.empty() && s.Exact()) r.Error = "Smoothing: factor 0 is the exact density";
    PreparedPoints p;
    if (r.Error.empty()) r.Error = PreparePoints(pts, p);
    if (r.Error.empty()) r.Error = CheckWindowAgainstData(p, s);
    if (!r.Error.empty() || n == 0) return r;

    unsigned T = threads ? threads : std::thread::hardware_concurrency();
    T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(n / PointsPerThread + 1)));
    Job job{&p, nullptr, &s, at, value, error};
    ColumnGrid grid;
    try {
        if (!s.Variable) {
            // Each thread keeps sums for every column; one set stays within
            // 16 bytes a point (and 1 MB) however the fields lie, and more
            // threads are started only while all their sets stay within 8
            // bytes a point (and 64 kB): the smoothed map keeps its memory
            // beside the exact density small.
            const size_t budget = ColumnSumsBudget(p.Points);
            const uint32_t maxColumns =
                static_cast<uint32_t>(std::min<size_t>(budget / sizeof(WindowSums), UINT32_MAX));
            grid = MakeColumnGrid(p, maxColumns);
            const size_t perThread = static_cast<size_t>(grid.K) * sizeof(WindowSums);
            const size_t threadBudget = 8 * p.Points + (1u << 16);
            T = std::max(1u, std::min<unsigned>(T, static_cast<unsigned>(threadBudget / perThread)));
            job.grid = &grid;
        }
        const std::vector<size_t> chunk = Chunks(at, n, T);
        std::vector<size_t> defined(T, 0);
        std::atomic<bool> failed{false};
        auto work = [&](unsigned t) {
            try {
                defined[t] = Run(job, chunk[t], chunk[t + 1]);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
        };
        RunParts(T, work);
        if (failed) throw std::bad_alloc();
        r.Threads = T;
        for (size_t d : defined) r.Defined += d;
        r.WorkBytes = p.Forcs.capacity() * sizeof(UsedForc) +
                      grid.K * (2 * sizeof(double) + T * sizeof(WindowSums));
    } catch (const std::bad_alloc&) {
        std::fill(value, value + n, SmoothUndefined);
        if (error) std::fill(error, error + n, SmoothUndefined);
        r.Error = "Smoothing: not enough memory for " + std::to_string(n) + " evaluation points";
        r.Defined = 0;
    }
    return r;
}

}  // namespace

SmoothingReport SmoothDensity(const ForcPoints& pts, const SmoothingSettings& s, const float* H0,
                              const float* HR0, size_t n, float* value, float* error,
                              unsigned threads) {
    EvalPoints at;
    at.H0 = H0;
    at.HR0 = HR0;
    return Smooth(pts, s, at, n, value, error, threads);
}

SmoothingReport SmoothDensityAtCells(const ForcPoints& pts, const SmoothingSettings& s,
                                     const float* HI, const float* HR, size_t nCells, float* value,
                                     float* error, unsigned threads) {
    EvalPoints at;
    at.HI = HI;
    at.HR = HR;
    return Smooth(pts, s, at, nCells, value, error, threads);
}
