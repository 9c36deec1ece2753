#pragma once
// Contour lines of a density on a regular grid (marching squares), as
// straight pieces for the FORC diagram.
#include <vector>

#include "engine/regular_grid.h"
#include "figures/figure.h"

// The pieces of the line density = level for each level. A square of four
// nodes with an undefined corner gets no piece, so lines stop at the edge
// of the measured region. A square whose corners alternate above and below
// the level is split by the mean of its corners.
std::vector<FigureSegment> ContourSegments(const RegularGrid& grid, const std::vector<double>& levels);

// The levels at these fractions of the grid's largest node (the peak the
// grid itself shows, which may differ a little from the cells' own); none
// when no node is positive.
std::vector<double> LevelsAtFractions(const RegularGrid& grid, const std::vector<double>& fractions);

// Evenly spaced levels at the fractions 1/(n+1) .. n/(n+1) of the
// saturation, on both signs; none when the saturation is not positive.
std::vector<double> ContourLevels(double saturation, int n);
