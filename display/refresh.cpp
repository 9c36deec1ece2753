// The display refresh: the analysis pass brings the results up to date, then
// the changed arrays go into the GL buffers and the display's sizes, scales,
// cursor and colours follow. Nothing else uploads; everything else only
// raises flags.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothed_density.h"

// A Thing is part of the refresh once a Plot line prepared it and it is shown.
static bool Refreshed(const Thing& t) { return t.ScisWX != 0 && t.iAxis.Rng != nullptr; }

// Each net is loaded only while its own BufStale is up, and the flag is lowered only after its
// loads, so a net skipped here for lack of data stays pending for a later refresh. A buffer name
// of 0 means no buffer was made, and the tested loads pass over it.
void Display::UploadNets(AGM& a) {
    const bool verbose = TheScript->Verbose;
    const bool haveData = a.NForc > 0 && a.iStart && a.HData;
    NetInfo& f = *a.FORCNet_Info;
    if (f.BufStale && haveData) {
        if (FORCNet_HBuf) LoadBuffer(FORCNet_HBuf, f, a.HCor);
        if (FORCNet_MBuf) LoadBuffer(FORCNet_MBuf, f, a.MCor);
        f.Resized = 0;
        if (verbose) std::cout << "Loaded FORCNet buffers H,M with bytes " << f.NBytes << std::endl;
        f.BufStale = 0;
        // New data must come with a request for a new frame; this stop catches an analysis path
        // that raised BufStale but not Stale.
        if (!Stale) FatalStop("Need set display to stale");
    }

    // Without USEHQ the block is skipped with BufStale still up, so the arrays go in once the flag
    // is set.
    if (a.HNet_Info && haveData && a.HNet_Info->BufStale && (a.AFlags & USEHQ)) {
        NetInfo& h = *a.HNet_Info;
        if (HNet_HQBuf) LoadBuffer(HNet_HQBuf, h, a.HQ);
        if ((a.AFlags & AF_HNETM) && HNet_MBuf) LoadBuffer(HNet_MBuf, h, a.HNet_M);
        if ((a.AFlags & AF_MR) && HNet_MrBuf) {
            LoadBuffer(HNet_MrBuf, h, a.Mr);
            if (verbose) std::cout << "In FixStale, loadedHNet_MrBuf with " << h.NBytes << " bytes";
        }
        // The guard keeps the unsigned count from wrapping: three nodes give NV - 2 = 1 point,
        // fewer would give none or a huge number.
        if ((a.AFlags & AF_MRH2) && a.MrH2Net_Info && h.NV >= 3) {
            MakeVertices(a.HQ, a.MrH2, h.NV - 2, CK_Comb, MrH2Net_XBuf, MrH2Net_YBuf, MrH2Net_IdxBuf, a.MrH2Net_Info);
            if (verbose) std::cout << "MadeVertices, MrH2Net_Info->NV=" << a.MrH2Net_Info->NV;
        }
        if ((a.AFlags & AF_MRHNET) && a.MrHNet_Info && h.NV >= 2)
            MakeVertices(a.HQ, a.MrH, h.NV - 1, CK_Bar, MrHNet_XBuf, MrHNet_YBuf, MrHNet_IdxBuf, a.MrHNet_Info);
        h.Resized = 0;
        // Cleared here so that unchanged nets are not rebuilt on every refresh.
        h.BufStale = 0;
    }

    // An empty net keeps its BufStale and is tried again at the next refresh.
    if (a.PreisNet_Info && haveData && a.PreisNet_Info->BufStale && a.PreisNet_Info->NV > 0) {
        NetInfo& p = *a.PreisNet_Info;
        LoadBuffer(PreisNet_HIBuf, p, a.PreisNet_HI);
        // The density drawn over the H-M plane (Plot option Dens) has no HR buffer.
        if (PreisNet_HRBuf) LoadBuffer(PreisNet_HRBuf, p, a.PreisNet_HR);
        LoadBuffer(PreisNet_DensBuf, p, a.PreisNet_Dens);
        if ((a.AFlags & AF_TMDATA) && PreisNet_MBuf) LoadBuffer(PreisNet_MBuf, p, a.T_MData);
        p.BufStale = 0;
        p.Resized = 0;
        if (verbose)
            std::cout << "Loaded PreisNet_HI,HR,Dens,[M?] buffers, last # " << PreisNet_MBuf << " with "
                      << p.NBytes << " bytes";
    }
}

// While a smoothed density is shown the window titles say so; the exact
// density keeps the plain title.
void Display::ShowDensityInTitles(const AGM& a) {
    const std::string suffix = a.Smoothing.Exact() ? "" : " - " + ShownDensityName(a);
    // The titles are touched only when the suffix changes, not at each refresh.
    if (suffix == TitleSuffix) return;
    TitleSuffix = suffix;
    const std::string title = TheScript->Banner + TheScript->runID + suffix;
    for (Window& w : Windows) glfwSetWindowTitle(w.Handle, title.c_str());
}

