#include "figures/label_tics.h"

#include <cmath>

std::vector<double> LabelTicValues(double lo, double hi, int most) {
    std::vector<double> out;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || most < 2) return out;
    const double span = hi - lo;
    const int k0 = static_cast<int>(std::floor(std::log10(span / most))) - 1;
    for (int k = k0; k < k0 + 6; ++k) {
        for (int m : {1, 2, 5}) {
            // Multiples j x m x 10^k, with 10^k applied last as an exact
            // division for negative k, so 0.1 steps print as 0.3, not 0.30000000000000004.
            const double p = std::pow(10.0, std::abs(k));
            const double step = k >= 0 ? m * p : m / p;
            const double slack = step * 1e-9;
            const long long j0 = static_cast<long long>(std::ceil((lo - slack) / step));
            const long long j1 = static_cast<long long>(std::floor((hi + slack) / step));
            if (j1 - j0 + 1 > most) continue;
            for (long long j = j0; j <= j1; ++j) out.push_back(k >= 0 ? double(j) * m * p : double(j) * m / p);
            return out;
        }
    }
    return out;
}
