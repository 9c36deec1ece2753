// Things and curves: lookups by name, the Plot line (Prep) and the toggles.
#include <iostream>

#include "core/fatal.h"
#include "core/shown_text.h"
#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"

// The type number is the name's position in ThingTypeNames, so the order of that table must agree
// with the type constants used in MakeCurv and Prep.
uint32_t Display::ThingType(const std::string& name) {
    for (uint32_t i = 0; i < 4; ++i)
        if (ThingTypeNames[i] == name) return i;
    FatalStop(name + " is not legal Thing type");
}

// Searches the windows in order and returns the first match, so a second Thing of the same name
// can't be reached. A missing name is fatal, and callers need no null check.
Thing& Display::FindThing(const std::string& name) {
    for (Window& w : Windows)
        for (Thing& t : w.Things)
            if (t.Name == name) return t;
    FatalStop("Thing name not found:" + ShownText(name));
}

// Matches on the name of the curve's dependent range. If two curves of a Thing show the same
// range, the earlier one is returned.
Curv& Display::FindCurv(Thing& thing, const std::string& name) {
    for (Curv& c : thing.Curvs)
        if (c.dAxis.Rng && c.dAxis.Rng->Name == name) return c;
    FatalStop("In Thing " + thing.Name + " Vbl name not found:" + ShownText(name));
}

Range& Display::FindRange(const std::string& name) {
    for (Range* r : RangeList)
        if (r->Name == name) return *r;
    FatalStop("Vbl label not found:" + ShownText(name));
}

// Looks up by the name of the variable behind a range, not by the range's own label as FindRange
// does.
Vbl& Display::FindRangeVbl(const std::string& name) {
    for (Range* r : RangeList)
        if (r->Vbl->Name == name) return *r->Vbl;
    FatalStop("Range label not found:" + ShownText(name));
}

