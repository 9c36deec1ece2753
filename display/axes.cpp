// Scales of the axes (the span each shows, one scale per variable, equal
// scales on density plots, matching to the colour saturation), zoom, and the
// axis, tic and cursor vertices loaded for drawing. The vertex and matrix
// arithmetic lives in axis_vertices.cpp and mvp.cpp; here only the buffer
// loads are added.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"

void Display::ConstrainScales(Thing& thing) {
    if (thing.Type != Preis_Type || !SquareAspectRatio || FillPanel) return;
    if (!thing.iAxis.Rng || !thing.WinIt) FatalStop("Thing " + thing.Name + " not set up");
    if (thing.Curvs.empty()) return;  // nothing plotted against the axis
    ConstrainAxes(thing, thing.Curvs.front().dAxis);
}

void ConstrainAxes(Thing& T, Axis& D) {
    const float xw = T.WinIt->Wid * T.HalfWid, yh = T.WinIt->Ht * T.HalfHt;
    float A = xw, B = yh;
    if (T.Flags & TF_ROTATE90) std::swap(A, B);  // rotated: the independent axis runs upward
    Axis& I = T.iAxis;
    Vbl& i = *I.Rng->Vbl;
    Vbl& d = *D.Rng->Vbl;
    const float s = std::min(B / (0.52f * (d.Max - d.Min)), A / (0.52f * (i.Max - i.Min)));
    // No common scale when neither variable has a span (or one has no
    // values): leave both axes to Axis::Scale, which reports the variable.
    if (!(s > 0) || !std::isfinite(s)) return;
    i.PixPer = d.PixPer = s;
    I.ph = A / s;
    I.pc = i.Min + I.ph;
    D.ph = B / s;
    D.pc = d.Min + D.ph;
}

void Axis::Scale() {
    Vbl& v = *Rng->Vbl;
    const bool verbose = TheScript->Verbose;
    if (verbose && &v == Disp->Vbls[V_H]) std::cout << "In Axis::Scale, " << v << std::endl;
    // A search that found nothing leaves Min 1e30 above Max -1e30 (a frame
    // before any data, or a curve with no values), and NaN data leave no
    // finite limit. Such a variable has no span; like one whose Min equals
    // its Max it gets a nominal span, so the plot still draws (a flat line
    // at its value, or nothing) instead of the run stopping in CalcMVP.
    if (!std::isfinite(v.Min) || !std::isfinite(v.Max) || v.Max < v.Min) {
        std::cout << (v.Max < v.Min ? "Odd: Max<Min, no values" : "Odd: limits not finite") << v << std::endl;
        ph = 1;
        pc = 0;
        v.PixPer = 1e30f;
        return;
    }
    const float span = 0.52f * (v.Max - v.Min);  // the values plus 4 %
    const float nominal = v.Min != 0 ? 0.52f * std::fabs(v.Min) : 1.0f;
    auto scaleFromSpan = [&] {
        ph = span;
        if (ph == 0) {
            std::cout << "Odd: Min=Max" << v << std::endl;
            v.PixPer = 1e30f;
            ph = nominal;
        } else {
            v.PixPer = Len / ph;
        }
        if (verbose)
            std::cout << "    for Range " << Rng->Name << ", Set PixPer = " << v.PixPer << ", ph=" << ph
                      << std::endl;
    };
    if (v.PixPer == 0 || !Disp->ConsistentScales) {
        scaleFromSpan();
    } else if (ph > 0) {
        if (verbose)
            std::cout << "    for Vbl " << Rng->Name << ", ph =" << ph
                      << " was set by ConstrainScales, don't change here" << std::endl;
    } else if (span == 0) {
        // The 1e30 marker of a zero span is no scale to keep: every axis of
        // such a variable gets the nominal span.
        scaleFromSpan();
    } else {
        // Keep the variable's scale from its first axis, unless the values
        // would not fit.
        ph = std::max(Len / v.PixPer, span);
    }
    if (v.Limited) ph = span > 0 ? span : nominal;
    if (static_cast<double>(v.Max) * 0.001 > std::fabs(static_cast<double>(v.Min)) || v.Rectify)
        pc = ph;  // the axis starts at 0
    else
        pc = (v.Min + v.Max) / 2;
}

void Display::MatchScale(Thing& thing) {
    if (!thing.MatchThing || !thing.MatchCurv || thing.Curvs.empty()) return;
    Curv& m = *thing.MatchCurv;
    MatchColors(*this, thing.Curvs.front().ColorIdx, m.ColorIdx);
    MatchAxisScale(*TheAGM, thing.iAxis, m.dAxis);
}

