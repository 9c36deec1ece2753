// Things and curves: lookups by name, the Plot line (Prep) and the toggles.
#include <iostream>

#include "display/model.h"
#include "driver/fatal.h"
#include "driver/script.h"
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

void Display::Prep(Thing&) { FatalStop("Plot is not built yet"); }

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
