// The keyboard handler: GLFW calls it from inside the frame loop's event
// poll. Keys only change settings and raise stale flags; the next frame
// recomputes and redraws. The arrow keys live in keys_cursor.cpp.
#include "driver/keys.h"
#include "driver/keys_table.h"

#include <GLFW/glfw3.h>

#include <cmath>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing.h"
#include "engine/string_model.h"

// Defined in keys_cursor.cpp: the four arrow keys.
void CursorKey(int key);
// Defined in keys_files.cpp: key X.
void WriteFilesKey();

namespace {

const std::string& RangeName(const Curv& c) {
    static const std::string none;
    return c.dAxis.Rng ? c.dAxis.Rng->Name : none;
}

// The keys that change a Thing's scissor box or curves need a selection;
// there is none only when no window holds a Thing.
bool HaveSelThing() {
    if (Disp->SelThing) return true;
    std::cout << "No Thing is selected" << std::endl;
    return false;
}

void MarkNetsStale(AGM& a) {
    if (a.PreisNet_Info) a.PreisNet_Info->DataStale = 1;
    if (a.HNet_Info) a.HNet_Info->DataStale = 1;
}

void DropKey(bool shift, bool control) {
    AGM& a = *TheAGM;
    if (shift) {
        a.DropRight = static_cast<uint16_t>(a.DropRight + 1);
        std::cout << "increase # to drop at right, now " << a.DropRight << std::endl;
    } else if (control) {
        a.DropFirst = static_cast<uint16_t>(2 - a.DropFirst);
        std::cout << "Toggle DropFirst: now" << (a.DropFirst != 0 ? "true" : "false") << std::endl;
    } else {
        if (a.DropRight == 0) {
            std::cout << "Can't decrease # to drop, already zero!" << std::endl;
            return;
        }
        a.DropRight = static_cast<uint16_t>(a.DropRight - 1);
        std::cout << "decrease # to drop at right to " << a.DropRight << std::endl;
    }
    MarkNetsStale(a);
    Disp->Stale = true;
}

void DriftKey(bool shift) {
    AGM& a = *TheAGM;
    if (shift) {
        if (!a.DriftOn) {
            a.DriftOn = 1;
            a.DriftFactor = 1.0f;
        } else if (a.DriftFactor >= 2.0f) {
            std::cout << "Can't increase Drift Correction, already 2.0!" << std::endl;
            return;
        } else {
            a.DriftFactor += a.DriftStep;
        }
    } else {
        if (!a.DriftOn) {
            std::cout << "Drift Correction is off, cap E to turn it on" << std::endl;
            return;
        }
        if (a.DriftFactor <= -1.0f) {
            std::cout << "Can't decrease Drift Correction, already -1.0!" << std::endl;
            return;
        }
        a.DriftFactor -= a.DriftStep;
    }
    MarkNetsStale(a);
    a.DriftStale = 1;
    Disp->Stale = true;
    std::cout << "\n>>>>>  Changed drift correction factor, now " << a.DriftFactor << std::endl;
}

// Key G: the smoothing factor (or the far value S of variable smoothing) one
// step up or down; 0 is the exact density. SF 1 is stepped over: its window
// holds too few points at a cell's centre for any fit.
void SmoothingKey(bool up) {
    AGM& a = *TheAGM;
    SmoothingSettings s = StepSmoothing(a.Smoothing, up);
    if (s.SF == 1) s = StepSmoothing(s, up);
    if (s.SF == a.Smoothing.SF) {
        if (up)
            std::cout << "Can't raise the smoothing factor, already " << MaxSmoothingFactor << std::endl;
        else
            std::cout << "Can't lower the smoothing factor, already 0 (the exact density)" << std::endl;
        return;
    }
    a.SetSmoothing(s);
    Disp->Stale = true;
    std::cout << "Smoothing factor now " << SmoothingScriptForm(s) << std::endl
              << "Showing the " << ShownDensityName(a) << std::endl;
}

// Key U: the density plot shows the smoothed value, or its significance
// (value / standard error), which tells a real feature from noise.
void SignificanceKey() {
    AGM& a = *TheAGM;
    a.ShowSignificance = !a.ShowSignificance;
    if (!a.Cells.Smoothed.empty()) a.ShownStale = 1;
    Disp->Stale = true;
    std::cout << "Showing the " << ShownDensityName(a) << std::endl;
    if (a.Smoothing.Exact() && a.ShowSignificance)
        std::cout << "The significance is shown once the smoothing factor is above 0 (Shift+G)"
                  << std::endl;
}

void SensitivityKey(bool shift) {
    Display& d = *Disp;
    if (shift) {
        // A few presses square the factor past the float range; an infinite
        // factor would make every scaled key (zoom, cells, colour) meaningless.
        const float sq = d.KeySensitivity * d.KeySensitivity;
        if (!std::isfinite(sq)) {
            std::cout << "Can't increase keyboard sensitivity factor, already " << d.KeySensitivity
                      << std::endl;
            return;
        }
        d.KeySensitivity = sq;
    } else {
        d.KeySensitivity = std::sqrt(d.KeySensitivity);
    }
    std::cout << (shift ? "In" : "De") << "creasing keyboard sensitivity factor to "
              << d.KeySensitivity << std::endl
              << std::endl;
}

void MenuKey() {
    Display& d = *Disp;
    std::cout << *d.R(R_H).Vbl << *d.R(R_M).Vbl;
    // With the labels on, every key from the table the manual shows;
    // otherwise the short summary scripts have always printed.
    if (d.Labels)
        std::cout << "\n" << KeyListing();
    else
        std::cout << "\nKeyboard menu: [a]spectRatio toggle, [F]udge Factor, [K]eyboard sensitivity,"
                  << std::endl
                  << " NumberOfElements (x2 or /2), Pause, Rescale, [V]erbose, WriteAGM," << std::endl
                  << " whiteBackground, Zoom; tab moves selection, arrows move cursor" << std::endl;
    TheAGM->ListModes();
}

// Cells of the string model: the model is rebuilt from scratch with the new count.
void CellsKey(float f) {
    StringModel* m = TheScript->StringModel;
    if (!m) {
        std::cout << "Can't change number of cells except in model" << std::endl;
        return;
    }
    // The chain has nElt + 1 elements, a count that must stay within 16 bits;
    // a larger request would wrap to a much smaller model.
    const double n = std::ceil(static_cast<double>(static_cast<float>(m->nElt) * f));
    if (n > 65534.0) {
        std::cout << "Can't change number of cells to " << n << ", at most 65534" << std::endl;
        return;
    }
    TheAGM->DeAllocate();
    m->nElt = static_cast<uint16_t>(n);
    std::cout << "Changed number of cells to " << m->nElt << std::endl << std::endl;
    m->AllocStringModel();
    m->ModelStale = 1;
    Disp->Stale = true;
    TheAGM->FudgeReport = 1;
}

void ScissorKey(int step) {
    if (!HaveSelThing()) return;
    Disp->SelThing->ScisY += step;
    Disp->Stale = true;
    std::cout << "Changed ScisY to " << Disp->SelThing->ScisY << std::endl;
}

void CurveDisplayKey(bool shift) {
    if (!HaveSelThing()) return;
    Display& d = *Disp;
    Thing& t = *d.SelThing;
    if (t.Type == HM_Type) {
        if (shift) {
            // The total-moment curve of the plot "MvH" no longer matches the
            // points of the new mode: hide it.
            if (TheAGM->StepFORCMode()) d.HideFirstCurv("MvH");
        } else {
            for (Curv& c : t.Curvs) {
                if (!c.ColorCycle) continue;
                c.ColorCycle->Active = !c.ColorCycle->Active;
                std::cout << "For Curv " << RangeName(c) << ", toggled IncColor to "
                          << c.ColorCycle->Active << std::endl
                          << std::endl;
            }
        }
    }
    if (t.Type == Graph_Type) {
        if (!t.SelCurv) {
            std::cout << "Thing " << t.Name << " has no curves" << std::endl;
            return;
        }
        t.SelCurv->Show = !t.SelCurv->Show;
        std::cout << (t.SelCurv->Show ? "Turned on" : "Turned off") << " display of Curv "
                  << RangeName(*t.SelCurv) << std::endl;
        d.ScaleStale = true;
        d.Stale = true;
    }
}

// Next shown Thing of the key's window. The walk visits each Thing of that
// window at most once, so a window whose Things are all hidden keeps the
// selection. When the selection lies in another window, the walk starts at
// this window's first Thing.
void NextThingKey() {
    if (!HaveSelThing()) return;
    Display& d = *Disp;
    std::list<Thing>& things = d.SelWin->Things;
    std::cout << "\nIncrement Selected Thing from " << d.SelThing->Name;
    auto it = things.begin();
    while (it != things.end() && &*it != d.SelThing) ++it;
    const bool here = it != things.end();
    if (!here) it = things.begin();
    for (std::size_t n = 0; n < things.size(); ++n) {
        if (here || n > 0) {
            ++it;
            if (it == things.end()) it = things.begin();
        }
        if (it->Flags & TF_HIDDEN) {
            std::cout << "Dont draw Thing " << it->Name << std::endl;
            continue;
        }
        d.SelThing = &*it;
        break;
    }
    std::cout << " to " << d.SelThing->Name << std::endl << std::endl;
    d.Stale = true;
}

void NextCurveKey() {
    if (!HaveSelThing()) return;
    Thing& t = *Disp->SelThing;
    if (!t.SelCurv || t.Curvs.empty()) {
        std::cout << "Thing " << t.Name << " has no curves" << std::endl;
        return;
    }
    if (t.Curvs.size() == 1) {
        std::cout << "Thing " << t.Name << " has one curve, " << RangeName(*t.SelCurv) << ", it stays selected"
                  << std::endl;
        return;
    }
    std::cout << "Increment Selected Curv from " << RangeName(*t.SelCurv) << " to ";
    auto it = t.Curvs.begin();
    while (it != t.Curvs.end() && &*it != t.SelCurv) ++it;
    if (it != t.Curvs.end()) ++it;
    if (it == t.Curvs.end()) it = t.Curvs.begin();
    t.SelCurv = &*it;
    if (!t.SelCurv->Show) std::cout << "hidden " << std::endl;
    std::cout << RangeName(*t.SelCurv) << std::endl;
}

// Key H: the selected density plot between the (Hc, Hb) plane and the
// (H, HR) plane its cells are stored in; the matrix turns them for (Hc, Hb).
void PlaneKey() {
    if (!HaveSelThing()) return;
    Display& d = *Disp;
    Thing& t = *d.SelThing;
    if (t.Type != Preis_Type || t.Curvs.empty() || t.Curvs.front().Which != CK_Density) {
        std::cout << "Key H switches a density plot's plane; " << t.Name << " is no density plot" << std::endl;
        return;
    }
    Axis& D = t.Curvs.front().dAxis;
    const bool rotated = t.iAxis.Rng == d.Ranges[R_Hc];
    t.iAxis.Rng = d.Ranges[rotated ? R_H : R_Hc];
    D.Rng = d.Ranges[rotated ? R_HR : R_Hb];
    d.ScaleStale = true;
    d.Stale = true;
    std::cout << "Density plot " << t.Name << " now in the " << (rotated ? "(H, HR)" : "(Hc, Hb)") << " plane"
              << std::endl;
}

}  // namespace

