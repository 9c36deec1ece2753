/*
 * Reduces the coercivity profile and the grid's nodes to a few summary numbers; non-finite samples
 * are skipped throughout, and a result with nothing to form it from stays NaN.
 */
#include "engine/window_stats.h"

#include <cmath>

double QuantileOfDistribution(const std::vector<double>& hc, const std::vector<double>& value, double step, double q) {
    double total = 0;
    for (double v : value)
        if (std::isfinite(v)) total += v * step;
    if (!(total > 0) || !(q >= 0 && q <= 1)) return NAN;
    double run = 0;
    for (std::size_t i = 0; i < value.size() && i < hc.size(); ++i) {
        if (!std::isfinite(value[i])) continue;
        const double add = value[i] * step;
        // A bin reaches half a step to each side of its node. With nodes 10 and 12, values 1 and 3
        // and step 2, the total is 8; the median needs 4 and the first bin gives 2, so the result
        // is 11 + 2 * 2 / 6 = 11.67.
        if (add > 0 && run + add >= total * q) return hc[i] - step / 2 + step * (total * q - run) / add;
        run += add;
    }
    return NAN;
}

DistributionStats StatsOfDistribution(const DensityProfiles& p, const RegularGrid& g) {
    DistributionStats s;
    double most = -INFINITY;
    for (std::size_t i = 0; i < p.Coercivity.size() && i < p.Hc.size(); ++i)
        if (std::isfinite(p.Coercivity[i]) && p.Coercivity[i] > most) most = p.Coercivity[i], s.PeakHc = p.Hc[i];
    s.MedianHc = QuantileOfDistribution(p.Hc, p.Coercivity, g.Step, 0.5);
    s.Q1Hc = QuantileOfDistribution(p.Hc, p.Coercivity, g.Step, 0.25);
    s.Q3Hc = QuantileOfDistribution(p.Hc, p.Coercivity, g.Step, 0.75);
    double below = 0, all = 0;
    for (float v : g.Dens) {
        if (!std::isfinite(v)) continue;
        all += std::fabs(v);
        if (v < 0) below -= v;
    }
    if (all > 0) s.NoiseFraction = below / all;
    return s;
}
