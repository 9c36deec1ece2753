#pragma once
// What the exports and figures read of the density of each plaquette cell:
// the exact value, the smoothed one and its standard error, in the
// convention the user chose. The cells themselves are the AGM's Cells
// (engine/density_cells.h), made by the analysis pass.
#include <cstdint>
#include <string>

#include "engine/smoothing.h"

class AGM;

// Cells of the current plaquettes (PreisNet_Info->NV / 6).
uint32_t CellCount(const AGM& a);
// True when the smoothed value and error of every cell are there (SF > 0
// and the analysis pass has run since the last change).
bool HasSmoothedCells(const AGM& a);

// 1, or 0.5 with HalfDensity: the factor from the program's density to the
// one exports and figures carry.
float DensityFactor(const AGM& a);
// "-d2M/dHdHR", or "-1/2 d2M/dHdHR" with half (HalfDensity): the program's
// density has no factor 1/2, the literature's has.
std::string DensityConvention(bool half);
std::string DensityConvention(const AGM& a);
// What the density plot shows, for titles and the console:
// "exact density", "smoothed density, SF 5", or
// "significance (smoothed value / standard error), SF 5".
std::string ShownDensityName(const AGM& a);

// The field step h the smoothing windows count in: the file's (HNcr) when
// it is a positive number, else the median step between reversal fields.
float SmoothingFieldStep(const AGM& a);

// The corrected points as the smoothing windows take them: the FORCs, the
// field step, DropFirst, DropRight and the marks of replaced moments.
ForcPoints SmoothingPoints(const AGM& a);
