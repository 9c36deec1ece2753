#pragma once
// Tics for numbers on a printed figure: steps of 1, 2 or 5 x 10^k, the finest
// such step that keeps the count within a limit, so that every tic can carry
// its number (the live display's tic maker is made for marks, and gives a
// figure's axis twenty of them).
#include <vector>

// The multiples of the step within [lo, hi], zero among them when it lies
// inside; at most `most` values (most >= 2). None for an empty, reversed or
// not finite span.
std::vector<double> LabelTicValues(double lo, double hi, int most);
