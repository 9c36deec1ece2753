#pragma once
// Repeated measurements of one specimen averaged before the analysis: each
// repeat's moments interpolated along its FORCs onto the fields of the
// first measurement (FORCs matched by reversal field) and averaged point by
// point. The density is linear in the moments, so the mean's density is the
// mean density, with the noise of n repeats falling as 1/sqrt(n).
#include <cstdint>
#include <string>
#include <vector>

// FORCs as the reader gives them: curve f's points from Start[f] to
// Start[f + 1], its first point at the reversal field.
struct ForcCurves {
    std::vector<float> H, M;
    std::vector<uint32_t> Start;  // NForc + 1 entries
};

struct ForcStack {
    std::string Error;                 // "" or why there is no stack
    std::vector<float> M;              // the mean moments, on the first measurement's points
    std::vector<double> Residual;      // per measurement: RMS of its moments less the mean
    std::vector<uint64_t> Matched;     // per measurement: points it gave to the mean
    double Noise = 0;                  // one measurement's noise, from the residuals
    double MeanNoise = 0;              // the mean's noise: Noise over sqrt of the repeats
};

// A repeat's FORC is matched to the first's when their reversal fields lie
// within half a step; its moments are interpolated linearly in H, and a
// point of the first outside the repeat's fields (beyond half a step) takes
// nothing from it. step: the field step of the first measurement.
ForcStack StackRepeats(const std::vector<ForcCurves>& files, double step);
