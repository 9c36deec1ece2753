#pragma once
// "SetGlobal Smoothing Auto" and "--smoothing auto": the classic smoothing
// factor chosen from the loaded data by leave-one-out scores
// (engine/smoothing_choice.h), printed with the score of every factor tried
// and set as if it had been given.
#include "engine/smoothing_choice.h"

class AGM;

// Scores the factors on the corrected points (the analysis pass must have
// run since the data or corrections last changed), prints them and
// "Smoothing factor chosen: " with the choice, and sets it. When no factor can be scored (too few FORCs, a window never
// defined) the message says why and the exact density (SF 0) is set.
SmoothingChoice ChooseSmoothingFromData(AGM& a);
