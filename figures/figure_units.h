#pragma once
// Axis labels and field scale of the figures for a data file's unit
// system: cgs files are shown in Oe and emu, SI files with their fields
// (stored in T) in mT and moments in Am².
#include <string>

struct FigureUnits {
    double FieldScale = 1;     // printed field = stored field x FieldScale
    std::string Hc, Hb;        // FORC diagram axes: "Hc (Oe)", "Hb (Oe)" or "Bc (mT)", "Bu (mT)"
    std::string H, M;          // curves: "H (Oe)", "M (emu)" or "μ₀H (mT)", "M (Am²)"
    std::string Density;       // colour bar: the density's convention and unit (stored units)
    std::string Score;         // smoothing scores: "score (emu²/Oe⁴)", the density's unit squared
};

// unitSystem as the AGM's UnitSystem: 0 cgs, 1 SI.
// half: the literature's density, -1/2 d2M/dHdHR (SetGlobal HalfDensity).
FigureUnits FigureUnitsFor(int unitSystem, bool half = false);
