// Vertices of axis lines, tics and cursor marks, and the colours density and
// bar curves hand to their shaders. Nothing here touches GL.
#include "display/axis_vertices.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <iostream>

#include "core/script.h"
#include "engine/agm.h"

bool IsRotatedPlane(const Display& d, const Axis& I) { return I.Rng && I.Rng == d.Ranges[R_Hc]; }

float AxisBase(const Axis& a) {
    const float lower = a.pc - a.ph;
    if (lower > 0) return lower;
    const float upper = a.pc + a.ph;
    return upper < 0 ? upper : 0;
}

namespace {
// Appends vertices to the display's scratch arrays. A vertex is given as
// (independent value, dependent value); in the rotated plane that is
// (Hc, Hb), stored as (H, HR) = (Hc + Hb, Hb - Hc) for the matrix to turn back.
struct VertexSink {
    Display& d;
    bool rotated;
    uint32_t n = 0;
    void Put(float a, float b) {
        if (rotated) {
            d.TicX[n] = a + b;
            d.TicY[n] = b - a;
        } else {
            d.TicX[n] = a;
            d.TicY[n] = b;
        }
        ++n;
    }
};

float LastTicOr(const Display& d, float v) {
    if (d.NTics && d.TicVal[d.NTics - 1] > v) return d.TicVal[d.NTics - 1];
    return v;
}
}  // namespace

uint16_t IndepAxisVertices(Display& d, Axis& I, Axis& D) {
    const Vbl& iv = *I.Rng->Vbl;
    const Vbl& dv = *D.Rng->Vbl;
    d.MakeTics(I, d.TicLength / dv.PixPer);
    const float y0 = AxisBase(D);
    VertexSink out{d, IsRotatedPlane(d, I)};
    out.Put(iv.Min, y0);
    out.Put(LastTicOr(d, iv.Max), y0);
    for (uint32_t k = 0; k < d.NTics; ++k) {
        const float t = d.TicVal[k], L = d.TicSize[k];
        out.Put(t, y0 + L);
        // A rectified curve would mirror a tic's lower half above the axis.
        out.Put(t, dv.Rectify ? y0 : y0 - L);
    }
    if (TheScript->Verbose)
        std::cout << "Drawing indep. " << I.Rng->Name << " axis at dep. vbl " << D.Rng->Name << "=" << y0
                  << " from " << I.Rng->Name << "=" << iv.Min << " to " << iv.Max << "\nNTics = " << d.NTics
                  << ", # vertices = " << out.n << std::endl;
    return static_cast<uint16_t>(out.n);
}

uint16_t DepAxisVertices(Display& d, Axis& I, Axis& D) {
    const Vbl& iv = *I.Rng->Vbl;
    const Vbl& dv = *D.Rng->Vbl;
    d.MakeTics(D, d.TicLength / iv.PixPer);
    const float x0 = AxisBase(I);
    VertexSink out{d, IsRotatedPlane(d, I)};
    out.Put(x0, dv.Min);
    out.Put(x0, LastTicOr(d, dv.Max));
    for (uint32_t k = 0; k < d.NTics; ++k) {
        const float t = d.TicVal[k], L = d.TicSize[k];
        out.Put(x0 + L, t);
        out.Put(x0 - L, t);
    }
    if (TheScript->Verbose)
        std::cout << "Drawing dep. " << D.Rng->Name << " axis at indep. vbl " << I.Rng->Name << "=" << x0
                  << " from " << D.Rng->Name << "=" << dv.Min << " to " << dv.Max << std::endl;
    return static_cast<uint16_t>(out.n);
}

void CursorVertices(const Display& d, const Axis& I, const Axis& D, float x[4], float y[4]) {
    const float cx = I.Rng->Cur, cy = D.Rng->Cur;
    const float dx = d.CursSize * I.ph, dy = d.CursSize * D.ph;
    // Two separate lines: lower left to upper right, upper left to lower right.
    const float a[4] = {cx - dx, cx + dx, cx - dx, cx + dx};
    const float b[4] = {cy - dy, cy + dy, cy + dy, cy - dy};
    const bool rotated = IsRotatedPlane(d, I);
    for (int k = 0; k < 4; ++k) {
        x[k] = rotated ? a[k] + b[k] : a[k];
        y[k] = rotated ? b[k] - a[k] : b[k];
    }
}

float DensityPercentile(const AGM& agm, float p) {
    if (!agm.PreisNet_Dens || !agm.PreisNet_Info) return 0;
    std::vector<float> m;
    for (uint32_t v = 0; v + 5 < agm.PreisNet_Info->NV; v += 6)  // six vertices of a cell carry its value
        if (std::isfinite(agm.PreisNet_Dens[v])) m.push_back(std::fabs(agm.PreisNet_Dens[v]));
    if (m.empty()) return 0;
    const std::size_t k = std::min(m.size() - 1, static_cast<std::size_t>(std::lround(p / 100 * (m.size() - 1))));
    std::nth_element(m.begin(), m.begin() + static_cast<long>(k), m.end());
    return m[k];
}

void CurvColors(const Display& d, AGM& agm, uint32_t which, uint16_t colorIdx, float pos[3], float neg[3]) {
    const int s = d.CS;
    if (which == 1) {
        agm.SatDens = agm.MaxDens / agm.OverSat;
        // The percentile rule of the figures: a few strong cells (noise at
        // the edges of real data) no longer leave the rest of the map dark.
        if (d.SaturatePercentile > 0) {
            const float p = DensityPercentile(agm, d.SaturatePercentile);
            if (p > 0) agm.SatDens = p / agm.OverSat;
        }
        // The shader clamps the density to +-SatDens and multiplies by these
        // colours, so it reaches the full colour at saturation. With no
        // density yet (SatDens 0) the clamp gives 0 and the plain colours
        // keep 0 x colour finite.
        const float sat = agm.SatDens;
        const bool scale = sat > 0 && std::isfinite(sat);
        for (int c = 0; c < 3; ++c) {
            pos[c] = scale ? d.Colors[PosCol][s][c] / sat : d.Colors[PosCol][s][c];
            neg[c] = scale ? d.Colors[NegCol][s][c] / sat : d.Colors[NegCol][s][c];
        }
    } else if (which == 3 || which == 4) {
        for (int c = 0; c < 3; ++c) {
            pos[c] = d.Colors[colorIdx][s][c];
            neg[c] = d.Colors[colorIdx + 1][s][c];
        }
    }
}
