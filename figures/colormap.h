#pragma once
// The colour map of the FORC diagram: white at zero, through yellow and
// orange to dark red for positive values, through light to dark blue for
// negative ones, about the same lightness at the same magnitude on both
// sides.
#include <string>
#include <vector>

struct Rgb {
    double R = 1, G = 1, B = 1;  // 0 .. 1 each
};

struct ColorStop {
    double At = 0;  // position in -1 .. 1 (value / saturation)
    Rgb Color;
};

// The colour scales of the diagram, each white at zero: the program's own
// blue-white-red; one like PmagPy's FORC plots (blue through white to red,
// with a darker red end); one like FORCinel's (negatives in pale blue,
// positives from blue through green and yellow to red).
enum class ColourScale { Diverging, PmagPy, Forcinel };

// "diverging" (also "bwr"), "pmagpy", "forcinel", any case; false else.
bool ColourScaleFromName(const std::string& name, ColourScale& scale);

// The map's stops from -1 to 1, linear in RGB between them; the colour bar
// draws the same stops as a gradient.
const std::vector<ColorStop>& DensityColorStops(ColourScale scale = ColourScale::Diverging);

// Colour of a value, with |value| >= saturation (infinities too) in the
// end colours. Saturation must be positive; a NaN value gives white
// (undefined cells are not drawn).
Rgb DensityColor(double value, double saturation, ColourScale scale = ColourScale::Diverging);
