// The display refresh: recompute what is stale, in a fixed order, upload the
// changed arrays and bring the display's sizes, scales, cursor and colours up
// to date. Nothing else recomputes; everything else only raises flags.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/string_model.h"

// A Thing is part of the refresh once a Plot line prepared it and it is shown.
static bool Refreshed(const Thing& t) { return t.ScisWX != 0 && t.iAxis.Rng != nullptr; }

// Chooses OverSat so that about the fraction FractionSaturated of the density
// plot is drawn in full colour. Bin k (1..8) counts plaquettes with
// MaxDens/2^(k+1) <= |d| < MaxDens/2^k; bin 0 the densest, bin 9 the faintest.
float AutoSaturation(const float* dens, uint32_t nv, float maxDens, float fraction) {
    // The walk below starts in the faintest bin with a limit of maxDens/512 and doubles the limit
    // for each bin towards the densest. With maxDens 512 and |d| = 100 the limit grows from 1 to
    // 128 in seven steps, so k drops from 9 to 2, the bin for 64 up to 128.
    uint32_t bins[10] = {};
    float t = static_cast<float>(static_cast<double>(maxDens) / 512.0);
    // The six vertices of a plaquette carry the same density, so the first one stands for all.
    for (uint32_t v = 0; v < nv; v += 6) {
        float d = std::fabs(dens[v]);
        float x = t;
        int k = 9;
        for (;;) {
            if (x > d) {
                ++bins[k];
                break;
            }
            x *= 2;
            --k;
            // Bin 0 has no upper limit: it takes everything from maxDens/2 up, even a value above
            // maxDens.
            if (k == 0) {
                ++bins[0];
                break;
            }
        }
    }
    // Counted in 32 bits: large measurements have more than 65535 vertices.
    uint32_t target = static_cast<uint32_t>(std::floor(static_cast<double>(nv) * fraction));
    uint32_t sum = 0;
    // Bins are added from the densest on until the target is met. With bins 5, 10, 40 and a target
    // of 12, two bins give 15, so k = 2 and the result is 4, matching densities from maxDens/4 up.
    // A target of zero gives 1; a target that is not reached gives 1024.
    int k = 0;
    while (k < 10 && sum < target) sum += bins[k++];
    return std::ldexp(1.0f, k);
}

