#pragma once
// The default script's three plots, shared by the label layout tests and the
// label drawing tests: their Window block, and their Plot lines read with the
// axes scaled by hand as the refresh would scale them.
#include <sstream>

#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

inline const char* const kLabelledBlock =
    "WindowH 0 0.9 0.9 -1 -1\nSubwin Graph_Type Reversible 2 0.6\nEndStripe\n"
    "Subwin HM_Type FORCs 1 1\nSubwin Preis_Type Density 1 1\nEndStripe\n!\n";

inline void PlotAndScale(Window& w, int unitSystem) {
    TheAGM->UnitSystem = unitSystem;
    CaptureOut([&] {
        const char* lines[][2] = {{"Reversible", "H Mr Dis MrH Dis ! !"}, {"FORCs", "H M Dis ! !"},
                                  {"Density", "Hc Hb Dis ! !"}};
        for (auto& l : lines) {
            std::istringstream is(l[1]);
            Disp->Prep(Disp->FindThing(l[0]), is);
        }
    });
    const float field = unitSystem == 1 ? 0.1f : 1000.0f;  // SI fields are stored in T
    for (Thing& t : w.Things) {
        t.Flags &= static_cast<uint16_t>(~TF_HIDDEN);
        const bool plane = t.Type == Preis_Type;
        t.iAxis.pc = plane ? field / 2 : 0;
        t.iAxis.ph = plane ? field / 2 : field;
        for (Curv& c : t.Curvs) {
            c.dAxis.pc = 0;
            c.dAxis.ph = plane ? field : 0.0025f;
        }
    }
    TheAGM->SatDens = 4.2e-8f;
}
