#pragma once
// One-dimensional views of the FORC density: the coercivity distribution
// (the density integrated over Hb, against Hc), the profiles along Hc and
// along Hb through the peak, and the numbers a summary reports.
#include <cmath>
#include <vector>

#include "engine/density_cells.h"
#include "engine/field_window.h"
#include "engine/regular_grid.h"

struct DensityProfiles {
    // On the grid's Hc nodes: the coercivity distribution, the integral of
    // the density over Hb (dHb), averaged over Hc - Step/2 .. Hc + Step/2
    // (the first and last bins also take what lies beyond them);
    // and the density along Hc at the peak's Hb (NaN where undefined).
    std::vector<double> Hc;
    std::vector<double> Coercivity;
    std::vector<double> AlongHc;
    // On the grid's Hb nodes: the density along Hb at the peak's Hc.
    std::vector<double> Hb;
    std::vector<double> AlongHb;

    double PeakHc = NAN, PeakHb = NAN;  // the grid node with the largest density
    double PeakDens = NAN;
    double MedianHc = NAN;   // where the coercivity distribution reaches half its integral
    // Sum of density x area over the cells in the (H, HR) plane, so one
    // hysteron of moment ms gives 2 ms. Since dH dHR = 2 dHc dHb, the
    // coercivity distribution integrates over Hc to half of it.
    double Integral = NAN;
};

// From the exact density: the coercivity distribution and the integral
// from the cells themselves (each cell cut exactly at the bin edges, so no
// cell is missed or counted twice), the peak and the two profiles from the
// grid resampled from them.
DensityProfiles ProfilesOfCells(const std::vector<DensityCell>& cells, const RegularGrid& grid);
// The same of the cells whose centre lies in the window (its edges
// included): exact for a sparse map too, where a node stands for two cells,
// one of which it does not see.
DensityProfiles ProfilesOfCells(const std::vector<DensityCell>& cells, const RegularGrid& grid,
                                const FieldWindow& inside);

// From a density known only on grid nodes (a smoothed density): the same,
// each node standing for a square of Step x Step in (Hc, Hb); undefined
// nodes count as zero in the sums.
DensityProfiles ProfilesOfGrid(const RegularGrid& grid);

// The median Hc of a distribution given on bins of width step centred at hc:
// the field where its running integral reaches half its total, linear
// within the bin. NaN when the total is not positive (no signal, or
// negative density dominating).
double MedianOfDistribution(const std::vector<double>& hc, const std::vector<double>& value, double step);
