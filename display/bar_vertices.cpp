// The pure part of the bar-graph and comb builder (no GL).
#include "display/bar_vertices.h"

// Fills x/y scratch with four vertices and idx with six indices per sample.
// The baseline carries the bar's sign (+-1e-30) so a rectified bar flips and
// takes its colour as a whole. Returns the vertex count.
uint32_t BuildBarVertices(const float* x, const float* y, uint32_t n, int kind, float* vx, float* vy,
                          uint32_t* idx) {
    uint32_t nv = 0, ni = 0;
    float d = 0;
    if (kind == CK_Comb) d = (x[n + 1] - x[1]) * 0.1f / static_cast<float>(n);
    const bool bar = kind == CK_Bar;
    uint32_t first = bar ? 0 : 1;
    uint32_t last = bar ? n : n + 1;  // one past
    for (uint32_t i = first; i < last; ++i) {
        float left = bar ? x[i] : x[i] - d;
        float right = bar ? x[i + 1] : x[i] + d;
        float v = y[i];
        float base = v < 0 ? -1e-30f : 1e-30f;
        uint32_t b = nv;
        vx[nv] = left;  vy[nv++] = base;
        vx[nv] = left;  vy[nv++] = v;
        vx[nv] = right; vy[nv++] = v;
        vx[nv] = right; vy[nv++] = base;
        const uint32_t tri[6] = {b, b + 1, b + 2, b + 2, b + 3, b};
        for (uint32_t k : tri) idx[ni++] = k;
    }
    return nv;
}
