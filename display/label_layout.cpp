// The labels of a window: where the numbers, names, tics and colour bars of
// each plot go. Values are printed in the figures' units (mT for an SI
// file's fields, whose data are in T), numbered at the figures' round steps.
#include "display/label_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/script.h"
#include "display/axis_vertices.h"
#include "engine/agm.h"
#include "engine/smoothed_density.h"
#include "figures/figure_units.h"
#include "figures/label_tics.h"
#include "figures/tic_labels.h"

namespace {

constexpr double NumberPx = 11;  // tic numbers
constexpr double NamePx = 12;    // axis names
constexpr double TitlePx = 13;   // the title of a plot
constexpr double TicPx = 5;      // a numbered tic, outward from the frame
constexpr double ShortTicPx = 3; // a tic whose number was left out for room
constexpr double GapPx = 4;
constexpr int MostTics = 8;      // numbers per axis, as the figures
constexpr int MostBarTics = 7;   // numbers on a colour bar, as the figures

// How a variable is printed: its name with unit, and the factor from the
// stored value to the printed one.
struct Printed {
    std::string Name;
    double Scale = 1;
};

Printed PrintedRange(const std::string& name, const AGM& a) {
    const bool si = a.UnitSystem == 1;
    const FigureUnits u = FigureUnitsFor(a.UnitSystem, a.HalfDensity);
    const double fs = u.FieldScale;
    const std::string field = si ? "mT" : "Oe", moment = si ? "Am\xC2\xB2" : "emu";
    if (name == "H") return {u.H, fs};
    if (name == "HR") return {si ? "\xCE\xBC\xE2\x82\x80HR (mT)" : "HR (Oe)", fs};
    if (name == "Hc") return {u.Hc, fs};
    if (name == "Hb") return {u.Hb, fs};
    if (name == "M") return {u.M, 1};
    if (name == "Mr") return {"Mr (" + moment + ")", 1};
    if (name == "MrH") return {"dMr/dH (" + moment + "/" + field + ")", 1 / fs};
    if (name == "MrH2") return {"d\xC2\xB2Mr/dH\xC2\xB2 (" + moment + "/" + field + "\xC2\xB2)", 1 / (fs * fs)};
    if (name == "Dens") return {u.Density, DensityFactor(a)};
    return {name, 1};
}

bool Usable(const Axis& x) { return x.Rng && x.ph > 0 && std::isfinite(x.ph) && std::isfinite(x.pc); }

// One axis of a plot as it lies on the window: value -> pixel.
struct PlacedAxis {
    const Axis* A = nullptr;
    double From = 0, To = 0;  // pixels of pc - ph and pc + ph
    double Pixel(double v) const { return From + (To - From) * ((v - A->pc) / A->ph + 1) / 2; }
};

LabelText Text(Canvas& c, const std::string& s, double x, double y, double ax, double ay, double size,
               bool vertical = false) {
    LabelText t;
    t.Text = s;
    t.X = x;
    t.Y = y;
    t.Ax = ax;
    t.Ay = ay;
    t.SizePx = size;
    t.Vertical = vertical;
    const double w = TextWidth(c, s, size), h = CapHeight(c, size);
    // Along the text: ax of the width before the anchor; across it: the
    // digit height, ay of it above the anchor (for vertical text, to its left).
    if (vertical) {
        t.X0 = x - ay * h;
        t.X1 = t.X0 + h;
        t.Y1 = y + ax * w;
        t.Y0 = t.Y1 - w;
    } else {
        t.X0 = x - ax * w;
        t.X1 = t.X0 + w;
        t.Y0 = y - ay * h;
        t.Y1 = t.Y0 + h;
    }
    return t;
}

// The tics of one axis, their numbers and its name. horizontal: numbers
// below the line at `edge` (a y pixel); else left of it (an x pixel), or
// right of it with right set (the colour bar). Returns the space the numbers
// took across the axis.
double NumberAxis(Canvas& c, WindowLabels& out, const PlacedAxis& p, const Printed& pr, double lo, double hi,
                  int most, bool horizontal, double edge, bool right) {
    std::vector<double> values = LabelTicValues(lo * pr.Scale, hi * pr.Scale, most);
    const TicLabels numbers = FormatTicLabels(values);
    std::vector<double> pos, extent;
    for (std::size_t k = 0; k < values.size(); ++k) {
        pos.push_back(p.Pixel(values[k] / pr.Scale));
        extent.push_back(horizontal ? TextWidth(c, numbers.Text[k], NumberPx) : CapHeight(c, NumberPx));
    }
    const std::vector<bool> numbered = NumberedTics(values, pos, extent, 1.5 * GapPx);
    const double out_ = right ? 1 : -1;  // direction away from the plot, across the axis
    double across = 0;
    for (std::size_t k = 0; k < values.size(); ++k) {
        const double len = numbered[k] ? TicPx : ShortTicPx;
        if (horizontal)
            out.Lines.push_back({pos[k], edge, pos[k], edge + len});
        else
            out.Lines.push_back({edge, pos[k], edge + out_ * len, pos[k]});
        if (!numbered[k] || numbers.Text[k].empty()) continue;
        LabelText t = horizontal ? Text(c, numbers.Text[k], pos[k], edge + TicPx + GapPx, 0.5, 0, NumberPx)
                                 : Text(c, numbers.Text[k], edge + out_ * (TicPx + GapPx), pos[k], right ? 0 : 1,
                                        0.5, NumberPx);
        t.Value = values[k];
        t.TicNumber = true;
        across = std::max(across, horizontal ? t.Y1 - edge : std::fabs((right ? t.X1 : t.X0) - edge));
        out.Texts.push_back(t);
    }
    std::string name = pr.Name;
    const std::string note = PowerOfTenNote(numbers.Exponent);
    if (!note.empty()) name += " " + note;
    const double mid = (p.From + p.To) / 2;
    if (horizontal)
        out.Texts.push_back(Text(c, name, mid, edge + across + GapPx, 0.5, 0, NamePx));
    else
        out.Texts.push_back(Text(c, name, edge + out_ * (across + GapPx), mid, 0.5, right ? 0 : 1, NamePx, true));
    return across;
}

// The curve whose dependent axis the y numbers give: the selected one when
// it is shown, else the first shown.
const Curv* NumberedCurv(const Thing& t) {
    if (t.SelCurv && t.SelCurv->Show && Usable(t.SelCurv->dAxis)) return t.SelCurv;
    for (const Curv& c : t.Curvs)
        if (c.Show && Usable(c.dAxis)) return &c;
    return nullptr;
}

const char* CurvKindName(uint32_t which) {
    switch (which) {
        case CK_FORCs: return "FORCs";
        case CK_Density: return "density";
        case CK_Line: return "line";
        case CK_Bar: return "bars";
        case CK_Comb: return "comb";
        default: return "";
    }
}

void ThingLabels(Canvas& c, WindowLabels& out, const Display& d, const Window& w, const Thing& t, const AGM& a) {
    const Curv* yc = NumberedCurv(t);
    if (!yc || !Usable(t.iAxis)) return;
    const double X0 = (t.CenterX - t.HalfWid + 1) / 2 * w.Wid, X1 = (t.CenterX + t.HalfWid + 1) / 2 * w.Wid;
    const double Y0 = (1 - (t.CenterY + t.HalfHt)) / 2 * w.Ht, Y1 = (1 - (t.CenterY - t.HalfHt)) / 2 * w.Ht;
    // Turned plots show the dependent axis across and the independent one upwards.
    const bool turned = (t.Flags & TF_ROTATE90) != 0;
    const bool back = (t.Flags & TF_BACK90) == TF_BACK90;
    PlacedAxis px, py;
    px.A = turned ? &yc->dAxis : &t.iAxis;
    py.A = turned ? &t.iAxis : &yc->dAxis;
    px.From = X0;
    px.To = X1;
    py.From = Y1;
    py.To = Y0;
    if (turned && !back) std::swap(px.From, px.To);
    if (turned && back) std::swap(py.From, py.To);
    const Printed prx = PrintedRange(px.A->Rng->Name, a), pry = PrintedRange(py.A->Rng->Name, a);
    NumberAxis(c, out, px, prx, px.A->pc - px.A->ph, px.A->pc + px.A->ph, MostTics, true, Y1, false);
    NumberAxis(c, out, py, pry, py.A->pc - py.A->ph, py.A->pc + py.A->ph, MostTics, false, X0, false);

    // The title: the run, then what the plot shows; a graph names each
    // shown curve in its own colour.
    const double titleY = (1 - (t.PanelCY + t.PanelHH)) / 2 * w.Ht + 4;
    const bool density = yc->Which == CK_Density;
    std::string title = TheScript->runID + "  ";
    if (density)
        title += (t.Type == Preis_Type ? "FORC " : "") + ShownDensityName(a);
    else if (t.Type == HM_Type)
        title += "FORCs";
    LabelText head = Text(c, title, X0, titleY, 0, 0, TitlePx);
    out.Texts.push_back(head);
    double x = head.X1 + GapPx;
    if (t.Type == Graph_Type)
        for (const Curv& cv : t.Curvs) {
            if (!cv.Show || !cv.dAxis.Rng) continue;
            LabelText k = Text(c, cv.dAxis.Rng->Name + " (" + CurvKindName(cv.Which) + ")", x, titleY, 0, 0, NamePx);
            k.Color = d.Colors[cv.ColorIdx][d.CS];
            x = k.X1 + 2 * GapPx;
            out.Texts.push_back(k);
        }

    // The cursor's values on the second row of the title.
    if (density && d.CursorOn) {
        const std::string s = CursorDensityText(a, d.Ranges[R_H]->Cur, d.Ranges[R_HR]->Cur);
        if (!s.empty()) out.Texts.push_back(Text(c, s, X0, head.Y1 + GapPx, 0, 0, NumberPx));
    }

    // The colour bar of a density plot: the colours from -SatDens to
    // +SatDens, as the shader clamps them.
    const double sat = a.SatDens;
    if (!density || !(sat > 0) || !std::isfinite(sat)) return;
    LabelBar b;
    b.X0 = X1 + 3 * GapPx;
    b.X1 = b.X0 + 12;
    b.Y0 = Y0;
    b.Y1 = Y1;
    const Printed prd = PrintedRange("Dens", a);
    const bool significance = a.ShowSignificance && !a.Smoothing.Exact();
    const double shown = significance ? 1 : prd.Scale;
    b.Min = -sat * shown;
    b.Max = sat * shown;
    for (int k = 0; k < 3; ++k) {
        b.Zero[k] = d.Colors[ClearCol][d.CS][k];
        b.Pos[k] = d.Colors[PosCol][d.CS][k];
        b.Neg[k] = d.Colors[NegCol][d.CS][k];
    }
    out.Bars.push_back(b);
    out.Lines.push_back({b.X0, b.Y0, b.X1, b.Y0});
    out.Lines.push_back({b.X0, b.Y1, b.X1, b.Y1});
    Axis bar;  // the bar as an axis: its centre 0, its half span sat
    bar.pc = 0;
    bar.ph = static_cast<float>(sat);
    PlacedAxis pb;
    pb.A = &bar;
    pb.From = b.Y1;
    pb.To = b.Y0;
    Printed name = significance ? Printed{"significance (value / standard error)", 1} : prd;
    NumberAxis(c, out, pb, name, -sat, sat, MostBarTics, false, b.X1, true);
}

}  // namespace

