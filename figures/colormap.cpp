// Diverging colour map of the density.
#include "figures/colormap.h"

#include <cmath>

#include "core/named_values.h"

// Turns a density value into a colour by linear interpolation between the stops of a named scale.
// DensityColor divides the value by the saturation, clamps the quotient to -1 .. 1 and searches
// the table that DensityColorStops returns. The tables are local statics, built once, so the
// returned references stay valid after the call. Stops must rise from -1 to 1, because the search
// takes the first one at or above the position.
bool ColourScaleFromName(const std::string& name, ColourScale& scale) {
    static const NamedValue<ColourScale> names[] = {{"diverging", ColourScale::Diverging},
                                                    {"bwr", ColourScale::Diverging},
                                                    {"pmagpy", ColourScale::PmagPy},
                                                    {"forcinel", ColourScale::Forcinel}};
    return ValueOfName(names, name, scale);
}

const std::vector<ColorStop>& DensityColorStops(ColourScale scale) {
    static const std::vector<ColorStop> pmagpy = {
        {-1.0, {0.02, 0.19, 0.38}}, {-0.6, {0.26, 0.58, 0.76}}, {-0.25, {0.82, 0.90, 0.94}},
        {0.0, {1.0, 1.0, 1.0}},     {0.25, {0.99, 0.86, 0.78}}, {0.6, {0.84, 0.38, 0.30}},
        {1.0, {0.40, 0.0, 0.12}},
    };
    static const std::vector<ColorStop> forcinel = {
        {-1.0, {0.45, 0.62, 0.85}}, {-0.4, {0.78, 0.86, 0.95}}, {0.0, {1.0, 1.0, 1.0}},
        {0.1, {0.62, 0.76, 1.0}},   {0.3, {0.12, 0.45, 0.95}},  {0.5, {0.15, 0.75, 0.35}},
        {0.7, {0.98, 0.92, 0.20}},  {0.85, {0.98, 0.55, 0.10}}, {1.0, {0.80, 0.05, 0.05}},
    };
    if (scale == ColourScale::PmagPy) return pmagpy;
    // A scale not picked by these tests gets the diverging table, so a new scale needs its own
    // test here.
    if (scale == ColourScale::Forcinel) return forcinel;
    // The cool side mirrors the warm side's lightness (CIE L* 90, 72, 48,
    // 20 at 0.2, 0.45, 0.7, 1) so that neither sign looks stronger.
    static const std::vector<ColorStop> stops = {
        {-1.0, {0.05, 0.15, 0.48}}, {-0.7, {0.18, 0.43, 0.80}}, {-0.45, {0.50, 0.70, 0.92}},
        {-0.2, {0.80, 0.90, 0.98}}, {0.0, {1.0, 1.0, 1.0}},     {0.2, {1.0, 0.90, 0.58}},
        {0.45, {0.98, 0.62, 0.24}}, {0.7, {0.85, 0.20, 0.10}},  {1.0, {0.42, 0.0, 0.05}},
    };
    return stops;
}

Rgb DensityColor(double value, double saturation, ColourScale scale) {
    // Written as a negated comparison so that a NaN saturation is caught along with zero and
    // negative ones, before the division.
    if (std::isnan(value) || !(saturation > 0)) return Rgb{};
    double t = value / saturation;
    if (!(t > -1)) t = -1;  // also -inf from an overflowing quotient
    if (!(t < 1)) t = 1;
    const std::vector<ColorStop>& s = DensityColorStops(scale);
    for (std::size_t k = 1; k < s.size(); ++k) {
        if (t <= s[k].At) {
            const ColorStop& a = s[k - 1];
            const ColorStop& b = s[k];
            // Fraction of the way from stop a to stop b, applied to each channel. On the diverging
            // scale t = 0.575 lies between 0.45 and 0.7, so f = 0.5 and the colour is (0.915,
            // 0.41, 0.17).
            const double f = (t - a.At) / (b.At - a.At);
            return Rgb{a.Color.R + f * (b.Color.R - a.Color.R), a.Color.G + f * (b.Color.G - a.Color.G),
                       a.Color.B + f * (b.Color.B - a.Color.B)};
        }
    }
    return s.back().Color;
}
