#pragma once
// The scores of the automatic smoothing factor: score against SF, a bar of
// one standard error on each, the chosen factor marked.
#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// Returns "" or the reason the page cannot hold the figure.
std::string DrawScoresFigure(Canvas& c, const ScoresFigure& fig);
