// The automatic smoothing factor on the loaded data.
#include "engine/smoothing_auto.h"

#include <cmath>
#include <iostream>

#include "engine/agm.h"
#include "engine/smoothed_density.h"

SmoothingChoice ChooseSmoothingFromData(AGM& a) {
    const ForcPoints pts{a.HCor, a.MCor, a.iStart, a.NForc, a.DropFirst, a.DropRight, SmoothingFieldStep(a)};
    const SmoothingChoice c = AutoSmoothingFactor(pts);
    if (!c.SF.empty()) {
        std::cout << "Cross-validation scores (mean squared difference from the exact density of "
                     "3 x 3 step cells left out of the fit), ";
        if (c.Stride > 1)
            std::cout << "cells on every " << c.Stride << "th FORC:" << std::endl;
        else
            std::cout << "cells on every FORC:" << std::endl;
        for (size_t i = 0; i < c.SF.size(); ++i) {
            std::cout << "  SF " << c.SF[i] << ": ";
            if (std::isfinite(c.Score[i]))
                std::cout << c.Score[i] << " +- " << c.ScoreError[i] << " over " << c.Points[i] << " cells";
            else
                std::cout << "none, no window held enough points";
            std::cout << std::endl;
        }
    }
    SmoothingSettings set;
    set.SF = c.Chosen;
    if (c.Error.empty()) {
        std::cout << "Smoothing factor chosen: " << c.Chosen << ", the lowest score of SF " << c.SF.front()
                  << " to " << c.SF.back();
        if (c.SF.back() < c.Largest) std::cout << " (larger factors only scored worse)";
        std::cout << std::endl;
    } else {
        std::cout << "Smoothing factor chosen: 0, the exact density. " << c.Error << std::endl;
    }
    a.SetSmoothing(set);
    std::cout << "Smoothing factor now " << SmoothingScriptForm(set) << std::endl;
    return c;
}
