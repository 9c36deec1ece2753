#pragma once
// Pieces shared by the comma-separated exports: unit names in one ASCII
// spelling (plain column names for numpy and pandas) and numbers in their
// shortest form that reads back to the same value.
#include <string>

struct CsvUnits {
    std::string Field;   // "Oe" or "T"
    std::string Moment;  // "emu" or "Am2"
    bool Half = false;   // the literature's density, -1/2 d2M/dHdHR (SetGlobal HalfDensity)
};

// The units of a data file's unit system: 0 cgs, 1 SI (the AGM's UnitSystem).
CsvUnits CsvUnitsFor(int unitSystem);

// Column name of the density, with its convention (DensityConvention) and
// unit: "Dens=-d2M/dHdHR (emu/Oe^2)".
std::string DensityColumn(const CsvUnits& u);

// Shortest round-trip text of v (std::to_chars); NaN and infinities give
// nothing, an empty field.
void AppendNumber(std::string& out, float v);
void AppendNumber(std::string& out, double v);

// A text as one CSV field: quoted where it holds a comma, a quote or a line
// end (quotes doubled, line ends made blanks).
std::string CsvQuoted(const std::string& field);
