#pragma once
// The scores of the automatic smoothing factor: each region's excess over
// its lowest score against SF on a log axis, a bar of the paired standard
// error on each, the lowest at the foot of the axis, each region's plateau
// ringed, the chosen factor marked and the regions named.
#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// Returns "" or the reason the page cannot hold the figure.
std::string DrawScoresFigure(Canvas& c, const ScoresFigure& fig);

// The span of log10 Excess the figure shows, whole decades around every
// excess and its error bar's top; lo < hi always (-3 to 0 with no excess).
void ScoresLogSpan(const ScoresFigure& fig, double& lo, double& hi);