void PlotInPanel(const Thing& t, bool labels, bool bar, int wid, int ht, float& cx, float& cy, float& hw,
                 float& hh) {
    cx = t.PanelCX;
    cy = t.PanelCY;
    hw = t.PanelHW;
    hh = t.PanelHH;
    if (!labels || wid <= 0 || ht <= 0) return;
    const LabelMargins m;
    const float right = bar ? m.BarRight : m.Right;
    const float pw = t.PanelHW * wid, ph = t.PanelHH * ht;  // panel size in pixels
    // A panel that would keep less than half its size for the plot keeps it whole.
    if (pw - m.Left - right < pw / 2 || ph - m.Top - m.Bottom < ph / 2) return;
    hw = (pw - m.Left - right) / wid;
    hh = (ph - m.Top - m.Bottom) / ht;
    cx = t.PanelCX + (m.Left - right) / wid;
    cy = t.PanelCY + (m.Bottom - m.Top) / ht;
}

WindowLabels LayOutLabels(Canvas& measure, const Display& d, const Window& w, const AGM& a) {
    WindowLabels out;
    out.Width = w.Wid;
    out.Height = w.Ht;
    for (const Thing& t : w.Things) {
        if ((t.Flags & TF_HIDDEN) || !t.iAxis.Rng || t.ScisWX == 0) continue;
        ThingLabels(measure, out, d, w, t, a);
    }
    return out;
}