static void SetIdentity(float* m) {
    // In a 4 by 4 array the diagonal sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// Count points at the live vertex or index count of a net, so the curve follows later resizing by
// itself. That net must therefore outlive the curve. The matrix stays the identity until CalcMVP
// fills it.
Curv::Curv(uint32_t which, ::Thing* thing, uint32_t xBuf, uint32_t yBuf, uint32_t* count, Range* dep,
           uint16_t colorIdx)
    : Which(which), Thing(thing), XBuf(xBuf), YBuf(yBuf), Count(count), ColorIdx(colorIdx) {
    dAxis.Rng = dep;
    if (TheScript->Verbose)
        std::cout << "Creating Curv with dVbl " << dep->Name << std::endl
                  << "Construct Curv in Thing " << thing->Name << ", Which=" << which
                  << ", Vbl =" << dep->Name << std::endl;
    SetIdentity(MVP);
}

// Creates the net only when there is none. Curves hold pointers into it through Count, so a later
// Plot line must get the same object and not a replacement.
static NetInfo* Made(NetInfo*& info) {
    if (!info) info = new NetInfo;
    return info;
}

static void GiveIndex(NetInfo* info) {
    if (!info->Index) info->Index = new IndexInfo;
}

static void PrintColor(const float* c) {
    std::cout << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")";
}

// A Plot line in hysteresis mode: everything up to the second '!' token.
static void SkipPlotLine(std::istream& is) {
    std::string token;
    int bangs = 0;
    // The first '!' closes the curve list and the second the options. A successful read never
    // yields an empty token, so token[0] exists; at the end of the stream the loop just stops.
    while (bangs < 2 && is >> token)
        if (token[0] == '!') ++bangs;
}

// The curve of the dependent range r, by the Thing's type, with the nets it
// needs made and its arrays asked for in AFlags. Its buffers come later.
static Curv& MakeCurv(Display& d, AGM& a, Thing& thing, Range& r) {
    const bool verbose = TheScript->Verbose;
    switch (thing.Type) {
        case HM_Type: {
            // The address of NV is taken here, so FORCNet_Info must already exist; this branch
            // does not make it.
            Curv& c = thing.Curvs.emplace_back(CK_FORCs, &thing, 0, 0, &a.FORCNet_Info->NV, &r, FORCCol);
            if (verbose) {
                std::cout << "Creating HM curve using MrColor=";
                PrintColor(d.Colors[FORCCol][0]);
                std::cout << ", print scheme=";
                PrintColor(d.Colors[FORCCol][1]);
                std::cout << std::endl;
            }
            return c;
        }
        case Preis_Type:
            // Compared by address, not name: only the display's own Hb range asks for the Hb
            // array.
            if (&r == d.Ranges[R_Hb]) a.AFlags |= AF_HB;
            if (verbose)
                std::cout << "Using " << thing.iAxis.Rng->Name << " as iAxis of Preis-type Thing " << thing.Name
                          << std::endl;
            Made(a.TempNet_Info);
            Made(a.PreisNet_Info);
            return thing.Curvs.emplace_back(CK_Density, &thing, 0, 0, &a.PreisNet_Info->NV, &r, PosCol);
        case Graph_Type: {
            Made(a.TempNet_Info);
            if (r.Name == "Mr") {
                // HNet_Info is likewise expected to exist. Unlike the two slope curves below, Mr
                // is drawn by the H net's own point count and needs no index.
                a.AFlags |= AF_MR | AF_MRH;
                return thing.Curvs.emplace_back(CK_Line, &thing, 0, 0, &a.HNet_Info->NV, d.Ranges[R_Mr], MrCol);
            }
            if (r.Name != "MrH" && r.Name != "MrH2")
                FatalStop("Unrecognized variable name:" + ShownText(r.Name) + "-- Mr,MRH,MrH2 allowed");
            const bool bar = r.Name == "MrH";
            // The reversible slope needs Mr as well (integrated from it).
            a.AFlags |= bar ? (AF_MR | AF_MRH | AF_MRHNET) : (AF_MR | AF_MRH | AF_MRH2);
            GiveIndex(a.TempNet_Info);
            // The slope curves are counted by indices (NI), not vertices, so the net and its Index
            // must both be made before the address of NI is taken.
            NetInfo* net = Made(bar ? a.MrHNet_Info : a.MrH2Net_Info);
            GiveIndex(net);
            return thing.Curvs.emplace_back(bar ? CK_Bar : CK_Comb, &thing, 0, 0, &net->Index->NI,
                                            d.Ranges[bar ? R_MrH : R_MrH2], bar ? MrHPosCol : MrH2PosCol);
        }
        default:
            FatalStop("Unrecognized Thing type");
    }
}

// Reads the independent range, then pairs of dependent range and display toggle up to '!', then
// options up to a second '!'. For a graph, the tail "Mr Dis MrH NoD ! Rotate90 !" gives two
// curves, the second not shown, and a turned plot.
void Display::Prep(Thing& thing, std::istream& is) {
    Script& s = *TheScript;
    AGM& a = *TheAGM;
    if (s.Verbose) std::cout << std::endl << "Start Prep for thing " << thing.Name << " at " << &thing;
    if (a.AGMode == HysteresisLoopFile && thing.Type != HM_Type) {
        // A zero scissor width makes Refreshed false, which keeps the Thing out of the refresh.
        // The rest of its line must still be consumed, or the next script command would be read
        // from the middle of it.
        thing.ScisWX = 0;
        std::cout << "Will not display Thing " << thing.Name << " in hysteresis mode" << std::endl;
        SkipPlotLine(is);
        return;
    }
    // WinIt is set by SizeThing, so a Thing has to be placed in a window before its Plot line.
    if (!thing.WinIt) FatalStop("Thing " + thing.Name + " has no window");
    // Only the hidden bit is dropped. Curves and turn bits from an earlier Plot line stay, and
    // this line adds to them.
    thing.Flags &= static_cast<uint16_t>(~TF_HIDDEN);

    std::string token;
    is >> token;
    thing.iAxis.Rng = &FindRange(token);

    for (;;) {
        token.clear();
        is >> token;
        // The stream is tested before token[0] is looked at; at the end of the script the token
        // would be empty.
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its '!'");
        if (token[0] == '!') break;
        Range& r = FindRange(token);
        if (s.Verbose) std::cout << "Read dep vbl " << r.Name << std::endl;
        const std::size_t before = thing.Curvs.size();
        Curv& made = MakeCurv(*this, a, thing, r);
        is >> token;
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its display toggle");
        if (token[0] == 'D') {
            s.CheckScript(token, "Dis");
        } else if (token[0] == 'N') {
            s.CheckScript(token, "NoD");
            // made refers to an element of Curvs, so it is used here, before the next round adds
            // another curve.
            made.Show = false;
        } else {
            FatalStop("unrecognized display toggle:" + ShownText(token));
        }
        if (s.Verbose)
            std::cout << " In Prep() for Thing=" << thing.Name << ", # Curvs = " << before << std::endl;
    }
    // Null when the line named no curve; the Dens option below then selects the curve it adds.
    thing.SelCurv = thing.Curvs.empty() ? nullptr : &thing.Curvs.front();

    for (;;) {
        token.clear();
        is >> token;
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its second '!'");
        if (token[0] == '!') break;
        switch (token[0]) {
            case 'B':
                s.CheckScript(token, "Back90");
                // TF_BACK90 includes the rotate bit, so if both options are given, in either
                // order, ComputeMVP turns the plot by -90 degrees.
                thing.Flags |= TF_BACK90;
                break;
            case 'R':
                s.CheckScript(token, "Rotate90");
                thing.Flags |= TF_ROTATE90;
                break;
            case 'M':
                s.CheckScript(token, "Major");
                a.AFlags |= AF_HNETM;
                break;
            case 'D': {
                s.CheckScript(token, "Dens");
                if (thing.Type != HM_Type) FatalStop("Can't put Density unless FORC window");
                Made(a.PreisNet_Info);
                Made(a.TempNet_Info);
                // The density is drawn over the H-M plane, so its vertical axis is M instead of
                // HR. AF_TMDATA asks for the M value of each cell vertex, which UploadCells then
                // loads.
                Curv& c = thing.Curvs.emplace_back(CK_Density, &thing, 0, 0, &a.PreisNet_Info->NV, Ranges[R_M],
                                                   MrCol);
                a.AFlags |= AF_TMDATA;
                if (!thing.SelCurv) thing.SelCurv = &c;
                break;
            }
            case 'X': {
                s.CheckScript(token, "XtraAxes");
                if (thing.Type != Preis_Type) FatalStop("Can't have Xtra axes except in Preis type window");
                std::string name;
                is >> name;
                // The named Thing must already exist, though it may be in any window.
                thing.XtraThing = &FindThing(name);
                break;
            }
            case 'C':
                s.CheckScript(token, "ColorMarquee");
                if (thing.Type != HM_Type) FatalStop("Can't have ColorMarquee except in FORC (HM_Type) window");
                if (!thing.Curvs.empty()) thing.Curvs.front().ColorCycle.reset(new ::ColorCycle);
                FatalStop("need debug this-- NewCurv deleted?");
            default:
                FatalStop("Unrecognized option on Plot line:" + ShownText(token));
        }
    }
    if (s.Verbose) std::cout << "Created iAxisData* arrays" << std::endl;
}

// An unknown name is ignored here, where FindThing would stop. Only Show changes; no stale flag is
// raised.
void Display::HideFirstCurv(const std::string& thingName) {
    for (Window& w : Windows)
        for (Thing& t : w.Things)
            if (t.Name == thingName) {
                if (!t.Curvs.empty()) t.Curvs.front().Show = false;
                return;
            }
}

// Goes through all curves of the Thing, and the kind of each decides what is switched.
void Display::Toggle(Thing& thing) {
    for (Curv& c : thing.Curvs) {
        // The conditional yields a temporary copy of the name, or an empty string without a range;
        // binding it to the const reference keeps it alive for the loop body.
        const std::string& rn = c.dAxis.Rng ? c.dAxis.Rng->Name : std::string();
        std::cout << "Toggle something in Thing " << thing.Name << ", curve w/dVbl " << rn << std::endl;
        switch (c.Which) {
            case CK_FORCs:
                // Applying this twice restores the value: 0.5 becomes -1.5, and -1.5 becomes 0.5
                // again.
                TheAGM->SatDens = -1 - TheAGM->SatDens;
                std::cout << "Actually, can't turn on Density on the fly yet" << std::endl;
                break;
            case CK_Density:
                // MatchThing is cleared but MatchCurv is left, and that remainder is how the next
                // toggle knows that matching was on before.
                if (thing.MatchThing) {
                    thing.MatchThing = nullptr;
                    std::cout << "Turning off color matching";
                } else if (thing.MatchCurv) {
                    std::cout << "Sorry, can't turn color matching back on" << std::endl;
                } else {  // the colours were never matched to another plot
                    std::cout << "No color matching in " << thing.Name << " to turn off" << std::endl;
                }
                break;
            case CK_Line:
            case CK_Bar:
            case CK_Comb: {
                ::Vbl& v = *c.dAxis.Rng->Vbl;
                // Switches between 0 and 1. The flag belongs to the variable, not the curve, so it
                // holds wherever that variable is plotted.
                v.Rectify = 1 - v.Rectify;
                TheAGM->HNet_Info->DataStale = 1;
                std::cout << "Toggling Rectify to " << v.Rectify << " for " << rn << std::endl;
                break;
            }
            default:
                break;
        }
    }
    // Raised whichever branch ran, even one that only printed a message.
    Stale = true;
}
