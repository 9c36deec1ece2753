#pragma once
// The colours of the figures' lines and marks, named once. The first line of
// every figure (the measured curves, the scores, the points) is LineBlue; what
// a figure picks out (the chosen factor, the end-members) is MarkRed. A figure
// of several lines takes the others in its own order.
#include <cairo.h>

#include "figures/colormap.h"

constexpr Rgb LineBlue{0.10, 0.25, 0.55};
constexpr Rgb MarkRed{0.75, 0.15, 0.10};
constexpr Rgb LineGreen{0.10, 0.50, 0.20};
constexpr Rgb LineOlive{0.35, 0.55, 0.20};
constexpr Rgb LinePurple{0.55, 0.30, 0.60};
constexpr Rgb LineLilac{0.45, 0.35, 0.60};
constexpr Rgb LineOrange{0.85, 0.50, 0.05};
constexpr Rgb LineGrey{0.30, 0.30, 0.30};

inline void UseColour(cairo_t* cr, const Rgb& c) { cairo_set_source_rgb(cr, c.R, c.G, c.B); }
