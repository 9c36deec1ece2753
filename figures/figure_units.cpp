// Labels of the figures by unit system.
#include "figures/figure_units.h"

#include "core/field_units.h"

namespace {

// The bar's formula up to the fields: "ρ = −∂²M/∂" or, with half, "ρ = −½ ∂²M/∂".
std::string DensityFormula(bool half) {
    return std::string(half ? "\xCF\x81 = \xE2\x88\x92\xC2\xBD \xE2\x88\x82" : "\xCF\x81 = \xE2\x88\x92\xE2\x88\x82") +
           "\xC2\xB2M/\xE2\x88\x82";
}

}  // namespace

FigureUnits FigureUnitsFor(int unitSystem, bool half) {
    FigureUnits u;
    // The program's density has no factor one half; the bar says so by its
    // formula. Its values stay in the stored units (per T², not per mT²),
    // as in the CSV files.
    if (unitSystem == 1) {
        u.FieldScale = MilliteslaPerTesla;
        u.Hc = "Bc (mT)";
        u.Hb = "Bu (mT)";
        u.H = "\xCE\xBC\xE2\x82\x80H (mT)";  // μ₀H
        u.M = "M (Am\xC2\xB2)";
        u.Score = "score ((Am\xC2\xB2)\xC2\xB2/T\xE2\x81\xB4)";
        u.Density = DensityFormula(half) + "B\xE2\x88\x82" "BR (Am\xC2\xB2/T\xC2\xB2)";
    } else {
        u.Hc = "Hc (Oe)";
        u.Hb = "Hb (Oe)";
        u.H = "H (Oe)";
        u.M = "M (emu)";
        u.Score = "score (emu\xC2\xB2/Oe\xE2\x81\xB4)";
        u.Density = DensityFormula(half) + "H\xE2\x88\x82HR (emu/Oe\xC2\xB2)";
    }
    return u;
}