// The order of steps matters: each may raise flags that a later one tests, so a new model passes
// through drift correction, nets, buffers, saturation and scales in a single call. Without a
// window it returns at once and leaves the flags raised for a later call.
void AGM::FixStale() {
    Display& d = *Disp;
    Script& s = *TheScript;
    if (d.Windows.empty()) return;
    // The buffer loads and glClearColor below act on the current OpenGL context, so one must be
    // current before them.
    glfwMakeContextCurrent(d.Windows.front().Handle);

    if (d.SizeStale) {
        for (Window& w : d.Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                t.iAxis.Len = w.Wid * t.HalfWid;
                for (Curv& c : t.Curvs) c.dAxis.Len = w.Ht * t.HalfHt;
            }
    }

    ::StringModel* model = s.StringModel;
    if (model && model->ModelStale) {
        // Code that raises ModelStale must also have raised the display's Stale; this stops the
        // program if that rule is broken.
        if (!d.Stale) FatalStop("Need set Disp.Stale");
        model->CalcFORCs();
        // A new number of cells can leave the cursor outside the new curves.
        if (d.iCursFORC >= NForc || d.iCursPt >= FORCNet_Info->NV) {
            TheAnalysis->ResetCursor(*this);
            d.ResetCursor();
        }
        // Sends the new curves through the drift correction and upload below.
        FORCNet_Info->DataStale = 1;
        FORCNet_Info->BufStale = 1;
        d.Stale = true;
    }

    // Tested after the model step, which can change NForc. Without data the sizes, scales, colours
    // and axes are still brought up to date.
    bool haveData = NForc > 0 && iStart && HData;
    if ((DriftStale || FORCNet_Info->DataStale) && haveData) {
        DriftCor();
        FORCNet_Info->BufStale = 1;
        d.Stale = true;
        DriftStale = 0;
        FORCNet_Info->DataStale = 0;
        // Both nets depend on the corrected data, so they are recomputed further down in this same
        // call.
        if (PreisNet_Info) PreisNet_Info->DataStale = 1;
        if (HNet_Info) HNet_Info->DataStale = 1;
    }

    if (FORCNet_Info->BufStale && haveData) {
        if (d.FORCNet_HBuf) LoadBuffer(d.FORCNet_HBuf, *FORCNet_Info, HCor);
        if (d.FORCNet_MBuf) LoadBuffer(d.FORCNet_MBuf, *FORCNet_Info, MCor);
        // Cleared after both loads, because the H and M buffers share this one NetInfo.
        FORCNet_Info->Resized = 0;
        if (s.Verbose) std::cout << "Loaded FORCNet buffers H,M with bytes " << FORCNet_Info->NBytes << std::endl;
        FORCNet_Info->BufStale = 0;
        if (!d.Stale) FatalStop("Need set display to stale");
    }

    if (HNet_Info && haveData) {
        NetInfo& h = *HNet_Info;
        // While USEHQ is off, both flags stay raised, so the work is postponed until a plot asks
        // for it.
        if ((AFlags & USEHQ) && h.DataStale) {
            CalcRev();
            h.BufStale = 1;
            h.DataStale = 0;
        }
        if (h.BufStale && (AFlags & USEHQ)) {
            if (d.HNet_HQBuf) LoadBuffer(d.HNet_HQBuf, h, HQ);
            if ((AFlags & AF_HNETM) && d.HNet_MBuf) LoadBuffer(d.HNet_MBuf, h, HNet_M);
            if ((AFlags & AF_MR) && d.HNet_MrBuf) {
                LoadBuffer(d.HNet_MrBuf, h, Mr);
                if (s.Verbose) std::cout << "In FixStale, loadedHNet_MrBuf with " << h.NBytes << " bytes";
            }
            // Passes two fewer points than the net has nodes; the test keeps that count at one or
            // more.
            if ((AFlags & AF_MRH2) && MrH2Net_Info && h.NV >= 3) {
                d.MakeVertices(HQ, MrH2, h.NV - 2, 4, d.MrH2Net_XBuf, d.MrH2Net_YBuf, d.MrH2Net_IdxBuf,
                               MrH2Net_Info);
                if (s.Verbose) std::cout << "MadeVertices, MrH2Net_Info->NV=" << MrH2Net_Info->NV;
            }
            if ((AFlags & AF_MRHNET) && MrHNet_Info && h.NV >= 2)
                d.MakeVertices(HQ, MrH, h.NV - 1, 3, d.MrHNet_XBuf, d.MrHNet_YBuf, d.MrHNet_IdxBuf,
                               MrHNet_Info);
            h.Resized = 0;
            // Cleared here so that unchanged nets are not rebuilt on every refresh.
            h.BufStale = 0;
        }
    }

    if (PreisNet_Info && haveData) {
        NetInfo& p = *PreisNet_Info;
        if (p.DataStale) CalcPlaquettes();
        // With no plaquettes BufStale stays raised, so the upload happens once there are some.
        if (p.BufStale && p.NV > 0) {
            LoadBuffer(d.PreisNet_HIBuf, p, PreisNet_HI);
            // The density drawn over the H-M plane (Plot option Dens) has no HR buffer.
            if (d.PreisNet_HRBuf) LoadBuffer(d.PreisNet_HRBuf, p, PreisNet_HR);
            LoadBuffer(d.PreisNet_DensBuf, p, PreisNet_Dens);
            if ((AFlags & AF_TMDATA) && d.PreisNet_MBuf) LoadBuffer(d.PreisNet_MBuf, p, T_MData);
            p.BufStale = 0;
            p.Resized = 0;
            if (s.Verbose)
                std::cout << "Loaded PreisNet_HI,HR,Dens,[M?] buffers, last # " << d.PreisNet_MBuf << " with "
                          << p.NBytes << " bytes";
        }
    }

    // Must follow the plaquette step, since it bins PreisNet_Dens against MaxDens. With no density
    // to bin, OverSat keeps its value.
    if (d.SatStale) {
        if (PreisNet_Info && PreisNet_Dens && PreisNet_Info->NV > 0)
            OverSat = AutoSaturation(PreisNet_Dens, PreisNet_Info->NV, MaxDens, FractionSaturated);
        d.SatStale = false;
    }

    // Three separate passes over all windows: reset every axis and PixPer, then constrain, then
    // scale. Merged into one, a thing could be constrained while another still held values from
    // the last refresh.
    if (d.ScaleStale) {
        for (Window& w : d.Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                t.iAxis.ph = -234.5f;
                for (Curv& c : t.Curvs) {
                    c.dAxis.ph = -123.4f;
                    if (c.dAxis.Rng->Name == "MrH") d.MrHAxis = &c.dAxis;
                }
            }
        for (Range* r : d.RangeList) r->Vbl->PixPer = 0;
        for (Window& w : d.Windows)
            for (Thing& t : w.Things)
                if (Refreshed(t)) d.ConstrainScales(t);
        for (Window& w : d.Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                t.iAxis.Scale();
                for (Curv& c : t.Curvs) {
                    c.dAxis.Scale();
                    if (c.dAxis.Rng->Name == "MrH") d.MrHAxis = &c.dAxis;
                }
            }
    }

    d.MarkStale();

    if (d.CursorStale && haveData && d.iCursPt < FORCNet_Info->NV && d.iCursFORC < NForc) {
        uint32_t p = d.iCursPt, n = d.iCursH;
        // The reversal field HR is the corrected field at the first point of the cursor's curve.
        float H = HCor[p], HR = HCor[iStart[d.iCursFORC]];
        d.R(R_H).Cur = H;
        d.R(R_HR).Cur = HR;
        d.R(R_M).Cur = MCor[p];
        // For H = 30 and HR = -10 this gives Hc = 20 and Hb = 10.
        float Hc = (H - HR) * 0.5f, Hb = (H + HR) * 0.5f;
        d.R(R_Hc).Cur = Hc;
        d.R(R_Hb).Cur = Hb;
        if (s.Verbose) std::cout << "CursPos Hb=" << Hb << ", Hc=" << Hc;
        // The cursor has a separate index into the HNet nodes, which needs its own range check; if
        // it fails, the reversible readings keep their previous values.
        bool nodeOk = HNet_Info && n < HNet_Info->NV;
        if ((AFlags & AF_MR) && Mr && nodeOk) d.R(R_Mr).Cur = Mr[n];
        if ((AFlags & AF_MRH) && MrH && nodeOk) d.R(R_MrH).Cur = MrH[n];
        if ((AFlags & AF_MRH2) && MrH2 && nodeOk) d.R(R_MrH2).Cur = MrH2[n];
    }
    if (d.CursorStale) d.MakeAllCursors();

    if (d.ColorStale) {
        const float* c = d.Colors[ClearCol][d.CS];
        glClearColor(c[0], c[1], c[2], 0.0f);
    }

    for (Window& w : d.Windows)
        for (Thing& t : w.Things) {
            if (!Refreshed(t) || (t.Flags & 1)) continue;
            d.AxesPending = true;
            for (Curv& c : t.Curvs)
                if (c.Show) d.MakeAxes(c);
            if (d.ColorStale && !d.ZoomStale) d.MatchScale(t);
        }

    // Waits until the scales are settled, as it uses the ranges of Mr and M. Mr from -0.2 to 0.3
    // and M from -1 to 1 give 0.5 / 2 = 0.25.
    if (d.ScaleStale) {
        const Vbl& mr = d.V(V_Mr);
        const Vbl& m = d.V(V_M);
        std::cout << "Reversible fraction: " << (mr.Max - mr.Min) / (m.Max - m.Min);
        if (mr.Limited || m.Limited) std::cout << ", tho user limited range";
        std::cout << std::endl;
    }

    // Cleared last because several of these flags are read more than once above. The display's own
    // Stale is left raised.
    d.SizeStale = d.ScaleStale = d.AxisStale = d.TicStale = d.CursorStale = d.ColorStale = d.ZoomStale = false;
    DriftStale = 0;
}
