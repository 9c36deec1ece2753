#pragma once
// The scores of the automatic smoothing factor as a comma-separated file
// (runID + "_sf_scores.csv"), so that the choice can be judged.
#include <string>

#include "datafiles/csv_format.h"
#include "engine/smoothing_choice.h"

// Columns: SF, its whole-map score and the score's standard error in the
// density's unit squared ("score (emu^2/Oe^4)"; the program's density
// -d2M/dHdHR, whatever HalfDensity says), the cells scored, 1 in "chosen"
// on the chosen factor's row; then the whole map's excess over its lowest
// score (the paired mean of the differences, cell by cell) with its standard
// error, the same four for the signal region (score, error, cells, excess,
// excess error), 1 in map_plateau and signal_plateau on each region's
// plateau, and in "rule" on the chosen row the rule and region that decided
// ("plateau of the signal region"). A factor without a score
// has empty fields. Written through a temporary beside path; "" or the
// error text.
std::string WriteSmoothingScoresCsv(const std::string& path, const SmoothingChoice& c, const CsvUnits& units);

// The text of that file.
std::string SmoothingScoresCsv(const SmoothingChoice& c, const CsvUnits& units);
