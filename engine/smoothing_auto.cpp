// The automatic smoothing factor on the loaded data.
#include "engine/smoothing_auto.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/shown_text.h"
#include "engine/agm.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing_region.h"

namespace {

// Ends without a line break, so that PrintScores can add the signal region's score of the same
// factor to the line.
void PrintScore(const RegionScores& r, size_t i) {
    if (std::isfinite(r.Score[i]))
        std::cout << r.Score[i] << " +- " << r.ScoreError[i] << " over " << r.Cells[i] << " cells";
    else
        std::cout << "none, no window held enough points";
}

// Needs a non-empty c.SF, since the note on dropped factors reads its first entry; both callers
// test that first.
void PrintScores(const SmoothingChoice& c) {
    if (c.Scattered)
        std::cout << "Cross-validation scores (mean squared difference from the exact density of cells of at "
                     "least 3 x 3 steps, the lower FORC's moments interpolated at the upper FORC's fields, left "
                     "out of the fit), ";
    else
        std::cout << "Cross-validation scores (mean squared difference from the exact density of "
                     "3 x 3 step cells left out of the fit), ";
    if (c.Stride > 1)
        std::cout << "cells on every " << Ordinal(c.Stride) << " FORC:" << std::endl;
    else
        std::cout << "cells on every FORC:" << std::endl;
    // Without a cell that stands out there is no region to report, even if c.Signal was filled in
    // from an empty mask.
    const bool signal = c.Reference > 0 && c.SignalSeeds > 0;
    for (size_t i = 0; i < c.SF.size(); ++i) {
        std::cout << "  SF " << c.SF[i] << ": ";
        PrintScore(c.Map, i);
        if (signal && i < c.Signal.Score.size() && std::isfinite(c.Signal.Score[i])) {
            std::cout << "; signal region ";
            PrintScore(c.Signal, i);
            // An excess of exactly 0, as a factor has against itself, is not printed.
            if (c.Signal.Excess[i] != 0 && std::isfinite(c.Signal.Excess[i]))
                std::cout << ", " << c.Signal.Excess[i] << " +- " << c.Signal.ExcessError[i] << " above SF "
                          << c.Signal.Lowest;
        }
        std::cout << std::endl;
    }
    // Undefining is the largest factor dropped and SF.front() the smallest one kept: with 2 and 3
    // dropped from 2, 3, 4, 5 it is 3, and the line reads "Factors below SF 4".
    if (c.Undefining > 0) {
        std::cout << "Factors below SF " << c.SF.front() << " left more than a tenth of the "
                  << (c.UndefiningInSignal ? "signal region's" : "map's")
                  << " cells undefined, where the field steps are coarse: not candidates" << std::endl;
    }
    // Factors can define different numbers of cells, so each count is the largest that one factor
    // reached. The line is printed even with 0 cells standing out, which shows why the region did
    // not decide.
    if (c.Reference > 0) {
        size_t scored = 0, in = 0;
        for (size_t n : c.Map.Cells) scored = std::max(scored, n);
        for (size_t n : c.Signal.Cells) in = std::max(in, n);
        std::cout << "Signal region: " << in << " of " << scored << " scored cells, within " << c.Reference
                  << " field steps of the " << c.SignalSeeds << " whose density at SF " << c.Reference
                  << " stands out from its error by more than " << SignalSignificance << std::endl;
    }
}


// The default script asks for it whatever file was dropped: a loop's two
// branches are no FORCs to score.
const char* const LoopHasNoDensity = "Smoothing: a hysteresis loop has no FORC density to smooth";

// "Smoothing factor chosen: ..." for the classic choice; after reads the
// reason why variable smoothing was not taken, when it was tried.
void PrintChoice(const SmoothingChoice& c, const std::string& after) {
    // Returning here also protects the calls of c.SF.front() and back() below: SF can be empty
    // when there is an error.
    if (!c.Error.empty()) {
        std::cout << "Smoothing factor chosen: 0, the exact density. " << c.Error << std::endl;
        return;
    }
    if (c.Rule == SmoothingRule::Map) {
        std::cout << "Smoothing factor chosen: " << c.Chosen << " for the whole map, the lowest score of SF "
                  << c.SF.front() << " to " << c.SF.back();
    } else {
        // When the region did not decide, Reason says why and the factor comes from the plateau of
        // the whole map.
        std::cout << "Smoothing factor chosen: " << c.Chosen << " for the "
                  << (c.SignalDecided ? "signal region" : "whole map (" + c.Reason + ")")
                  << ", the smallest factor that no larger one beats by more than their paired standard "
                     "error, of SF "
                  << c.SF.front() << " to " << c.SF.back();
    }
    // The search stops early once the scores only rise, so the last factor tried can lie below the
    // largest allowed. With reversal fields over 30 steps Largest is (30 / 2 - 1) / 2 = 7; a
    // search that ended at SF 5 gets this note.
    if (c.SF.back() < c.Largest) std::cout << " (larger factors only scored worse)";
    if (!after.empty()) std::cout << "; " << after;
    std::cout << std::endl;
}

void Set(AGM& a, const SmoothingSettings& set) {
    a.SetSmoothing(set);
    std::cout << "Smoothing factor now " << SmoothingScriptForm(set) << std::endl;
}

}  // namespace