std::string CursorDensityText(const AGM& a, float H, float HR) {
    const uint32_t n = CellCount(a);
    if (!a.PreisNet_HI || !a.PreisNet_HR || n == 0) return "";
    uint32_t k = 0;
    for (; k < n; ++k) {
        const float* hi = a.PreisNet_HI + 6 * k;
        const float* hr = a.PreisNet_HR + 6 * k;
        const float h1 = std::min(hi[0], hi[4]), h2 = std::max(hi[0], hi[4]);
        const float g = std::min(hr[0], hr[1]), f = std::max(hr[0], hr[1]);
        if (H >= h1 && H <= h2 && HR >= g && HR <= f) break;
    }
    if (k == n) return "";
    const FigureUnits u = FigureUnitsFor(a.UnitSystem, a.HalfDensity);
    // The unit is the last parenthesis of the colour bar's name.
    const std::string unit = u.Density.substr(u.Density.rfind('(') + 1, u.Density.size() - u.Density.rfind('(') - 2);
    const float factor = DensityFactor(a);
    char buf[160];
    const SmoothedCells& sm = a.Cells.Smoothed;
    if (!HasSmoothedCells(a) || k >= sm.size()) {
        if (k >= a.Cells.Exact.size()) return "";
        std::snprintf(buf, sizeof buf, "density %.4g %s (exact; no error without smoothing)",
                      static_cast<double>(a.Cells.Exact[k] * factor), unit.c_str());
        return buf;
    }
    const double v = static_cast<double>(sm.Value[k]) * factor;
    const double e = static_cast<double>(sm.Error[k]) * factor;
    if (!sm.Defined[k] || !std::isfinite(v) || !std::isfinite(e))
        return "density undefined here (too few points in the window)";
    std::snprintf(buf, sizeof buf, "density %.4g \xC2\xB1 %.2g %s, significance %.1f", v, e, unit.c_str(),
                  e > 0 ? v / e : 0.0);
    return buf;
}

void BarColor(const LabelBar& b, double f, float rgb[3]) {
    f = std::clamp(f, -1.0, 1.0);
    for (int k = 0; k < 3; ++k) {
        const double v = f > 0 ? b.Zero[k] + f * b.Pos[k] : b.Zero[k] - f * b.Neg[k];
        rgb[k] = static_cast<float>(std::clamp(v, 0.0, 1.0));
    }
}
