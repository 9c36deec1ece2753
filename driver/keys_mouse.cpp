// The mouse: a click selects the plot under the pointer and puts the cursor
// on the nearest point of it, the wheel zooms about the pointer, a drag with
// the left button moves the view. The cursor goes through the arrow keys'
// report (keys_cursor.cpp), the zoom through the zoom of key Z.
#include <GLFW/glfw3.h>

#include <cmath>
#include <iostream>
#include <limits>

#include "core/script.h"
#include "display/model.h"
#include "driver/keys.h"
#include "engine/agm.h"

void CursorToPoint(uint32_t pt, uint32_t forc, uint32_t node);

namespace {

// A press moved less than this many pixels is a click, not a drag.
constexpr double ClickSlop = 3;

struct Press {
    bool Down = false;
    bool Dragged = false;
    double X0 = 0, Y0 = 0;    // where the button went down
    double LastX = 0, LastY = 0;
    Thing* On = nullptr;      // the plot under it
} press;

// The pointer as the last motion event put it. The events, not a query of
// the pointer now, tell where a press or a notch happened: the pointer may
// have moved on before the event is handled.
struct Pointer {
    GLFWwindow* Window = nullptr;
    double X = 0, Y = 0;
} pointer;

void PointerOf(Display& d, Window& w, GLFWwindow* handle, double& x, double& y) {
    if (pointer.Window == handle) {
        x = pointer.X;
        y = pointer.Y;
    } else {
        d.PointerPosition(w, x, y);
    }
}

// The shown, prepared plot whose panel holds the pixel (x, y from the top left).
Thing* ThingAt(Window& w, double x, double y) {
    const double up = w.Ht - y;  // scissor boxes count from the bottom
    for (Thing& t : w.Things) {
        if ((t.Flags & TF_HIDDEN) || !t.iAxis.Rng || t.ScisWX == 0 || t.Curvs.empty()) continue;
        if (x >= t.ScisX && x < t.ScisX + t.ScisWX && up >= t.ScisY && up < t.ScisY + t.ScisWY) return &t;
    }
    return nullptr;
}

float NdcX(const Window& w, double x) { return static_cast<float>(2 * x / w.Wid - 1); }
float NdcY(const Window& w, double y) { return static_cast<float>(1 - 2 * y / w.Ht); }

bool Scaled(const Axis& a) { return a.Rng && a.ph > 0 && std::isfinite(a.ph) && std::isfinite(a.pc); }

// The point (or, on a graph over the field grid, the HNet node) of the plot
// nearest to the pointer, in units of each axis's half span.
void ClickAt(Window& w, Thing& t, double x, double y) {
    const AGM& a = *TheAGM;
    const Axis& I = t.iAxis;
    const Axis& D = t.Curvs.front().dAxis;
    if (!Scaled(I) || !Scaled(D) || (t.Flags & TF_ROTATE90) || !a.iStart || !a.HCor || !a.MCor) return;
    const float vx = I.pc + I.ph * (NdcX(w, x) - t.CenterX) / t.HalfWid;
    const float vy = D.pc + D.ph * (NdcY(w, y) - t.CenterY) / t.HalfHt;
    const uint32_t none = std::numeric_limits<uint32_t>::max();
    if (t.Type == Graph_Type) {
        if (a.HQ && a.HNet_Info && a.HNet_iPt && a.HNet_iFORC && a.HNet_Info->NV > 0) {
            uint32_t best = 0;
            for (uint32_t k = 1; k < a.HNet_Info->NV; ++k)
                if (std::fabs(a.HQ[k] - vx) < std::fabs(a.HQ[best] - vx)) best = k;
            CursorToPoint(0, 0, best);
        }
        return;
    }
    // A density plot of the (Hc, Hb) plane: the point of its (H, HR).
    const bool plane = t.Type == Preis_Type;
    const bool rotated = I.Rng == Disp->Ranges[R_Hc];
    const float px = plane && rotated ? vy + vx : vx;
    const float py = plane && rotated ? vy - vx : vy;
    const float sx = I.ph, sy = plane ? I.ph : D.ph;
    double bestD = std::numeric_limits<double>::infinity();
    uint32_t bestPt = none, bestForc = 0;
    for (uint32_t f = 0; f < a.NForc; ++f) {
        const float hr = a.HCor[a.iStart[f]];
        for (uint32_t p = a.iStart[f]; p < a.iStart[f + 1]; ++p) {
            const double dx = (a.HCor[p] - px) / sx, dy = ((plane ? hr : a.MCor[p]) - py) / sy;
            const double dd = dx * dx + dy * dy;
            if (dd < bestD) {
                bestD = dd;
                bestPt = p;
                bestForc = f;
            }
        }
    }
    if (bestPt != none) CursorToPoint(bestPt, bestForc, none);
}

// The view of the plot moves with the pointer by (dx, dy) pixels.
void Pan(Window& w, Thing& t, double dx, double dy) {
    if ((t.Flags & TF_ROTATE90) || t.HalfWid <= 0 || t.HalfHt <= 0) return;
    Display& d = *Disp;
    t.iAxis.pc -= static_cast<float>(t.iAxis.ph * (2 * dx / w.Wid) / t.HalfWid);
    for (Curv& c : t.Curvs) c.dAxis.pc += static_cast<float>(c.dAxis.ph * (2 * dy / w.Ht) / t.HalfHt);
    d.AxisStale = true;
    d.Stale = true;
}

void OnButton(GLFWwindow* handle, int button, int action, int /*mods*/) {
    if (!Disp || button != GLFW_MOUSE_BUTTON_LEFT) return;
    Display& d = *Disp;
    Window& w = d.FindWindow(handle);
    double x = 0, y = 0;
    PointerOf(d, w, handle, x, y);
    if (action == GLFW_PRESS) {
        press = Press{true, false, x, y, x, y, ThingAt(w, x, y)};
        return;
    }
    if (!press.Down) return;
    press.Down = false;
    Thing* t = press.On;
    if (!t) return;
    if (press.Dragged) {
        const Axis& I = t->iAxis;
        const Axis& D = t->Curvs.front().dAxis;
        std::cout << "Moved the view of " << t->Name << " to " << I.Rng->Name << " " << I.pc - I.ph << " .. "
                  << I.pc + I.ph << ", " << D.Rng->Name << " " << D.pc - D.ph << " .. " << D.pc + D.ph << std::endl;
        return;
    }
    d.SelWin = &w;
    if (d.SelThing != t) {
        d.SelThing = t;
        std::cout << "Selected plot " << t->Name << std::endl;
    }
    d.Stale = true;
    ClickAt(w, *t, x, y);
}

void OnMove(GLFWwindow* handle, double x, double y) {
    pointer = Pointer{handle, x, y};
    if (!Disp || !press.Down || !press.On) return;
    if (!press.Dragged && std::hypot(x - press.X0, y - press.Y0) < ClickSlop) return;
    press.Dragged = true;
    Pan(Disp->FindWindow(handle), *press.On, x - press.LastX, y - press.LastY);
    press.LastX = x;
    press.LastY = y;
}

// One notch up zooms in as Shift+Z does, one down out as Z.
void OnWheel(GLFWwindow* handle, double /*dx*/, double dy) {
    if (!Disp || dy == 0) return;
    Display& d = *Disp;
    Window& w = d.FindWindow(handle);
    double x = 0, y = 0;
    PointerOf(d, w, handle, x, y);
    d.SelWin = &w;
    d.MakeContextCurrent(w);
    d.ZoomFactor = dy > 0 ? d.KeySensitivity : 1 / d.KeySensitivity;
    d.ZoomThing = ThingAt(w, x, y);
    d.ZoomAtX = NdcX(w, x);
    d.ZoomAtY = NdcY(w, y);
    d.Stale = true;
    d.ZoomStale = true;
    std::cout << "Zoom by factor " << d.ZoomFactor << std::endl;
}

}  // namespace

void InstallMouseHandlers(Display& d) {
    d.Mouse.Button = OnButton;
    d.Mouse.Move = OnMove;
    d.Mouse.Wheel = OnWheel;
}
