// Moments of repeats on the first measurement's fields, and their mean.
#include "engine/forc_stack.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Start holds one entry more than there are FORCs; the empty case is split off because size() - 1
// would wrap round to a huge count.
std::size_t Count(const ForcCurves& c) { return c.Start.empty() ? 0 : c.Start.size() - 1; }

bool WellFormed(const ForcCurves& c) {
    // Strictly rising offsets that end at H.size() give each FORC at least one point, which
    // MatchForc and MomentAt rely on when they read a curve's first and last point unchecked.
    if (c.Start.size() < 2 || c.H.size() != c.M.size() || c.Start.back() != c.H.size()) return false;
    for (std::size_t f = 0; f + 1 < c.Start.size(); ++f)
        if (c.Start[f] >= c.Start[f + 1]) return false;
    return true;
}

// The repeat's FORC whose reversal field is nearest hr, within half a step; -1 when none.
long MatchForc(const ForcCurves& c, const std::vector<std::size_t>& byHr, double hr, double step) {
    auto key = [&](std::size_t f) { return c.H[c.Start[f]]; };
    // This needs byHr sorted by reversal field; the nearest FORC is then either the first one at
    // or above hr or the one just before it.
    const auto it = std::lower_bound(byHr.begin(), byHr.end(), hr, [&](std::size_t f, double v) { return key(f) < v; });
    long best = -1;
    double dist = 0.5 * step;
    for (auto at : {it, it == byHr.begin() ? it : it - 1}) {
        if (at == byHr.end()) continue;
        const double d = std::fabs(key(*at) - hr);
        // With <=, a distance of exactly half a step still matches, and a tie goes to the lower
        // field, tested last: step 10, hr 100 and curves at 105 and 95 give the one at 95.
        if (d <= dist) dist = d, best = static_cast<long>(*at);
    }
    return best;
}

// M of the FORC's points [a, b) at field h (linear between the neighbours); NaN outside.
double MomentAt(const ForcCurves& c, uint32_t a, uint32_t b, double h, double step) {
    if (h < c.H[a] - 0.5 * step || h > c.H[b - 1] + 0.5 * step) return NAN;
    // Within the half-step margin the end point's moment is held, not extrapolated.
    if (h <= c.H[a]) return c.M[a];
    if (h >= c.H[b - 1]) return c.M[b - 1];
    const auto it = std::upper_bound(c.H.begin() + a, c.H.begin() + b, static_cast<float>(h));
    const std::size_t hi = static_cast<std::size_t>(it - c.H.begin()), lo = hi - 1;
    const double span = double(c.H[hi]) - c.H[lo];
    if (!(span > 0)) return c.M[lo];
    // Fields 10 and 20 with moments 1 and 3 give t = 0.25 at h = 12.5, so 1.5.
    const double t = (h - c.H[lo]) / span;
    return (1 - t) * c.M[lo] + t * c.M[hi];
}

}  // namespace

ForcStack StackRepeats(const std::vector<ForcCurves>& files, double step) {
    ForcStack s;
    if (files.size() < 2) return s.Error = "a stack needs two measurements at least", s;
    // Written as !(step > 0) so that a NaN step is refused too.
    if (!(step > 0) || !std::isfinite(step)) return s.Error = "the first measurement has no field step", s;
    for (const ForcCurves& c : files)
        if (!WellFormed(c)) return s.Error = "a measurement without FORCs", s;
    const ForcCurves& first = files[0];
    const std::size_t n = first.H.size();
    // Every repeat's moments at the first's points; NaN where it has none.
    std::vector<std::vector<double>> at(files.size(), std::vector<double>(n, NAN));
    for (std::size_t i = 0; i < n; ++i) at[0][i] = first.M[i];
    for (std::size_t k = 1; k < files.size(); ++k) {
        const ForcCurves& c = files[k];
        std::vector<std::size_t> byHr(Count(c));
        std::iota(byHr.begin(), byHr.end(), 0);
        std::sort(byHr.begin(), byHr.end(), [&](std::size_t a, std::size_t b) { return c.H[c.Start[a]] < c.H[c.Start[b]]; });
        for (std::size_t f = 0; f < Count(first); ++f) {
            const long g = MatchForc(c, byHr, first.H[first.Start[f]], step);
            // An unmatched FORC keeps its NaN row entries, which the mean then leaves out.
            if (g < 0) continue;
            for (uint32_t i = first.Start[f]; i < first.Start[f + 1]; ++i)
                at[k][i] = MomentAt(c, c.Start[g], c.Start[g + 1], first.H[i], step);
        }
    }
    s.M.resize(n);
    std::vector<double> mean(n);
    std::vector<unsigned> count(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0;
        for (const auto& a : at)
            if (std::isfinite(a[i])) sum += a[i], ++count[i];
        mean[i] = sum / count[i];
        s.M[i] = static_cast<float>(mean[i]);
    }
    // A repeat's residual against a mean of c values that includes it has
    // the variance sigma^2 (c - 1) / c: scaled back, the residuals estimate sigma.
    double pooled = 0, weight = 0, repeats = 0;
    for (std::size_t k = 0; k < files.size(); ++k) {
        double ss = 0, ssScaled = 0;
        uint64_t m = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // A lone value equals its own mean: it says nothing about noise, and count - 1 would
            // divide by zero below.
            if (!std::isfinite(at[k][i]) || count[i] < 2) continue;
            const double d = at[k][i] - mean[i];
            ss += d * d;
            // Values 1 and 3 have mean 2 and squared residuals of 1, each scaled by 2 / 1; pooled
            // over two values, that is a variance of 2.
            ssScaled += d * d * count[i] / (count[i] - 1.0);
            ++m;
        }
        s.Residual.push_back(m ? std::sqrt(ss / m) : NAN);
        s.Matched.push_back(m);
        pooled += ssScaled;
        weight += m;
    }
    for (std::size_t i = 0; i < n; ++i) repeats += count[i];
    if (weight > 0) {
        s.Noise = std::sqrt(pooled / weight);
        // repeats / n is the average number of values per point, so points without a match raise
        // the mean's noise.
        s.MeanNoise = s.Noise / std::sqrt(repeats / n);
    }
    return s;
}
