// Things and curves: lookups by name, the Plot line (Prep) and the toggles.
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "engine/agm.h"

uint32_t Display::ThingType(const std::string& name) {
    for (uint32_t i = 0; i < 4; ++i)
        if (ThingTypeNames[i] == name) return i;
    FatalStop(name + " is not legal Thing type");
}

Thing& Display::FindThing(const std::string& name) {
    for (Window& w : Windows)
        for (Thing& t : w.Things)
            if (t.Name == name) return t;
    FatalStop("Thing name not found:" + name);
}

Curv& Display::FindCurv(Thing& thing, const std::string& name) {
    for (Curv& c : thing.Curvs)
        if (c.dAxis.Rng && c.dAxis.Rng->Name == name) return c;
    FatalStop("In Thing " + thing.Name + " Vbl name not found:" + name);
}

Range& Display::FindRange(const std::string& name) {
    for (Range* r : RangeList)
        if (r->Name == name) return *r;
    FatalStop("Vbl label not found:" + name);
}

Vbl& Display::FindRangeVbl(const std::string& name) {
    for (Range* r : RangeList)
        if (r->Vbl->Name == name) return *r->Vbl;
    FatalStop("Range label not found:" + name);
}

static void SetIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Curv::Curv(uint32_t which, ::Thing* thing, uint32_t xBuf, uint32_t yBuf, uint32_t* count, Range* dep,
           uint16_t colorIdx)
    : Which(which), Thing(thing), XBuf(xBuf), YBuf(yBuf), Count(count), ColorIdx(colorIdx) {
    dAxis.Rng = dep;
    if (TheScript->Verbose)
        std::cout << "Creating Curv with dVbl " << dep->Name << std::endl
                  << "Construct Curv in Thing " << thing->Name << ", Which=" << which
                  << ", Vbl =" << dep->Name << std::endl;
    SetIdentity(MVP);
    dAxis.XBuf = GenBuffer();
    dAxis.YBuf = GenBuffer();
    CursXBuf = GenBuffer();
    CursYBuf = GenBuffer();
}

void Display::MakeBox(Thing& thing, float hw, float hh, uint32_t xBuf, uint32_t yBuf) {
    const float cx = thing.CenterX, cy = thing.CenterY;
    const float x[4] = {cx - hw, cx + hw, cx + hw, cx - hw};
    const float y[4] = {cy - hh, cy - hh, cy + hh, cy + hh};
    for (int i = 0; i < 4; ++i) {
        thing.BoxX[i] = x[i];
        thing.BoxY[i] = y[i];
    }
    LoadBuffer0(xBuf, 16, thing.BoxX);
    LoadBuffer0(yBuf, 16, thing.BoxY);
}

static void Gen(uint32_t& buf) {
    if (!buf) buf = GenBuffer();
}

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
    while (bangs < 2 && is >> token)
        if (token[0] == '!') ++bangs;
}

