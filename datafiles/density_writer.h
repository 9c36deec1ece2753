#pragma once
// Export of the FORC density: the plaquettes as a comma-separated file that
// other tools can read.
#include <cstdint>
#include <ostream>
#include <string>

class AGM;

// The header row naming the columns and their units. With SF 0 and the
// program's convention it is the one of every earlier version:
//   H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens (emu/Oe^2)
// Otherwise the density column states its convention, "Dens=-d2M/dHdHR" or
// "Dens=-1/2 d2M/dHdHR" (HalfDensity), and with SF > 0 two columns follow:
//   DensSmooth SF 5=-d2M/dHdHR (emu/Oe^2),DensSmoothError (emu/Oe^2)
// (the smoothing in its script form, "SF 8 Vary 2 2 0.1 0.1" for variable
// smoothing).
std::string DensityHeader(const AGM& a);

// Writes the header row, then one row per plaquette: its corner fields H1,
// H2, HRf, HRg, its centre in Hc and Hb, its exact density and, with SF > 0,
// the smoothed density at its centre and that value's standard error. Every
// number is the shortest text that reads back as the same float; an
// undefined smoothed value (and its error) is an empty field. Returns the
// number of rows written.
uint32_t WriteDensityRows(const AGM& a, std::ostream& out);

// The same into the file path, through a temporary beside it that is renamed
// over it only after a checked write and close. Returns "" or the error text;
// rows is the number of rows written.
std::string WriteDensityCsv(const AGM& a, const std::string& path, uint32_t& rows);

// The plaquettes and the smoothing are computed lazily; true when they no
// longer match the data and the settings, so they must be brought up to
// date before writing.
bool PlaquettesStale(const AGM& a);

// Writes the plaquettes as they are to runID + "_dens.csv" and reports it;
// the command "writeDensity" brings them up to date first.
// Returns "" or the error text, which it has printed. With line, the
// console's line (the error or "Wrote N plaquettes to ...") is put there
// instead, for a caller writing other outputs beside it to print in its place.
std::string WriteDensityFile(const AGM& a, std::string* line = nullptr);
