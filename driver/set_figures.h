#pragma once
// The figures of a set analysis: a density (or a component) on the common
// grid drawn as a FORC diagram, each node a square cell of one step.
#include <string>

#include "driver/result_files.h"
#include "engine/regular_grid.h"
#include "figures/figure_units.h"

// stem + "_forc" in each format of choice; barLabel names the values.
// Returns "" or the error texts.
std::string WriteGridFigureFiles(const RegularGrid& g, const std::string& title, const std::string& stem,
                                 const FigureUnits& u, const std::string& barLabel, const FigureChoice& choice);

// stem + ext in each format of choice.
std::string WritePcaScoresFigureFiles(const PcaScoresFigure& fig, const std::string& stem, const FigureChoice& choice);
std::string WriteSeriesFigureFiles(const SeriesFigure& fig, const std::string& stem, const FigureChoice& choice);
