#pragma once
// FORC data sets for the smoothing tests, built in memory: triangular grids
// with any moment, an exact quadratic, and a noisy Preisach ensemble whose
// density is known.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <utility>
#include <vector>

#include "engine/smoothing.h"
#include "test_engine_data.h"

// FORC points as the arrays the smoothing reads, kept beside the curves.
struct ForcData {
    std::vector<Curve> forcs;  // curve 0 has the highest reversal field
    std::vector<float> H, M;
    std::vector<uint32_t> iStart;
    float h = 1;
    uint32_t dropFirst = 0, dropRight = 0;

    ForcData(std::vector<Curve> c, float step) : forcs(std::move(c)), h(step) { Flatten(); }
    void Flatten() {
        H.clear();
        M.clear();
        iStart.clear();
        for (const Curve& c : forcs) {
            iStart.push_back(static_cast<uint32_t>(H.size()));
            for (const Pt& p : c) {
                H.push_back(p.H);
                M.push_back(p.M);
            }
        }
        iStart.push_back(static_cast<uint32_t>(H.size()));
    }
    ForcPoints Points() const {
        ForcPoints p;
        p.H = H.data();
        p.M = M.data();
        p.iStart = iStart.data();
        p.NForc = static_cast<uint32_t>(forcs.size());
        p.DropFirst = dropFirst;
        p.DropRight = dropRight;
        p.h = h;
        return p;
    }
};

// Curve k reverses at HR = HTo - k h and has its points at HR + i h for
// each i of steps(k), rising; every field after the first moves by up to
// jitter steps.
inline ForcData Curves(float HTo, float h, int nForc, const std::function<std::vector<int>(int)>& steps,
                       const std::function<double(double, double)>& m, double jitter, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-jitter, jitter);
    std::vector<Curve> forcs;
    for (int k = 0; k < nForc; ++k) {
        const double HR = HTo - k * static_cast<double>(h);
        Curve c;
        for (const int i : steps(k)) {
            const float H = static_cast<float>(HR + h * (i + (i ? u(rng) : 0)));
            c.push_back({H, static_cast<float>(m(H, HR))});
        }
        forcs.push_back(c);
    }
    return ForcData(forcs, h);
}

// Curve k reverses at HTo - k h and rises to HTo in steps of h; every field
// after the first moves by up to jitter steps.
inline ForcData Triangle(float HTo, float h, int nForc,
                         const std::function<double(double, double)>& m, double jitter = 0,
                         unsigned seed = 1) {
    const auto steps = [](int k) {
        std::vector<int> i(k + 1);
        for (int s = 0; s <= k; ++s) i[s] = s;
        return i;
    };
    return Curves(HTo, h, nForc, steps, m, jitter, seed);
}

// Irregular FORCs as tools/forcgen.py --kind irforc lays them out: curve k
// reverses at HTo - k h and rises to HTo on grid fields whose steps grow
// away from the reversal field, three steps of h, then three of 2 h, of
// 4 h, ..., the last one shortened to end at HTo. Every FORC's points lie at
// the same offsets from its reversal field: on a few lines of constant
// H - HR. Every field after the first moves by up to jitter steps.
inline ForcData IrregularTriangle(float HTo, float h, int nForc,
                                  const std::function<double(double, double)>& m, double jitter = 0,
                                  unsigned seed = 1) {
    const auto steps = [](int k) {
        std::vector<int> i{0};
        for (int left = k, stride = 1; left > 0; stride *= 2) {
            const int run = std::max(1, std::min(3, left / stride));
            stride = std::min(stride, left);
            for (int r = 0; r < run; ++r) i.push_back(i.back() + stride);
            left -= run * stride;
        }
        return i;
    };
    return Curves(HTo, h, nForc, steps, m, jitter, seed);
}

// Dyadic coefficients: on fields that are multiples of 1/2 every moment is
// exact in single precision, so the fit sees the quadratic itself.
constexpr double Qa5 = -3.0 / 128;  // the coefficient of H HR: the density is 3/128
inline double Quadratic(double H, double HR) {
    return 0.5 + H / 16 - HR / 8 + H * H / 512 + HR * HR / 256 + Qa5 * H * HR;
}

// A Preisach ensemble with noise: up-switching fields normal around +Hc,
// down-switching ones around -Hc, so the density is 2 Ms f(H) g(HR) with its
// peak at (Hc, -Hc); plus a reversible slope, which has no density.
struct Ensemble {
    static constexpr double Ms = 5e-3, Hc = 300, w = 120, chi = 1e-7, Hsat = 1000;
    static constexpr double Pi = 3.14159265358979323846;
    static double Pdf(double x, double mean) {
        return std::exp(-0.5 * (x - mean) * (x - mean) / (w * w)) / (w * std::sqrt(2 * Pi));
    }
    static double Cdf(double x, double mean) {
        return 0.5 * std::erfc(-(x - mean) / (w * std::sqrt(2.0)));
    }
    static double Density(double H, double HR) { return 2 * Ms * Pdf(H, Hc) * Pdf(HR, -Hc); }
    static ForcData Make(int nForc, double noise, unsigned seed, bool irregular = false) {
        const double h = 2 * Hsat / (nForc - 1);
        std::mt19937 rng(seed);
        std::normal_distribution<double> n(0, noise * Ms);
        ForcData d = (irregular ? IrregularTriangle : Triangle)(
            static_cast<float>(Hsat), static_cast<float>(h), nForc,
            [&](double H, double HR) {
                const double down = 1 - Cdf(HR, -Hc);
                return Ms - 2 * Ms * down * (1 - Cdf(H, Hc)) + chi * H + n(rng);
            },
            0.002, seed);
        return d;
    }
};
