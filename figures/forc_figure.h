#pragma once
// The FORC diagram: the density's cells in the (Hc, Hb) plane in the
// diverging colour map, numbered axes, a colour bar and optional contours.
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "figures/canvas.h"
#include "figures/figure.h"

// Each plaquette, a rectangle of the (H, HR) plane, as its four corners in
// (Hc, Hb): (H1, HRf), (H2, HRf), (H2, HRg), (H1, HRg).
std::vector<FigureCell> FigureCellsOf(const std::vector<DensityCell>& cells);

// Where the plot area of a FORC diagram lies on its PNG page, and the spans
// and saturation it was drawn with, so a caller (or a test) can tell the
// pixel of a field: x = X0 + (Hc - HcMin) / (HcMax - HcMin) * (X1 - X0),
// y = Y1 - (Hb - HbMin) / (HbMax - HbMin) * (Y1 - Y0).
struct ForcPlacement {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // PNG pixels; (X0, Y0) the top left corner
    double HcMin = 0, HcMax = 0, HbMin = 0, HbMax = 0;
    double Saturation = 0;
    std::vector<double> HcTics;             // the x axis's tics, each with its number
    std::string Error;                      // "" or why the page cannot hold the figure
};
ForcPlacement PlaceForcFigure(const ForcFigure& fig, const FigureSize& size);

// The one drawing routine of every format. Returns "" or the reason the
// page cannot hold the figure (nothing is drawn then).
std::string DrawForcFigure(Canvas& c, const ForcFigure& fig);