void MatchColors(Display& d, int c1, int c2) {
    for (int k = 0; k < 2; ++k) {
        if (c1 + k >= NColors || c2 + k >= NColors) break;
        for (int s = 0; s < 2; ++s)
            for (int c = 0; c < 3; ++c) d.Colors[c2 + k][s][c] = d.Colors[c1 + k][0][c];
    }
}

void MatchAxisScale(const AGM& agm, const Axis& I, Axis& m) {
    if (m.ph < 0) FatalStop("should have set ph in 9fIScaleStale)..Axis::Scale()");
    const float x = I.Rng->Vbl->PixPer;
    if (x <= 0) {
        std::cout << "Bad Value " << x << " for "
                  << "PixPer; shd be >0?"
                  << ", press key" << std::endl;
        WaitKey();
        return;  // a scale from it would be negative or infinite; keep the old one
    }
    const float pixPer = x * 0.5f * agm.OverSat / agm.MaxDens;
    if (!(pixPer > 0) || !std::isfinite(pixPer)) {
        std::cout << "Can't match the scale of " << m.Rng->Name << " to MaxDens=" << agm.MaxDens
                  << " and OverSat=" << agm.OverSat << std::endl;
        return;
    }
    Vbl& mv = *m.Rng->Vbl;
    mv.PixPer = pixPer;
    m.ph = m.Len / pixPer;
    m.pc = mv.Rectify ? m.ph : 0;
}

void Display::Zoom(Axis& axis, const float* about) {
    if (!(ZoomFactor > 0) || !std::isfinite(ZoomFactor)) {
        std::cout << "Zoom by factor " << ZoomFactor << " ignored" << std::endl;
        return;
    }
    const Vbl& v = *axis.Rng->Vbl;
    if (about) {
        axis.pc = *about - (*about - axis.pc) / ZoomFactor;
        axis.ph /= ZoomFactor;
    } else {
        axis.ph /= ZoomFactor;
        axis.pc = axis.Rng->Cur;
    }
    // Shift the narrowed span back inside the values where it sticks out.
    const float left = axis.pc - axis.ph, right = axis.pc + axis.ph;
    if (v.Min - left > 0) axis.pc += v.Min - left;
    if (v.Max - right < 0) axis.pc += v.Max - right;
    if (axis.Rng->Name == "H")
        std::cout << "Zooming " << axis.Rng->Name << " axis by factor " << ZoomFactor
                  << ", new ph=" << axis.ph << ", pc=" << axis.pc << std::endl;
}

void Display::MakeAxes(Curv& curv) {
    Axis& I = curv.Thing->iAxis;
    Axis& D = curv.dAxis;
    if (ColorStale) CurvColors(*this, *TheAGM, curv.Which, curv.ColorIdx, curv.PosColor, curv.NegColor);
    if (ZoomStale) {
        // The value under the wheel's pointer along each axis of its plot.
        const ::Thing& T = *curv.Thing;
        const bool here = ZoomThing == &T && T.HalfWid > 0 && T.HalfHt > 0 && !(T.Flags & TF_ROTATE90);
        const float atI = I.pc + I.ph * (ZoomAtX - T.CenterX) / T.HalfWid;
        const float atD = D.pc + D.ph * (ZoomAtY - T.CenterY) / T.HalfHt;
        Zoom(D, here ? &atD : nullptr);
        if (AxesPending) Zoom(I, here ? &atI : nullptr);
    }
    if (AxisStale) CalcMVP(curv);
    if (TicStale) {
        if (AxesPending) {  // the Thing's first shown curve also makes its independent axis
            I.NVert = IndepAxisVertices(*this, I, D);
            LoadBuffer0(I.XBuf, 4 * I.NVert, TicX);
            LoadBuffer0(I.YBuf, 4 * I.NVert, TicY);
            AxesPending = false;
        }
        D.NVert = DepAxisVertices(*this, I, D);
        LoadBuffer0(D.XBuf, 4 * D.NVert, TicX);
        LoadBuffer0(D.YBuf, 4 * D.NVert, TicY);
    }
    if (CursorStale) MakeCursor(curv);
}

void Display::MakeCursor(Curv& curv) {
    const Axis& I = curv.Thing->iAxis;
    const Axis& D = curv.dAxis;
    if (!I.Rng || !D.Rng) return;  // a Thing without a Plot line has nothing to mark
    float x[4], y[4];
    CursorVertices(*this, I, D, x, y);
    LoadBuffer0(curv.CursXBuf, sizeof x, x);
    LoadBuffer0(curv.CursYBuf, sizeof y, y);
    if (TheScript->Verbose && D.Rng == Ranges[R_MrH2])
        std::cout << "Cursor for MRH2"
                  << " at iCursPos=" << I.Rng->Cur << ", d=" << D.Rng->Cur << std::endl;
    Stale = true;
}
