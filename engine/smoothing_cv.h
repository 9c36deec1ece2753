#pragma once
// The cells of the smoothing factor's cross-validation and their residuals:
// cells of Block x Block field steps whose corners are measured points carry
// their own exact density; a window's fit at the cell's centre, without the
// four corners, less that density is the cell's residual. Irregular FORCs
// get cells of their own, with the lower FORC's moments interpolated.
#include <cstdint>
#include <vector>

#include "engine/smoothing.h"
#include "engine/smoothing_columns.h"
#include "engine/smoothing_points.h"

// Field steps on a side of a cell, so that the mixed difference of its
// corners carries 1/Block^2 of the noise of a single plaquette's. Its own
// bias, from averaging over the cell, stays below that of the narrowest
// window scored (on ridges narrower than the cell it does not: there it
// favours a window about as wide as the cell).
constexpr uint32_t Block = 3;

// Points one cell's density is made of, left out of the fit: Out[0] and
// Out[1] on FORC f, the rest on FORC f + Block.
constexpr int MaxCellPoints = 8;

// One cell: its upper FORC f, the points of its density, its centre and its
// own exact density. On a lattice the corners are points j and j + Block of
// FORC f and the two points k and k + Block of FORC f + Block at the same
// fields (within a quarter of a step).
struct CvCell {
    uint32_t f;
    uint32_t Out[MaxCellPoints];
    uint32_t N;  // points in Out
    double H0, R0, D;
    double Hc() const { return (H0 - R0) / 2; }
    double Hb() const { return (H0 + R0) / 2; }
};

// The scored FORCs: every stride-th, starting half a stride in, so that a
// small stride still takes FORCs from the middle of the data.
struct Scored {
    uint32_t Stride = 1, Phase = 0;
    bool Has(uint32_t u) const { return u % Stride == Phase; }
};

// Every cell whose upper corners lie on a scored FORC and are measured (not
// replaced), in FORC order and rising field, as the sliding window takes
// them best.
std::vector<CvCell> FindCells(const PreparedPoints& p, const Scored& sc);

// The cells of FORCs whose fields seldom line up, as irregular FORCs (field
// steps growing away from the reversal field) measure them: corners at the
// measured points j and j2 of FORC f, j2 the first at least Block field
// steps above j, and the moments of FORC f + Block at those two fields
// interpolated by the parabola through its three points nearest each (a
// point within a quarter of a step is taken as it is). The parabola's error
// follows the third derivative along the FORC, so the cell's density keeps
// no bias from the curvature of the FORCs themselves. A field is skipped
// where the two points around it are farther apart than the cell is wide.
std::vector<CvCell> FindScatteredCells(const PreparedPoints& p, const Scored& sc);

// The lattice's cells (FindCells) whose corners on the two FORCs lie within
// a quarter of a field step of each other. FindCells allows a quarter of the
// cell's own point spacing, which on a lattice is the same; where irregular
// FORCs' steps have grown to many field steps it pairs points that lie
// fields apart.
size_t LinedUpCells(const PreparedPoints& p, const std::vector<CvCell>& cells);

// True when the lattice's cells serve: at least a quarter of the fitted
// points on the scored FORCs start one that is lined up (LinedUpCells).
bool LatticeCellsSuffice(const PreparedPoints& p, const Scored& sc, size_t linedUp);

// Whether the FORCs' fields line up from one FORC to the next, as on a
// regular lattice (judged on every k-th FORC of a large file); false for
// irregular FORCs, and for points that cannot be smoothed.
bool FieldsLineUp(const ForcPoints& pts);

// The residuals of cells [c0, c1) for the classic window of half-width w,
// into resid[i] (NaN where the fit is undefined); with significance, the
// full window's value / error at each centre too (the reference map).
void ClassicResiduals(const PreparedPoints& p, const ColumnGrid& g, double w, const std::vector<CvCell>& cells,
                      size_t c0, size_t c1, double* resid, double* significance);

// The residual of one cell for a variable window (s.Variable), its corners
// left out where the window holds them.
double VariableResidual(const PreparedPoints& p, const SmoothingSettings& s, const CvCell& c);

// What the scoring leaves for a further search (engine/smoothing_vary.h).
struct CvData {
    PreparedPoints Points;
    std::vector<CvCell> Cells;
    std::vector<std::vector<double>> Resid;  // per factor tried, per cell
    std::vector<uint8_t> Region;             // per cell, 1 in the signal region; empty: none
};
