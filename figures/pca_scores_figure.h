#pragma once
// The scores of a set of FORC diagrams: PC1 against PC2, every member
// labelled, and the end-members' simplex.
#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// Returns "" or the reason the page cannot hold the figure.
std::string DrawPcaScoresFigure(Canvas& c, const PcaScoresFigure& fig);