void KeyHandler(GLFWwindow* window, int key, int /*scancode*/, int action, int mods) {
    if (action == GLFW_RELEASE) return;
    if (!Disp) FatalStop("Window handle not found");
    Display& d = *Disp;
    d.SelWin = &d.FindWindow(window);

    if (key >= GLFW_KEY_LEFT_SHIFT) {
        switch (key) {
            case GLFW_KEY_LEFT_SUPER:
            case GLFW_KEY_RIGHT_SUPER:
            case GLFW_KEY_MENU:
                std::cout << "Wrong key pressed" << std::endl;
                break;
            default:  // the Shift, Control and Alt keys themselves
                break;
        }
        return;
    }

    const bool shift = (mods & GLFW_MOD_SHIFT) != 0;
    const bool control = (mods & GLFW_MOD_CONTROL) != 0;
    const float f = shift ? d.KeySensitivity : 1 / d.KeySensitivity;
    const float s = shift ? 1.0f : -1.0f;
    const char* inDe = shift ? "In" : "De";
    AGM& a = *TheAGM;
    Script& sc = *TheScript;

    if (key >= '1' && key <= '9') {
        a.ModeKey(key - '0', shift);
        return;
    }
    switch (key) {
        case ';':
            sc.ContinueKey = true;
            break;
        case 'A':
            if (shift) {
                d.SquareAspectRatio = !d.SquareAspectRatio;
                std::cout << "Toggled SquareAspectRatio to " << d.SquareAspectRatio << std::endl;
            } else {
                d.ConsistentScales = !d.ConsistentScales;
                std::cout << "Toggled MaintainScale to " << d.ConsistentScales << std::endl;
            }
            d.ScaleStale = true;
            d.Stale = true;
            break;
        case 'B':
            d.ShowPlaqEdges = !d.ShowPlaqEdges;
            d.Stale = true;
            break;
        case 'C':
            a.OverSat *= f;
            if (d.MrHAxis) {
                d.MrHAxis->pc /= f;
                d.MrHAxis->ph /= f;
            }
            d.ColorStale = true;
            d.AxisStale = true;
            d.Stale = true;
            std::cout << inDe << "creasing color intensity by factor " << f << std::endl
                      << "Now OverSat = " << a.OverSat << std::endl;
            break;
        case 'D':
            DropKey(shift, control);
            break;
        case 'E':
            DriftKey(shift);
            break;
        case 'F': {
            const float old = d.KeyFactor;
            d.KeyFactor *= f;
            std::cout << "Changing keyboard increment factor from " << old << " to " << d.KeyFactor
                      << std::endl
                      << std::endl;
            break;
        }
        case 'G':
            SmoothingKey(shift);
            break;
        case 'H':
            PlaneKey();
            break;
        case 'I': {
            const float old = a.Interaction;
            a.Interaction += s * a.InteractionStep * d.KeyFactor;
            a.DriftStale = 1;
            d.Stale = true;
            std::cout << "Changing interaction from " << old << " to " << a.Interaction << std::endl
                      << std::endl;
            break;
        }
        case 'K':
            SensitivityKey(shift);
            break;
        case 'M':
            MenuKey();
            break;
        case 'N':
            CellsKey(f);
            break;
        case 'O':
            // The handler runs inside the frame loop's event poll, after this
            // frame was shown: the next drawn frame writes the pictures.
            // The window number after a separator: run7_1.png, not run71.png.
            d.CaptureStem = sc.runID + "_";
            d.Stale = true;
            std::cout << "The next frame writes each window n to " << sc.runID << "_<n>.png" << std::endl;
            break;
        case 'P':
            sc.Stepping = !sc.Stepping;
            break;
        case 'R':
            d.ScaleStale = true;
            d.ColorStale = true;
            d.Stale = true;
            if (a.FORCMode > 0) {
                a.FORCMode = 0;
                a.DriftStale = 1;
            }
            std::cout << "Rescaling M, H" << std::endl;
            break;
        case 'S': {
            CheckGL("Key s");
            const float old = a.SlopeCorrection;
            a.SlopeCorrection += s * a.SlopeStep * d.KeyFactor;
            a.DriftStale = 1;
            d.Stale = true;
            std::cout << "Changing slope correction from " << old << " to " << a.SlopeCorrection
                      << std::endl
                      << std::endl;
            break;
        }
        case 'T':
            CheckGL("Key T");
            if (HaveSelThing()) d.Toggle(*d.SelThing);
            break;
        case 'U':
            SignificanceKey();
            break;
        case 'V':
            CheckGL("Key V");
            sc.Verbose = !sc.Verbose;
            break;
        case 'W':
            if (shift) {
                a.WriteSynAGM();
            } else {
                d.CS = static_cast<int16_t>(1 - d.CS);
                d.ColorStale = true;
                d.Stale = true;
                std::cout << "Toggled color scheme to #" << d.CS << std::endl << std::endl;
            }
            break;
        case 'X':
            WriteFilesKey();
            break;
        case 'Z':
            d.SelWin = &d.FindWindow(window);
            d.MakeContextCurrent(*d.SelWin);
            d.ZoomFactor = f;
            d.Stale = true;
            d.ZoomStale = true;
            std::cout << "Zoom by factor " << f << std::endl;
            break;
        case '[':
            ScissorKey(shift ? 100 : -100);
            break;
        case '\\':
            ScissorKey(shift ? 1 : -1);
            break;
        case ']':
            ScissorKey(shift ? 10 : -10);
            break;
        case '`':
            CurveDisplayKey(shift);
            break;
        case GLFW_KEY_ESCAPE:
            sc.BreakLoop = true;
            break;
        case GLFW_KEY_TAB:
            NextThingKey();
            break;
        case GLFW_KEY_RIGHT:
        case GLFW_KEY_LEFT:
        case GLFW_KEY_DOWN:
        case GLFW_KEY_UP:
            CursorKey(key);
            break;
        case GLFW_KEY_CAPS_LOCK:
            NextCurveKey();
            break;
        default:  // below '1', above Caps Lock, and the gaps of the table
            std::cout << "Wrong key pressed" << std::endl;
            break;
    }
}
