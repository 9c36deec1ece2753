#pragma once
// A measured-like FORC data set made in memory, for the engine benchmark and
// the whole-chain test: a Preisach ensemble whose up-switching fields are
// normal around +Hc and down-switching fields normal around -Hc, a small
// reversible slope, field jitter between the curves and moment noise.
//
// M(H, HR) = Ms - 2 Ms (1 - G(HR)) (1 - F(H)) + chi H, so the FORC density
// is 2 Ms f(H) g(HR) with its peak 2 Ms / (2 pi w^2) at H = Hc, HR = -Hc.
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "engine/agm.h"
#include "engine/netinfo.h"

struct MeasuredForcs {
    static constexpr double Ms = 5e-3;     // emu
    static constexpr double Hc = 300;      // Oe, centre of the up-switching fields
    static constexpr double w = 120;       // Oe, spread of the switching fields
    static constexpr double chi = 1e-7;    // emu/Oe, reversible slope
    static constexpr double Hsat = 1000;   // Oe, highest reversal field
    uint16_t NForc = 0;
    float HNcr = 0;                        // field step
    std::vector<uint32_t> iStart;
    std::vector<float> H, M;

    static constexpr double Pi = 3.14159265358979323846;
    static double Peak() { return 2 * Ms / (2 * Pi * w * w); }

    // About `points` points: curve k reverses at Hsat - k h and rises to Hsat.
    explicit MeasuredForcs(uint32_t points, uint32_t seed = 1) {
        const uint32_t nf = static_cast<uint32_t>((std::sqrt(8.0 * points + 1) - 1) / 2);
        NForc = static_cast<uint16_t>(nf);
        const double h = 2 * Hsat / (nf - 1);
        HNcr = static_cast<float>(h);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> jitter(-0.1 * h, 0.1 * h);
        std::normal_distribution<double> noise(0, 1e-6 * Ms);
        auto cdf = [](double x, double mean) { return 0.5 * std::erfc(-(x - mean) / (w * std::sqrt(2.0))); };
        for (uint32_t k = 0; k < nf; ++k) {
            iStart.push_back(static_cast<uint32_t>(H.size()));
            const double HR = Hsat - k * h;
            const double down = 1 - cdf(HR, -Hc);  // fraction switched down at the reversal
            for (uint32_t i = 0; i <= k; ++i) {
                const double f = HR + i * h + (i ? jitter(rng) : 0);
                const double m = Ms - 2 * Ms * down * (1 - cdf(f, Hc)) + chi * f + noise(rng);
                H.push_back(static_cast<float>(f));
                M.push_back(static_cast<float>(m));
            }
        }
        iStart.push_back(static_cast<uint32_t>(H.size()));
    }

    // Puts the data into the AGM object as a reader would: raw points, counts
    // and the sizes of the derived nets.
    void Load(AGM& g) const {
        g.NForc = NForc;
        g.HNcr = HNcr;
        delete[] g.iStart;
        g.iStart = new uint32_t[iStart.size()];
        for (size_t i = 0; i < iStart.size(); ++i) g.iStart[i] = iStart[i];
        g.FORCNet_Info->NVNeed = static_cast<uint32_t>(H.size());
        g.ReallocFORCNet();
        g.FORCNet_Info->NV = static_cast<uint32_t>(H.size());
        for (size_t j = 0; j < H.size(); ++j) {
            g.HData[j] = H[j];
            g.MData[j] = M[j];
        }
        // The longest FORC is the last one; the reader asks for its points
        // minus its index plus NForc + 2 nodes.
        g.LongFORC = static_cast<uint16_t>(NForc - 1);
        g.HNet_Info->NVNeed = (iStart[NForc] - iStart[NForc - 1]) - (NForc - 1) + NForc + 2;
        if (!g.TempNet_Info) g.TempNet_Info = new NetInfo;
        if (!g.PreisNet_Info) g.PreisNet_Info = new NetInfo;
        g.AFlags = AF_MR | AF_MRH | AF_MRH2 | AF_HNETM;
    }
};