void Display::Prep(Thing& thing) {
    std::istream& is = TheScript->ScriptFile;
    Script& s = *TheScript;
    AGM& a = *TheAGM;
    if (s.Verbose) std::cout << std::endl << "Start Prep for thing " << thing.Name << " at " << &thing;
    CheckGL("top Prep");
    if (a.AGMode == 0 && thing.Type != 0) {
        thing.ScisWX = 0;
        std::cout << "Will not display Thing " << thing.Name << " in hysteresis mode" << std::endl;
        SkipPlotLine(is);
        return;
    }
    if (!thing.WinIt) FatalStop("Thing " + thing.Name + " has no window");
    const float p = thing.WinIt->PixY;
    Gen(thing.BoxXBuf);
    Gen(thing.BoxYBuf);
    MakeBox(thing, thing.HalfWid - p, thing.HalfHt - p, thing.BoxXBuf, thing.BoxYBuf);
    Gen(thing.MarqXBuf);
    Gen(thing.MarqYBuf);
    MakeBox(thing, thing.HalfWid - 3 * p, thing.HalfHt - 3 * p, thing.MarqXBuf, thing.MarqYBuf);
    thing.Flags &= static_cast<uint16_t>(~1u);

    std::string token;
    is >> token;
    thing.iAxis.Rng = &FindRange(token);

    for (;;) {
        token.clear();
        is >> token;
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its '!'");
        if (token[0] == '!') break;
        Range& r = FindRange(token);
        if (s.Verbose) std::cout << "Read dep vbl " << r.Name << std::endl;
        Curv* made = nullptr;
        std::size_t before = thing.Curvs.size();
        switch (thing.Type) {
            case 0: {
                Gen(FORCNet_HBuf);
                Gen(FORCNet_MBuf);
                made = &thing.Curvs.emplace_back(0, &thing, FORCNet_HBuf, FORCNet_MBuf,
                                                 &a.FORCNet_Info->NV, &r, FORCCol);
                if (s.Verbose) {
                    std::cout << "Creating HM curve using MrColor=";
                    PrintColor(Colors[FORCCol][0]);
                    std::cout << ", print scheme=";
                    PrintColor(Colors[FORCCol][1]);
                    std::cout << std::endl;
                }
                break;
            }
            case 1: {
                if (&r == Ranges[R_Hb]) a.AFlags |= AF_HB;
                if (s.Verbose)
                    std::cout << "Using " << thing.iAxis.Rng->Name << " as iAxis of Preis-type Thing "
                              << thing.Name << std::endl;
                Made(a.TempNet_Info);
                Made(a.PreisNet_Info);
                Gen(PreisNet_HIBuf);
                Gen(PreisNet_DensBuf);
                made = &thing.Curvs.emplace_back(1, &thing, PreisNet_HIBuf, PreisNet_DensBuf,
                                                 &a.PreisNet_Info->NV, &r, PosCol);
                Gen(PreisNet_HRBuf);
                made->ZBuf = PreisNet_HRBuf;
                MakePreisProg();
                break;
            }
            case 2: {
                Made(a.TempNet_Info);
                if (r.Name == "Mr") {
                    a.AFlags |= AF_MR | AF_MRH;
                    Gen(HNet_MrBuf);
                    Gen(HNet_HQBuf);
                    made = &thing.Curvs.emplace_back(2, &thing, HNet_HQBuf, HNet_MrBuf, &a.HNet_Info->NV,
                                                     Ranges[R_Mr], MrCol);
                } else if (r.Name == "MrH" || r.Name == "MrH2") {
                    bool bar = r.Name == "MrH";
                    // The reversible slope needs Mr as well (integrated from it).
                    a.AFlags |= bar ? (AF_MR | AF_MRH | AF_MRHNET) : (AF_MR | AF_MRH | AF_MRH2);
                    uint32_t& xb = bar ? MrHNet_XBuf : MrH2Net_XBuf;
                    uint32_t& yb = bar ? MrHNet_YBuf : MrH2Net_YBuf;
                    uint32_t& ib = bar ? MrHNet_IdxBuf : MrH2Net_IdxBuf;
                    Gen(xb);
                    Gen(yb);
                    Gen(ib);
                    GiveIndex(a.TempNet_Info);
                    NetInfo* net = Made(bar ? a.MrHNet_Info : a.MrH2Net_Info);
                    GiveIndex(net);
                    made = &thing.Curvs.emplace_back(bar ? 3 : 4, &thing, xb, yb, &net->Index->NI,
                                                     Ranges[bar ? R_MrH : R_MrH2],
                                                     bar ? MrHPosCol : MrH2PosCol);
                    made->IdxBuf = ib;
                } else {
                    FatalStop("Unrecognized variable name:" + r.Name + "-- Mr,MRH,MrH2 allowed");
                }
                break;
            }
            default:
                FatalStop("Unrecognized Thing type");
        }
        is >> token;
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its display toggle");
        if (token[0] == 'D') {
            s.CheckScript(token, "Dis");
        } else if (token[0] == 'N') {
            s.CheckScript(token, "NoD");
            made->Show = false;
        } else {
            FatalStop("unrecognized display toggle:" + token);
        }
        if (s.Verbose)
            std::cout << " In Prep() for Thing=" << thing.Name << ", # Curvs = " << before << std::endl;
    }
    thing.SelCurv = thing.Curvs.empty() ? nullptr : &thing.Curvs.front();

    for (;;) {
        token.clear();
        is >> token;
        if (!is) FatalStop("Plot line of Thing " + thing.Name + " ends before its second '!'");
        if (token[0] == '!') break;
        switch (token[0]) {
            case 'B':
                s.CheckScript(token, "Back90");
                thing.Flags |= 6;
                break;
            case 'R':
                s.CheckScript(token, "Rotate90");
                thing.Flags |= 4;
                break;
            case 'M':
                s.CheckScript(token, "Major");
                a.AFlags |= AF_HNETM;
                HNet_MBuf = GenBuffer();
                HNet_HQBuf = GenBuffer();
                break;
            case 'D': {
                s.CheckScript(token, "Dens");
                if (thing.Type != 0) FatalStop("Can't put Density unless FORC window");
                Made(a.PreisNet_Info);
                Made(a.TempNet_Info);
                Gen(PreisNet_HIBuf);
                Gen(PreisNet_DensBuf);
                Curv& c = thing.Curvs.emplace_back(1, &thing, PreisNet_HIBuf, PreisNet_DensBuf,
                                                   &a.PreisNet_Info->NV, Ranges[R_M], MrCol);
                Gen(PreisNet_MBuf);
                c.ZBuf = PreisNet_MBuf;
                a.AFlags |= AF_TMDATA;
                if (!thing.SelCurv) thing.SelCurv = &c;
                MakePreisProg();
                break;
            }
            case 'X': {
                s.CheckScript(token, "XtraAxes");
                if (thing.Type != 1) FatalStop("Can't have Xtra axes except in Preis type window");
                std::string name;
                is >> name;
                thing.XtraThing = &FindThing(name);
                break;
            }
            case 'C':
                s.CheckScript(token, "ColorMarquee");
                if (thing.Type != 0) FatalStop("Can't have ColorMarquee except in FORC (HM_Type) window");
                if (!thing.Curvs.empty()) thing.Curvs.front().ColorCycle.reset(new ::ColorCycle);
                FatalStop("need debug this-- NewCurv deleted?");
            default:
                FatalStop("Unrecognized option on Plot line:" + token);
        }
    }
    if (s.Verbose) std::cout << "Created iAxisData* arrays" << std::endl;
    thing.iAxis.XBuf = GenBuffer();
    thing.iAxis.YBuf = GenBuffer();
}

