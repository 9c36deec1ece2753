/*
 * Picks a round spacing for the tics of an axis and lists the tics inside a span. ChooseTicStep
 * goes down through powers of ten and their halves until the step is fine enough, and TicValues
 * walks the whole multiples of that step. TicWeight ranks such a multiple by repeated division.
 */
#include "engine/tic_step.h"

#include <cmath>

TicStep ChooseTicStep(float w, uint16_t ticNumber) {
    const int n = static_cast<int>(std::floor(std::log10(w)));
    float R = std::pow(10.0f, static_cast<float>(n));
    // For w = 700 and ten tics, R is 100 and q is 0.7, which gives a step of 50.
    float q = w / (ticNumber * R);
    if (q > 1) return {R, 5, q};
    // w / R lies in [1, 10), so q >= 1/65535 and this ends within six rounds.
    for (;;) {
        if (q > 0.5f) return {R * 0.5f, 2, q};
        q *= 10;
        R *= 0.1f;
        if (q > 1) return {R, 5, q};
    }
}

int TicWeight(int64_t j, int k) {
    int m = 1;
    for (;;) {
        if (j % k != 0) return m;
        ++m;
        if (j % 10 != 0) return m;
        ++m;
        j /= 10;
    }
}

std::vector<double> TicValues(double lo, double hi, uint16_t ticNumber) {
    std::vector<double> tics;
    const double w = hi - lo;
    if (ticNumber == 0 || !(w > 0) || !std::isfinite(w) || !std::isfinite(lo)) return tics;
    const float t0 = ChooseTicStep(static_cast<float>(w), ticNumber).t0;
    if (!(t0 > 0) || !std::isfinite(w / t0) || w / t0 > 1000) return tics;
    // Each tic is one product of a whole j, so no rounding error builds up along the axis.
    for (double j = std::ceil(lo / t0); j * t0 <= hi; ++j) tics.push_back(j * static_cast<double>(t0));
    return tics;
}
