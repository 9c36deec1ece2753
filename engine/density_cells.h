#pragma once
// The plaquettes of the exact FORC density as plain rectangles of the
// (H, HR) plane, taken from the six-vertex arrays CalcPlaquettes fills, for
// the exports and figures that need no GL.
#include <cstdint>
#include <vector>

// One plaquette between the upper curve f and the lower curve g = f + 1.
// The density is -d2M/dH dHR with no factor one half.
struct DensityCell {
    float H1 = 0, H2 = 0;    // field span, H1 < H2
    float HRg = 0, HRf = 0;  // reversal fields of curves g and f, HRg < HRf
    float Dens = 0;          // density of the cell; NaN: undefined
};

// Vertex k of each group of six is (H1, HRf), k+1 (H1, HRg) and k+4
// (H2, HRf); all six carry the density. nv is the number of vertices in
// use; a last incomplete group is ignored.
std::vector<DensityCell> CellsFromPlaquettes(const float* HI, const float* HR, const float* Dens, uint32_t nv);

// A cell that covers some area: finite corners, H1 < H2 and HRg < HRf.
// (After the "HIPlaqUse" diagnostic a cell may have its edges the wrong way.)
bool CoversArea(const DensityCell& c);

// The reversal-field step of the measurement: the median height HRf - HRg
// of the cells that cover area; 0 when there is none.
double FieldStepOfCells(const std::vector<DensityCell>& cells);
