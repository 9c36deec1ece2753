// The display refresh: the analysis pass brings the results up to date, then
// the changed arrays go into the GL buffers and the display's sizes, scales,
// cursor and colours follow. Nothing else uploads; everything else only
// raises flags.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothed_density.h"

// A Thing is part of the refresh once a Plot line prepared it and it is shown.
static bool Refreshed(const Thing& t) { return t.ScisWX != 0 && t.iAxis.Rng != nullptr; }

namespace {

// The buffer gets the array when it does not hold these contents yet.
bool Behind(uint32_t buffer, const StampedBuffer& sb, uint32_t stamp) { return buffer && sb.Stamp != stamp; }

}  // namespace

// Handles the FORC net, then the H net, then the Preisach cells. For the first two, BufStale opens
// the gate; the cells are visited whenever there is data, because UploadCells decides by stamps
// alone.
void Display::UploadNets(AGM& a) {
    const bool verbose = TheScript->Verbose;
    const bool haveData = a.NForc > 0 && a.iStart && a.HData;
    const ChangeStamps& stamps = TheAnalysis->Stamps;
    NetInfo& f = *a.FORCNet_Info;
    if (f.BufStale && haveData) {
        // A slope or drift key leaves the fields as they are.
        if (Behind(FORCNet_HBuf, Cells.PointH, stamps.HCor)) {
            // The stamp is recorded only after the load, so an array counts as held only once its
            // contents are in the buffer. H and M carry separate stamps, and a change to one does
            // not resend the other.
            LoadFloats(FORCNet_HBuf, Cells.PointH.Bytes, f.NV, a.HCor);
            Cells.PointH.Stamp = stamps.HCor;
        }
        if (Behind(FORCNet_MBuf, Cells.PointM, stamps.MCor)) {
            LoadFloats(FORCNet_MBuf, Cells.PointM.Bytes, f.NV, a.MCor);
            Cells.PointM.Stamp = stamps.MCor;
        }
        f.Resized = 0;
        if (verbose) std::cout << "Loaded FORCNet buffers H,M with bytes " << f.NBytes << std::endl;
        f.BufStale = 0;
        // Whoever raises BufStale must raise the display's Stale too. Without it the new buffers
        // would sit there with no redraw asked for, so that case ends in a fatal stop.
        if (!Stale) FatalStop("Need set display to stale");
    }

    if (a.HNet_Info && haveData && a.HNet_Info->BufStale && (a.AFlags & USEHQ)) {
        NetInfo& h = *a.HNet_Info;
        if (HNet_HQBuf) LoadBuffer(HNet_HQBuf, h, a.HQ);
        if ((a.AFlags & AF_HNETM) && HNet_MBuf) LoadBuffer(HNet_MBuf, h, a.HNet_M);
        if ((a.AFlags & AF_MR) && HNet_MrBuf) {
            LoadBuffer(HNet_MrBuf, h, a.Mr);
            if (verbose) std::cout << "In FixStale, loadedHNet_MrBuf with " << h.NBytes << " bytes";
        }
        // MrH2 has two points fewer than the H net, so NV = 5 gives 3 vertices. The test for 3
        // also keeps the unsigned NV - 2 from wrapping to about four billion when NV is 1.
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

    if (a.PreisNet_Info && haveData) UploadCells(a);
}

// Finds the column layout first, since the column arrays are expanded through it, then loads those
// arrays, and last the plain vertex arrays for the outlines. A cell has six vertices in the source
// arrays, so NV = 600 means 100 cells.
void Display::UploadCells(AGM& a) {
    NetInfo& p = *a.PreisNet_Info;
    const ChangeStamps& stamps = TheAnalysis->Stamps;
    CellBuffers& cb = Cells;
    const uint32_t cells = a.PreisNet_HI && a.PreisNet_HR ? p.NV / 6 : 0;
    if (cb.LayoutStamp != stamps.CellFields || cb.Layout.Cells != cells) {
        cb.Layout = FindCellColumns(a.PreisNet_HI, a.PreisNet_HR, cells);
        // Setting the column stamps to 0 makes Behind see them as different from the current
        // stamps, so data expanded through the old layout is replaced. The Edge stamps stay,
        // because those arrays do not use the layout.
        cb.LayoutStamp = stamps.CellFields;
        // Every column array follows the new layout.
        cb.H.Stamp = cb.HR.Stamp = cb.M.Stamp = cb.Dens.Stamp = 0;
        // The corner buffer is the largest, with two texels per column: 3 columns need 6. The
        // product is formed in 64 bits so that a huge column count reaches the limit test without
        // overflowing.
        const int64_t texels = 2 * static_cast<int64_t>(cb.Layout.Columns), most = MaxBufferTexels();
        if (texels > most)
            FatalStop("The density plot needs " + std::to_string(texels) + " texels for its " +
                      std::to_string(cells) + " cells; this GL allows " + std::to_string(most));
    }
    bool loaded = false;
    // Loads one column array if its buffer exists, its stamp differs and its source is there. When
    // it returns early the stamp is untouched, so the array is tried again at the next refresh.
    auto load = [&](uint32_t buffer, StampedBuffer& sb, uint32_t stamp, ColumnValue what, const float* src) {
        if (!Behind(buffer, sb, stamp) || !src) return;
        // One pointer captured: the std::function keeps it without an allocation.
        const struct {
            const CellColumns& layout;
            ColumnValue what;
            const float* src;
        } job{cb.Layout, what, src};
        // The job lives on this call's stack and refers to cb.Layout, so the callback must not be
        // kept after LoadFloatsInPieces returns, nor the layout changed while it runs.
        const auto* j = &job;
        LoadFloatsInPieces(buffer, sb.Bytes, PerColumn(what) * cb.Layout.Columns,
                           [j](uint32_t from, uint32_t to, float* out) {
                               FillColumns(j->layout, j->what, j->src, from, to, out);
                           });
        BufferTexture(sb.Texture, buffer);
        sb.Stamp = stamp;
        loaded = true;
    };
    load(PreisNet_HIBuf, cb.H, stamps.CellFields, ColumnValue::Field, a.PreisNet_HI);
    // The density drawn over the H-M plane (Plot option Dens) has no HR buffer.
    load(PreisNet_HRBuf, cb.HR, stamps.CellFields, ColumnValue::Corner, a.PreisNet_HR);
    if (a.AFlags & AF_TMDATA) load(PreisNet_MBuf, cb.M, stamps.CellM, ColumnValue::Corner, a.T_MData);
    load(PreisNet_DensBuf, cb.Dens, stamps.CellDens, ColumnValue::Density, a.PreisNet_Dens);

    // The outlines of key B are drawn over the six vertices of every cell.
    if (ShowPlaqEdges) {
        // Unlike load, this creates its own buffer on first use, so the outline buffers exist only
        // once outlines have been shown. It copies all p.NV source values unexpanded, six per
        // cell.
        auto edge = [&](uint32_t& buffer, StampedBuffer& sb, uint32_t stamp, const float* src) {
            if (!src) return;
            if (!buffer) buffer = GenBuffer();
            if (sb.Stamp == stamp) return;
            LoadFloats(buffer, sb.Bytes, p.NV, src);
            sb.Stamp = stamp;
            loaded = true;
        };
        edge(cb.EdgeHBuf, cb.EdgeH, stamps.CellFields, a.PreisNet_HI);
        edge(cb.EdgeHRBuf, cb.EdgeHR, stamps.CellFields, a.PreisNet_HR);
        if (a.AFlags & AF_TMDATA) edge(cb.EdgeMBuf, cb.EdgeM, stamps.CellM, a.T_MData);
    }
    p.BufStale = 0;
    p.Resized = 0;
    if (loaded && TheScript->Verbose)
        std::cout << "Loaded PreisNet_HI,HR,Dens,[M?] buffers, last # " << PreisNet_MBuf << " with "
                  << p.NBytes << " bytes";
}

// While a smoothed density is shown the window titles say so; the exact
// density keeps the plain title.
void Display::ShowDensityInTitles(const AGM& a) {
    // The suffix last shown is kept in TitleSuffix, so the titles are set again only when the text
    // changes and not on each refresh.
    const std::string suffix = a.Smoothing.Exact() ? "" : " - " + ShownDensityName(a);
    if (suffix == TitleSuffix) return;
    TitleSuffix = suffix;
    const std::string title = TheScript->Banner + TheScript->runID + suffix;
    for (Window& w : Windows) glfwSetWindowTitle(w.Handle, title.c_str());
}

// Runs as one ordered pass in which later steps use what earlier ones produced. With no window it
// returns at once and leaves the flags raised for a later call.
void Display::FixStale() {
    AGM& a = *TheAGM;
    Script& s = *TheScript;
    if (Windows.empty()) return;
    glfwMakeContextCurrent(Windows.front().Handle);

    LayOutPanels();
    if (SizeStale) {
        for (Window& w : Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                // HalfWid is half the width in device coordinates, whose full range is 2, so the
                // width in pixels is Wid * HalfWid: a 1000 pixel window with HalfWid 0.5 gives
                // 500.
                t.iAxis.Len = w.Wid * t.HalfWid;
                for (Curv& c : t.Curvs) c.dAxis.Len = w.Ht * t.HalfHt;
            }
    }

    // The analysis has to come before the titles, the GL objects and the uploads, as they all read
    // its results.
    if (a.Analyse().CursorReset) ResetCursor();
    ShowDensityInTitles(a);
    // A new smoothing changes the density's scale: its colours follow MaxDens.
    if (TheAnalysis->DensScaleStale) {
        // Raised here, ahead of the Thing loop below, so that the same refresh already rematches
        // the colours and remakes the axes. The analysis flag is lowered at once, so one change is
        // handled once.
        ColorStale = true;
        AxisStale = true;
        TheAnalysis->DensScaleStale = false;
    }
    // Must precede UploadNets, which skips buffers whose name is still 0.
    MakeGLObjects();
    UploadNets(a);

    if (ScaleStale) {
        for (Window& w : Windows)
            for (Thing& t : w.Things) {
                if (!Refreshed(t)) continue;
                // A negative ph marks an axis as not yet scaled. ComputeMVP refuses it, so an axis
                // missed below stops the program instead of being drawn with its previous scale.
                t.iAxis.ph = -234.5f;
                for (Curv& c : t.Curvs) {
                    c.dAxis.ph = -123.4f;
                    if (c.dAxis.Rng->Name == "MrH") MrHAxis = &c.dAxis;
                }
            }
        // Things can share a Range and its Vbl, so the work goes in full rounds: reset PixPer for
        // all, constrain all Things, and only then scale any axis.
        for (Range* r : RangeList) r->Vbl->PixPer = 0;
        for (Window& w : Windows)
            for (Thing& t : w.Things)
                if (Refreshed(t)) ConstrainScales(t);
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
    // The cursor indices may date from a larger data set, so they are checked before they index
    // HCor and iStart. iCursPt counts points of the FORC net and iCursH points of the H net.
    if (CursorStale && haveData && iCursPt < a.FORCNet_Info->NV && iCursFORC < a.NForc) {
        uint32_t p = iCursPt, n = iCursH;
        // HR is the field at the first point of the cursor's curve. With H = 300 and HR = -100, Hc
        // becomes 200 and Hb 100, the same turn ComputeMVP applies to the vertices.
        float H = a.HCor[p], HR = a.HCor[a.iStart[iCursFORC]];
        R(R_H).Cur = H;
        R(R_HR).Cur = HR;
        R(R_M).Cur = a.MCor[p];
        float Hc = (H - HR) * 0.5f, Hb = (H + HR) * 0.5f;
        R(R_Hc).Cur = Hc;
        R(R_Hb).Cur = Hb;
        if (s.Verbose) std::cout << "CursPos Hb=" << Hb << ", Hc=" << Hc;
        bool nodeOk = a.HNet_Info && n < a.HNet_Info->NV;
        if ((a.AFlags & AF_MR) && a.Mr && nodeOk) R(R_Mr).Cur = a.Mr[n];
        if ((a.AFlags & AF_MRH) && a.MrH && nodeOk) R(R_MrH).Cur = a.MrH[n];
        if ((a.AFlags & AF_MRH2) && a.MrH2 && nodeOk) R(R_MrH2).Cur = a.MrH2[n];
    }
    if (CursorStale) MakeAllCursors();

    if (ColorStale) {
        const float* c = Colors[ClearCol][CS];
        glClearColor(c[0], c[1], c[2], 0.0f);
    }

    for (Window& w : Windows)
        for (Thing& t : w.Things) {
            // Hidden Things get no axes, yet they took part in the scaling above, so their scales
            // are current when they are shown again.
            if (!Refreshed(t) || (t.Flags & TF_HIDDEN)) continue;
            AxesPending = true;
            for (Curv& c : t.Curvs)
                if (c.Show) MakeAxes(c);
            if (ColorStale && !ZoomStale) MatchScale(t);
        }

    if (ScaleStale) {
        const Vbl& mr = V(V_Mr);
        const Vbl& m = V(V_M);
        // The span of Mr over the span of M: -0.2 to 0.2 against -1 to 1 gives 0.2. A range
        // limited by the user changes the spans, hence the added note.
        std::cout << "Reversible fraction: " << (mr.Max - mr.Min) / (m.Max - m.Min);
        if (mr.Limited || m.Limited) std::cout << ", tho user limited range";
        std::cout << std::endl;
    }

    // The flags are lowered together at the very end because several are read more than once
    // above, such as ScaleStale for the scaling and again for the printed fraction.
    SizeStale = ScaleStale = AxisStale = TicStale = CursorStale = ColorStale = ZoomStale = false;
    ZoomThing = nullptr;
}
