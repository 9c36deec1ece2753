// Region scores, paired differences and the plateau rule.
#include "engine/smoothing_plateau.h"

#include <algorithm>
#include <cmath>

namespace {

struct Moments {
    double s = 0, s2 = 0;
    size_t n = 0;
    void Add(double v) { s += v, s2 += v * v, ++n; }
    double Mean() const { return n ? s / n : NAN; }
    // Standard error of the mean; NaN below two values.
    double Error() const {
        if (n < 2) return NAN;
        const double m = s / n;
        return std::sqrt(std::max(0.0, s2 / n - m * m) / n);
    }
};

// Mean of resid[a]^2 - resid[b]^2 over the cells where both are defined.
Moments Paired(const std::vector<double>& a, const std::vector<double>& b, const uint8_t* in) {
    Moments m;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if ((!in || in[i]) && std::isfinite(a[i]) && std::isfinite(b[i])) m.Add(a[i] * a[i] - b[i] * b[i]);
    return m;
}

}  // namespace

RegionScores ScoreRegion(const std::vector<int>& sf, const std::vector<std::vector<double>>& resid,
                         const uint8_t* in) {
    RegionScores r;
    const size_t K = std::min(sf.size(), resid.size());
    size_t low = K;
    for (size_t k = 0; k < K; ++k) {
        Moments m;
        for (size_t i = 0; i < resid[k].size(); ++i)
            if ((!in || in[i]) && std::isfinite(resid[k][i])) m.Add(resid[k][i] * resid[k][i]);
        r.Score.push_back(m.Mean());
        r.ScoreError.push_back(m.Error());
        r.Cells.push_back(m.n);
        if (std::isfinite(r.Score[k]) && (low == K || r.Score[k] < r.Score[low])) low = k;
    }
    r.Excess.assign(K, NAN);
    r.ExcessError.assign(K, NAN);
    if (low == K) return r;
    r.Lowest = sf[low];
    for (size_t k = 0; k < K; ++k) {
        if (!std::isfinite(r.Score[k])) continue;
        if (k == low) {
            r.Excess[k] = 0;
            continue;
        }
        const Moments d = Paired(resid[k], resid[low], in);
        r.Excess[k] = d.Mean();
        r.ExcessError[k] = d.Error();
    }
    // The plateau: the first factor that no larger one beats by more than
    // their paired error. The lowest score qualifies at the latest, as no
    // factor beats it on average; one that beats it on fewer cells in common
    // still counts.
    for (size_t a = 0; a < K && !r.Plateau; ++a) {
        if (!std::isfinite(r.Score[a])) continue;
        bool beaten = false;
        for (size_t b = a + 1; b < K && !beaten; ++b) {
            if (!std::isfinite(r.Score[b])) continue;
            const Moments d = Paired(resid[a], resid[b], in);
            const double e = d.Error();
            beaten = d.n > 0 && d.Mean() > (std::isfinite(e) ? e : 0);
        }
        if (!beaten) r.Plateau = sf[a];
    }
    return r;
}

bool ScoresOnlyRise(const RegionScores& r) {
    double lowest = INFINITY, lowestError = 0;
    int rises = 0;
    for (size_t k = 0; k < r.Score.size(); ++k) {
        if (!std::isfinite(r.Score[k])) continue;
        if (r.Score[k] < lowest) {
            lowest = r.Score[k];
            lowestError = std::isfinite(r.ScoreError[k]) ? r.ScoreError[k] : 0;
            rises = 0;
        } else if (r.Score[k] > lowest + lowestError) {
            ++rises;
        }
    }
    return rises >= RisesBeforeStop;
}