// Meaningful only while c.Error is empty: after a failed choice it still returns a name.
std::string SmoothingRuleName(const SmoothingChoice& c) {
    if (c.Rule == SmoothingRule::Map) return "lowest score of the whole map";
    return c.SignalDecided ? "plateau of the signal region" : "plateau of the whole map";
}

SmoothingChoice ChooseSmoothingFromData(AGM& a, SmoothingRule rule) {
    SmoothingChoice c;
    if (a.AGMode == HysteresisLoopFile)
        c.Error = LoopHasNoDensity;
    else
        c = AutoSmoothingFactor(SmoothingPoints(a), rule);
    // Scores can exist beside an error, when factors were tried but none could score a cell; they
    // are still printed, ahead of the message.
    if (!c.SF.empty()) PrintScores(c);
    PrintChoice(c, "");
    // Starts from the defaults, so variable smoothing set earlier is switched off; after an error
    // Chosen is still 0, which sets the exact density.
    SmoothingSettings set;
    set.SF = c.Chosen;
    Set(a, set);
    return c;
}

VaryChoice ChooseVariableSmoothingFromData(AGM& a) {
    VaryChoice v;
    // Both texts are set for a loop, but PrintChoice gets Reason only when Error is empty, so the
    // message appears once.
    if (a.AGMode == HysteresisLoopFile)
        v.Fixed.Error = v.Reason = LoopHasNoDensity;
    else
        v = AutoVariableSmoothing(SmoothingPoints(a));
    const SmoothingChoice& c = v.Fixed;
    if (!c.SF.empty()) PrintScores(c);
    // Exact() here means that no variable setting was found to compare. A setting that was found
    // is printed with its differences even if it then loses to the classic factor.
    if (!v.Vary.Exact()) {
        std::cout << "Variable smoothing from the scores: " << SmoothingScriptForm(v.Vary) << "; score less SF "
                  << v.SignalAgainst << "'s in the signal region " << v.SignalExcess << " +- " << v.SignalExcessError
                  << ", less SF " << v.MapAgainst << "'s over the whole map " << v.MapExcess << " +- "
                  << v.MapExcessError << std::endl;
    }
    if (v.Chosen)
        std::cout << "Smoothing chosen: " << SmoothingScriptForm(v.Vary)
                  << ", variable smoothing scored better than the best classic factor in the signal region and "
                     "over the whole map"
                  << std::endl;
    else
        PrintChoice(c, c.Error.empty() ? v.Reason : "");
    Set(a, v.Settings());
    return v;
}
