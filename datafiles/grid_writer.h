#pragma once
// The FORC density on a regular (Hc, Hb) grid as a comma-separated file
// (runID + "_grid.csv"): one row per node, ready for any plotting program.
#include <string>

#include "datafiles/csv_format.h"
#include "engine/regular_grid.h"

// A header row "Hc (Oe),Hb (Oe),Dens=-d2M/dHdHR (emu/Oe^2)", then one row
// per node, Hc running fastest; an undefined node has an empty density.
// Written through a temporary beside path; returns "" or the error text.
std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units);
// The same with another quantity on the nodes, its column named valueColumn.
std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units,
                         const std::string& valueColumn);
