#pragma once
// Window fits summed point by point: the variable windows, whose size
// changes from one evaluation point to the next, and the classic window as a
// plain reference for the sliding sums of smoothing_columns.h.
#include "engine/smoothing.h"
#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"

// Half-widths of the variable window at (H0, HR0), in field steps.
void VariableHalfWidths(const SmoothingSettings& s, double h, double H0, double HR0, double& sc,
                        double& sb);

// The sums over |H - H0| <= w, |HR - HR0| <= w (w a field).
WindowSums ClassicWindowSums(const PreparedPoints& p, double w, double H0, double HR0);

// The sums over the variable window of s at (H0, HR0).
WindowSums VariableWindowSums(const PreparedPoints& p, const SmoothingSettings& s, double H0,
                              double HR0);
