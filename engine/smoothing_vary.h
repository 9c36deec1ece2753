#pragma once
// Variable smoothing with its five parameters taken from the classic
// factors' cross-validation scores:
// - Sb0, the Hb half-width at the Hc axis, from the plateau of the signal
//   region's cells near Hb = 0 (the central ridge), and Sc0, the Hc
//   half-width at the Hb axis, from those near Hc = 0;
// - S, the far value, from the plateau of the far field's cells (outside the
//   signal region);
// - Lb and Lc from the distance from each axis at which the plateau of
//   bands of cells parallel to it first reaches S: the half-width grows from
//   its near-axis value to S over that distance.
// A classic factor SF becomes the half-widths SF / sqrt 2: the rectangle of
// sc = sb = S holds about twice the points of the classic square of S.
// The variable windows are then scored on the same cells as the classic
// factors, and taken only when they score better, by the paired mean, than
// the lowest-scoring classic factor in the signal region (by more than the
// paired standard error) and over the whole map; otherwise the classic
// choice stands, with the reason.
#include <cmath>
#include <string>

#include "engine/smoothing_choice.h"

struct VaryChoice {
    SmoothingChoice Fixed;          // the classic choice for the signal region and its scores
    SmoothingSettings Vary;         // the variable settings found (SF 0: none)
    bool Chosen = false;            // Vary scored better in both regions
    std::string Reason;             // why not, when not chosen
    // Vary's score less the lowest classic score (paired mean over the same
    // cells) and its standard error: negative is better.
    double SignalExcess = NAN, SignalExcessError = NAN;
    double MapExcess = NAN, MapExcessError = NAN;
    int SignalAgainst = 0, MapAgainst = 0;  // the classic factors compared with
    SmoothingSettings Settings() const;     // what to set: Vary when chosen, else the classic factor
};

VaryChoice AutoVariableSmoothing(const ForcPoints& pts, unsigned threads = 0);
