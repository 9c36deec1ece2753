#pragma once
// The scores of the smoothing factors over one region of cells, and the two
// rules that choose from them. Every factor is scored on the same cells, so
// two factors are compared by the mean of their paired differences, cell by
// cell: the exact cells' noise, the larger part of each score and the same
// for every factor, drops out of the difference and of its standard error.
#include <cstddef>
#include <cstdint>
#include <vector>

struct RegionScores {
    std::vector<double> Score;        // (moment / field^2)^2, mean squared residual; NaN: none
    std::vector<double> ScoreError;   // standard error of each score
    std::vector<size_t> Cells;        // cells that entered each score
    std::vector<double> Excess;       // paired mean of score less the lowest's; 0 at the lowest
    std::vector<double> ExcessError;  // its standard error; NaN at the lowest
    int Lowest = 0;                   // SF of the lowest score; 0 when none
    // Smallest SF from which no larger factor scores better by more than the
    // standard error of their paired difference; 0 when none.
    int Plateau = 0;
};

// The scores of the factors sf[k] from the residuals resid[k][i] of every
// cell i (NaN where the fit was undefined), over the cells with in[i] != 0
// (every cell when in is null).
RegionScores ScoreRegion(const std::vector<int>& sf, const std::vector<std::vector<double>>& resid,
                         const uint8_t* in);

// True when the factors scored so far have risen, RisesBeforeStop times in
// a row, above the lowest score plus its standard error: past the minimum
// the bias only grows, and larger factors need not be tried.
bool ScoresOnlyRise(const RegionScores& r);
constexpr int RisesBeforeStop = 3;
