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

// The script command "writeDensity": brings the plaquettes up to date (one
// frame is drawn when they are stale) and writes them to runID + "_dens.csv".
void WriteDensityFile();
