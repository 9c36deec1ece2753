#pragma once
// The density on a regular grid as the mean over each node's square. At the
// measurement's field step every node square holds one cell whole and a
// quarter of each of four others; a node that took the value of the one
// cell at its centre would see every second cell only (a checkerboard),
// and the sum of such nodes misses the mixed differences of the other half,
// some 15 % of the integral of a noisy exact density. The mean gives every
// cell its share of area, so that the nodes' sum times the node area (twice
// that in the (H, HR) plane) is the cells' integral wherever the squares
// lie inside the measured region.
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "engine/regular_grid.h"

// The grid of ResampleOnGrid (its nodes, and which of them are defined),
// each defined node the area-weighted mean density of the defined cells
// over the square Hc +- Step/2, Hb +- Step/2 about it. Returns "" or the
// error of ResampleOnGrid.
std::string AverageOnGrid(const std::vector<DensityCell>& cells, double step, RegularGrid& grid);

// The mean density over the mean standard error of each node's square, on
// the nodes of AverageOnGrid(density): density and error are the same cells
// with the density and with its standard error. Nodes where the error is
// not positive are NaN.
std::string SignificanceOnGrid(const std::vector<DensityCell>& density, const std::vector<DensityCell>& error,
                               double step, RegularGrid& grid);