void Display::FixStale() {
    AGM& a = *TheAGM;
    Script& s = *TheScript;
    if (Windows.empty()) return;
    glfwMakeContextCurrent(Windows.front().Handle);

    // HalfWid is half the extent in NDC, where the window spans 2, so Wid * HalfWid is the full
    // width in pixels: 800 * 0.5 = 400.
    if (SizeStale) {
        for (Window& w : Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                t.iAxis.Len = w.Wid * t.HalfWid;
                for (Curv& c : t.Curvs) c.dAxis.Len = w.Ht * t.HalfHt;
            }
    }

    // The analysis runs before anything below reads its arrays, counts or flags.
    if (a.Analyse().CursorReset) ResetCursor();
    ShowDensityInTitles(a);
    // A new smoothing changes the density's scale: its colours follow MaxDens.
    if (TheAnalysis->DensScaleStale) {
        ColorStale = true;
        AxisStale = true;
        TheAnalysis->DensScaleStale = false;
    }
    // Must precede UploadNets, which skips buffers still named 0 and then lowers BufStale, so
    // their data would not be loaded.
    MakeGLObjects();
    UploadNets(a);

    if (ScaleStale) {
        for (Window& w : Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                // A negative ph marks the axis as not yet scaled; if it survives the passes below,
                // ComputeMVP stops the program instead of dividing by it.
                t.iAxis.ph = -234.5f;
                for (Curv& c : t.Curvs) {
                    c.dAxis.ph = -123.4f;
                    if (c.dAxis.Rng->Name == "MrH") MrHAxis = &c.dAxis;
                }
            }
        for (Range* r : RangeList) r->Vbl->PixPer = 0;
        for (Window& w : Windows)
            for (Thing& t : w.Things)
                if (Refreshed(t)) ConstrainScales(t);
        // A separate loop, because a variable may appear in several plots: every Thing has to pass
        // ConstrainScales before the first axis is scaled.
        for (Window& w : Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                t.iAxis.Scale();
                for (Curv& c : t.Curvs) {
                    c.dAxis.Scale();
                    if (c.dAxis.Rng->Name == "MrH") MrHAxis = &c.dAxis;
                }
            }
    }

    MarkStale();

    const bool haveData = a.NForc > 0 && a.iStart && a.HData;
    // With no cursor point iCursPt has all bits set, which fails the NV test, so the ranges keep
    // their former values.
    if (CursorStale && haveData && iCursPt < a.FORCNet_Info->NV && iCursFORC < a.NForc) {
        uint32_t p = iCursPt, n = iCursH;
        // HR is the field at the first point of the cursor's FORC. H = 300 and HR = -100 give Hc =
        // 200 and Hb = 100, the same turn ComputeMVP applies to the rotated plane.
        float H = a.HCor[p], HR = a.HCor[a.iStart[iCursFORC]];
        R(R_H).Cur = H;
        R(R_HR).Cur = HR;
        R(R_M).Cur = a.MCor[p];
        float Hc = (H - HR) * 0.5f, Hb = (H + HR) * 0.5f;
        R(R_Hc).Cur = Hc;
        R(R_Hb).Cur = Hb;
        if (s.Verbose) std::cout << "CursPos Hb=" << Hb << ", Hc=" << Hc;
        // iCursH indexes another net than iCursPt, so it needs its own bound.
        bool nodeOk = a.HNet_Info && n < a.HNet_Info->NV;
        if ((a.AFlags & AF_MR) && a.Mr && nodeOk) R(R_Mr).Cur = a.Mr[n];
        if ((a.AFlags & AF_MRH) && a.MrH && nodeOk) R(R_MrH).Cur = a.MrH[n];
        if ((a.AFlags & AF_MRH2) && a.MrH2 && nodeOk) R(R_MrH2).Cur = a.MrH2[n];
    }
    // Runs after the Cur values are set, since the marks stand for those.
    if (CursorStale) MakeAllCursors();

    if (ColorStale) {
        const float* c = Colors[ClearCol][CS];
        glClearColor(c[0], c[1], c[2], 0.0f);
    }

    for (Window& w : Windows)
        for (Thing& t : w.Things) {
            // Hidden Things were scaled above all the same; only their axes and colour matching
            // are left out.
            if (!Refreshed(t) || (t.Flags & TF_HIDDEN)) continue;
            AxesPending = true;
            for (Curv& c : t.Curvs)
                if (c.Show) MakeAxes(c);
            if (ColorStale && !ZoomStale) MatchScale(t);
        }

    // Span of Mr over span of M: 0.2 over 2 prints 0.1. With a user-limited range the spans need
    // not be those of the data, hence the added note.
    if (ScaleStale) {
        const Vbl& mr = V(V_Mr);
        const Vbl& m = V(V_M);
        std::cout << "Reversible fraction: " << (mr.Max - mr.Min) / (m.Max - m.Min);
        if (mr.Limited || m.Limited) std::cout << ", tho user limited range";
        std::cout << std::endl;
    }

    // Lowered together at the end because the steps above share them: ColorStale and ScaleStale
    // are each read more than once. Stale itself is not lowered here.
    SizeStale = ScaleStale = AxisStale = TicStale = CursorStale = ColorStale = ZoomStale = false;
}
