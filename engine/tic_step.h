#pragma once
// Round steps between the tics of an axis, shared by the live display and
// the figure files, so that a figure shows the tics the window shows.
#include <cstdint>
#include <vector>

struct TicStep {
    float t0 = 0;  // step between neighbouring tics: a power of ten, or half of one
    int k = 5;     // the divisor the tic weights count by: 5 for powers of ten, 2 for halves
    float q = 0;   // w / (ticNumber x the power of ten reached), shown in verbose output
};

// The step for an axis of span w with about ticNumber tics (ticNumber > 0,
// w > 0 and finite). Tics stand at whole multiples j of t0.
TicStep ChooseTicStep(float w, uint16_t ticNumber);

// 1 + the number of links that hold in the chain: k divides j, 10 divides j
// (then j/10), k divides j, 10 divides j, ... For k = 5: j = 1 -> 1, 5 -> 2,
// 10 -> 3, 50 -> 4, 100 -> 5. j is never 0 (the axis needs no tic at zero).
int TicWeight(int64_t j, int k);

// The tic values in [lo, hi] for a span of hi - lo, zero included: at most
// 1000 of them, none for an empty or not finite span.
std::vector<double> TicValues(double lo, double hi, uint16_t ticNumber);
