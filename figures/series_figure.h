#pragma once
// Parameters of a set of files against a series value: a page of panels,
// two side by side, each its own numbered axes, the points of each line
// joined in the order of the series.
#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// Returns "" or the reason the page cannot hold the figure.
std::string DrawSeriesFigure(Canvas& c, const SeriesFigure& fig);
