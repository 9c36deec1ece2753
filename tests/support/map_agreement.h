#pragma once
// How well a density map agrees with the true one, over its defined cells:
// the root-mean-square error and the correlation.
#include <cmath>
#include <vector>

#include "engine/smoothing.h"

struct Agreement {
    double rms = 0, correlation = 0;
};

inline Agreement Compare(const std::vector<float>& v, const std::vector<double>& truth) {
    double n = 0, sv = 0, st = 0, svv = 0, stt = 0, svt = 0, se = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!IsDefined(v[i])) continue;
        n += 1;
        sv += v[i];
        st += truth[i];
        svv += static_cast<double>(v[i]) * v[i];
        stt += truth[i] * truth[i];
        svt += v[i] * truth[i];
        se += (v[i] - truth[i]) * (v[i] - truth[i]);
    }
    Agreement a;
    a.rms = std::sqrt(se / n);
    a.correlation = (svt - sv * st / n) / std::sqrt((svv - sv * sv / n) * (stt - st * st / n));
    return a;
}
