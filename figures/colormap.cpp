// Diverging colour map of the density.
#include "figures/colormap.h"

#include <cmath>

const std::vector<ColorStop>& DensityColorStops() {
    // The cool side mirrors the warm side's lightness (CIE L* 90, 72, 48,
    // 20 at 0.2, 0.45, 0.7, 1) so that neither sign looks stronger.
    static const std::vector<ColorStop> stops = {
        {-1.0, {0.05, 0.15, 0.48}}, {-0.7, {0.18, 0.43, 0.80}}, {-0.45, {0.50, 0.70, 0.92}},
        {-0.2, {0.80, 0.90, 0.98}}, {0.0, {1.0, 1.0, 1.0}},     {0.2, {1.0, 0.90, 0.58}},
        {0.45, {0.98, 0.62, 0.24}}, {0.7, {0.85, 0.20, 0.10}},  {1.0, {0.42, 0.0, 0.05}},
    };
    return stops;
}

Rgb DensityColor(double value, double saturation) {
    if (std::isnan(value) || !(saturation > 0)) return Rgb{};
    double t = value / saturation;
    if (!(t > -1)) t = -1;  // also -inf from an overflowing quotient
    if (!(t < 1)) t = 1;
    const std::vector<ColorStop>& s = DensityColorStops();
    for (std::size_t k = 1; k < s.size(); ++k) {
        if (t <= s[k].At) {
            const ColorStop& a = s[k - 1];
            const ColorStop& b = s[k];
            const double f = (t - a.At) / (b.At - a.At);
            return Rgb{a.Color.R + f * (b.Color.R - a.Color.R), a.Color.G + f * (b.Color.G - a.Color.G),
                       a.Color.B + f * (b.Color.B - a.Color.B)};
        }
    }
    return s.back().Color;
}
