#pragma once
// The measured FORCs, M against H, one polyline per curve, with numbered
// axes labelled as the FORC diagram's.
#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// The one drawing routine of every format. Returns "" or the reason the
// page cannot hold the figure (nothing is drawn then).
std::string DrawCurvesFigure(Canvas& c, const CurvesFigure& fig);
