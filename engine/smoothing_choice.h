#pragma once
// Choosing the smoothing factor from the data by cross-validation of the
// density itself. Cells of 3 x 3 field steps whose corners are measured
// points (on FORCs f and f + 3, at the same fields) carry their own exact
// density, the mixed difference of the four corner moments: unbiased for
// the cell, though noisy. For each SF the smoothed density at every such
// cell's centre is fitted from the classic window less those four corners,
// so that their noise is independent of the fit, and the score is the mean
// square of (smoothed - exact). It is the smoothed map's mean squared error
// plus the exact cells' noise, the same for every SF: the lowest score is
// the SF whose map is closest to the true density. (Predicting the moments
// instead, leave-one-out on M, asks for too little smoothing: the density
// is the fit's mixed derivative, which needs a wider window than its value.)
//
// Large files are scored on every k-th FORC, so that the choice costs about
// one smoothed map whatever the file's size: the sliding window sums serve
// a scored FORC's cells at the cost of one strip.
//
// Irregular FORCs, whose fields do not line up from one FORC to the next,
// are scored on cells whose lower moments are interpolated
// (FindScatteredCells); every factor is tried, and those that leave more
// than a tenth of the signal region undefined are no candidates.
//
// The whole map is mostly empty far field, which favours wide windows; the
// signal region (engine/smoothing_region.h) holds the cells that carry the
// map's features. Each region is scored on its own, and factors are compared
// by paired differences over the same cells (engine/smoothing_plateau.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/smoothing.h"
#include "engine/smoothing_plateau.h"

// Points whose cells are scored for each SF at most (about; whole FORCs are taken).
constexpr size_t MaxScoredPoints = size_t(1) << 14;

// Fewest scored cells in the signal region for it to decide; below, the
// region is too small to tell factors apart and the whole map decides.
constexpr size_t MinSignalCells = 50;

// What decides the automatic factor.
enum class SmoothingRule {
    Signal,  // the plateau of the signal region's scores ("Auto", the default)
    Map,     // the lowest score over the whole map ("Auto map")
};

struct SmoothingChoice {
    std::string Error;             // "" when the scores were computed; else why not (Chosen 0)
    std::vector<int> SF;           // the factors tried, rising
    RegionScores Map;              // over every scored cell
    RegionScores Signal;           // over the scored cells of the signal region
    size_t SignalSeeds = 0;        // cells whose density at the reference factor stood out
    int Reference = 0;             // SF of the map that picked the seeds (0: none)
    SmoothingRule Rule = SmoothingRule::Signal;  // the rule asked for
    bool SignalDecided = false;    // the signal region decided (else the whole map)
    std::string Reason;            // why the whole map decided where the signal region was asked for
    int Chosen = 0;                // the factor to use; 0 (the exact density) when none
    int Largest = 0;               // the largest factor the data allow (0 when none)
    uint32_t Stride = 1;           // every Stride-th FORC was scored
    bool Scattered = false;        // the cells' lower moments were interpolated (FindScatteredCells)
    int Undefining = 0;            // with Scattered: factors up to this one left too many cells undefined (0: none)
    bool UndefiningInSignal = false;  // ... of the signal region (else of the whole map)
    size_t UsedPoints = 0;         // points the windows may take
};

// Scores of the factors from .. to (1 to 20; an SF whose window spans all the
// data, or never holds enough points, gets no score), on every stride-th
// FORC, and the choice by the given rule. threads = 0 uses every core.
SmoothingChoice ChooseSmoothingFactor(const ForcPoints& pts, int from, int to,
                                      unsigned threads = 0, uint32_t stride = 1,
                                      SmoothingRule rule = SmoothingRule::Signal);

// The automatic choice: SF 2 up to the largest the data allow (at most 20,
// and the window's 2 SF + 1 steps at most half the span of reversal fields),
// stopping once the scores of both regions only rose (ScoresOnlyRise).
// Files above MaxScoredPoints are scored on every k-th FORC. When no factor
// can be scored, Error says why and Chosen is 0.
// With keep, the cells, their residuals and the region are left there.
struct CvData;
SmoothingChoice AutoSmoothingFactor(const ForcPoints& pts, SmoothingRule rule = SmoothingRule::Signal,
                                    unsigned threads = 0, CvData* keep = nullptr);
