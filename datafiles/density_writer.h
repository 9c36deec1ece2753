#pragma once
// Export of the FORC density: the plaquettes as a comma-separated file that
// other tools can read.
#include <cstdint>
#include <ostream>

class AGM;

// Writes a header row naming the columns and their units, then one row per
// plaquette: its corner fields H1, H2, HRf, HRg, its centre in Hc and Hb,
// and its density. Returns the number of rows written.
uint32_t WriteDensityRows(const AGM& a, std::ostream& out);

// The plaquettes are computed lazily; true when they no longer match the
// data and the settings, so they must be brought up to date before writing.
bool PlaquettesStale(const AGM& a);

// Writes the plaquettes as they are to runID + "_dens.csv" and reports it;
// the command "writeDensity" brings them up to date first.
bool WriteDensityFile(const AGM& a);  // false when the file could not be written
