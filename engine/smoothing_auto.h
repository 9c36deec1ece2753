#pragma once
// "SetGlobal Smoothing Auto" (and "Auto map") and "--smoothing auto": the
// classic smoothing factor chosen from the loaded data by cross-validation
// (engine/smoothing_choice.h), printed with the scores of every factor tried
// and the rule and region that decided, and set as if it had been given.
#include "engine/smoothing_choice.h"
#include "engine/smoothing_vary.h"

class AGM;

// Scores the factors on the corrected points (the analysis pass must have
// run since the data or corrections last changed), prints them and
// "Smoothing factor chosen: " with the choice, and sets it. When no factor
// can be scored (too few FORCs, a window never defined) the message says
// why and the exact density (SF 0) is set.
SmoothingChoice ChooseSmoothingFromData(AGM& a, SmoothingRule rule = SmoothingRule::Signal);

// How the choice was made, for the summary, the scores file and the figure:
// "plateau of the signal region", "plateau of the whole map" (the signal
// region was asked for but too small) or "lowest score of the whole map".
std::string SmoothingRuleName(const SmoothingChoice& c);

// "SetGlobal Smoothing Auto Vary" and "--smoothing auto-vary": the classic
// choice as above, then variable smoothing from the same scores, set when
// it scores better in both regions; else the classic factor, with the reason.
VaryChoice ChooseVariableSmoothingFromData(AGM& a);