void Display::HideFirstCurv(const std::string& thingName) {
    for (Window& w : Windows)
        for (Thing& t : w.Things)
            if (t.Name == thingName) {
                if (!t.Curvs.empty()) t.Curvs.front().Show = false;
                return;
            }
}

void Display::Toggle(Thing& thing) {
    for (Curv& c : thing.Curvs) {
        const std::string& rn = c.dAxis.Rng ? c.dAxis.Rng->Name : std::string();
        std::cout << "Toggle something in Thing " << thing.Name << ", curve w/dVbl " << rn << std::endl;
        switch (c.Which) {
            case 0:
                TheAGM->SatDens = -1 - TheAGM->SatDens;
                std::cout << "Actually, can't turn on Density on the fly yet" << std::endl;
                break;
            case 1:
                if (thing.MatchThing) {
                    thing.MatchThing = nullptr;
                    std::cout << "Turning off color matching";
                } else {
                    std::cout << "Sorry, can't turn color matching back on" << std::endl;
                }
                break;
            case 2:
            case 3:
            case 4: {
                ::Vbl& v = *c.dAxis.Rng->Vbl;
                v.Rectify = 1 - v.Rectify;
                TheAGM->HNet_Info->DataStale = 1;
                std::cout << "Toggling Rectify to " << v.Rectify << " for " << rn << std::endl;
                break;
            }
            default:
                break;
        }
    }
    Stale = true;
}
