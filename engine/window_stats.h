#pragma once
// The numbers a summary gives of the density inside its window: where the
// coercivity distribution peaks, its median and quartiles, and how much of
// the distribution is negative (a map that is mostly noise has nearly as
// much area below zero as above it).
#include <vector>

#include "engine/profiles.h"
#include "engine/regular_grid.h"

struct DistributionStats {
    double PeakHc = NAN;          // Hc node where the coercivity distribution is largest
    double MedianHc = NAN, Q1Hc = NAN, Q3Hc = NAN;  // where it reaches 1/2, 1/4, 3/4 of its integral
    double NoiseFraction = NAN;   // area below zero over the whole area, of the grid's nodes
};

// The field where the running integral of a binned distribution reaches the
// fraction q of its total, linear within the bin; NaN when the total is not
// positive. q = 0.5 is MedianOfDistribution.
double QuantileOfDistribution(const std::vector<double>& hc, const std::vector<double>& value, double step, double q);

// From the profiles made of grid g (their Hc nodes and coercivity
// distribution) and the nodes of g.
DistributionStats StatsOfDistribution(const DensityProfiles& p, const RegularGrid& g);
