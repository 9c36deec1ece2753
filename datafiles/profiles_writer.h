#pragma once
// The coercivity distribution and the profiles through the peak as a
// comma-separated file (runID + "_profiles.csv").
#include <string>

#include "datafiles/csv_format.h"
#include "engine/profiles.h"

// Columns, with units: Hc, the coercivity distribution (the density
// integrated over Hb: "CD=int Dens dHb (emu/Oe)"), the density along Hc at
// the peak's Hb, then Hb and the density along Hb at the peak's Hc. The Hc
// and Hb columns have their own lengths; the shorter ones end in empty
// fields. Written through a temporary beside path; "" or the error text.
std::string WriteProfilesCsv(const std::string& path, const DensityProfiles& p, const CsvUnits& units);
