// The automatic colour saturation: how strongly to over-saturate the density
// colours so that a chosen fraction of the plot is drawn in full colour.
#include "engine/saturation.h"

#include <algorithm>
#include <cmath>

// Bin k (1..8) counts plaquettes with MaxDens/2^(k+1) <= |d| < MaxDens/2^k;
// bin 0 the densest, bin 9 the faintest. The bins count plaquettes (every
// sixth vertex) while the target is a fraction of the vertices.
// Undefined cells (NaN, of the smoothed density) are not drawn: they count
// neither in the bins nor in the target.
float AutoSaturation(const float* dens, uint32_t nv, float maxDens, float fraction) {
    uint32_t bins[10] = {};
    uint32_t drawn = nv;
    float t = static_cast<float>(static_cast<double>(maxDens) / 512.0);
    for (uint32_t v = 0; v < nv; v += 6) {
        float d = std::fabs(dens[v]);
        if (std::isnan(d)) {
            drawn -= std::min<uint32_t>(6, nv - v);
            continue;
        }
        float x = t;
        int k = 9;
        for (;;) {
            if (x > d) {
                ++bins[k];
                break;
            }
            x *= 2;
            --k;
            if (k == 0) {
                ++bins[0];
                break;
            }
        }
    }
    // Counted in 32 bits: large measurements have more than 65535 vertices.
    // FracSat takes any float: a fraction past 1 (up to infinity) asks for
    // every bin, one below 0 or NaN for none; the conversion must not overflow.
    const double want = std::floor(static_cast<double>(drawn) * fraction);
    const uint32_t target = !(want > 0) ? 0 : want >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(want);
    uint32_t sum = 0;
    int k = 0;
    while (k < 10 && sum < target) sum += bins[k++];
    return std::ldexp(1.0f, k);
}
