#pragma once
// Choosing the smoothing factor from the data: leave-one-out cross-validation
// of the classic window. For every used point the window centred on it is
// fitted and the point's moment predicted as if it were left out, in closed
// form e / (1 - h) with e the residual and h the point's leverage in its own
// fit. The score of an SF is the mean square of those residuals: noise alone
// makes it fall towards sigma^2 as SF grows, bias makes it rise again.
#include <cstddef>
#include <string>
#include <vector>

#include "engine/smoothing.h"

struct SmoothingChoice {
    std::string Error;               // "" when the scores were computed
    std::vector<int> SF;             // the factors tried
    std::vector<double> Score;       // moment^2, mean squared leave-one-out residual; NaN: none
    std::vector<double> ScoreError;  // standard error of each score
    std::vector<size_t> Points;      // points that entered each score
    int Best = 0;                    // SF of the lowest score; 0 when none
    int OneSE = 0;                   // smallest SF within one standard error of the lowest
};

// Scores of the factors from .. to (1 to 20; an SF whose window spans all the
// data gets no score). threads = 0 uses every core.
SmoothingChoice ChooseSmoothingFactor(const ForcPoints& pts, int from, int to,
                                      unsigned threads = 0);
