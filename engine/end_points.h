#pragma once
// The last point of a FORC that lies off the field grid: some instruments
// end each curve with a longer step (the field overshoots its last set
// value), and that point's second difference is several times the noise
// of the interior: it draws bands along the top and right edges of the
// diagram and biases the integral. Such a point is either put back on the
// grid, its moment extrapolated from the two points before it (as the first
// point is under DROP_FIRST), or left out.
#include <cstdint>
#include <string>

class AGM;

enum class EndPointMode : uint8_t { Keep, Extrapolate, Drop };

// "keep", "extrapolate", "drop" (any case); false for anything else.
bool EndPointModeFromName(const std::string& name, EndPointMode& mode);
const char* EndPointModeName(EndPointMode mode);

// Whether a last step is off the grid: longer than 1.2 median steps, or
// ending more than a tenth of a median step off the grid that the steps
// before it make.
bool LastStepOffGrid(double lastStep, double medianStep);

// Treats the last point of every FORC of the read data (HData, MData,
// iStart) with at least four points: those off the grid are moved onto it
// (Extrapolate) or removed (Drop). Returns how many FORCs had one; Keep
// changes nothing and counts them all the same.
uint32_t TreatEndPoints(AGM& a, EndPointMode mode);

// The log line of a treatment: "End points: n of forcs FORCs end off the
// field grid" and what was done with them.
std::string EndPointLine(uint32_t n, uint16_t forcs, EndPointMode mode);
