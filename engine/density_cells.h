#pragma once
// The plaquettes of the exact FORC density as plain rectangles of the
// (H, HR) plane, taken from the six-vertex arrays CalcPlaquettes fills, for
// the exports and figures that need no GL.
#include <cstdint>
#include <string>
#include <vector>

// The corners of cell k of the six-vertex arrays CalcPlaquettes fills:
// vertex 6k is (H1, HRf), 6k+1 (H1, HRg) and 6k+4 (H2, HRf). Every reader
// of the plaquettes takes a cell's corners from here.
struct CellCorners {
    float H1 = 0, H2 = 0;    // field span
    float HRg = 0, HRf = 0;  // reversal fields of the lower and upper curve
};
inline CellCorners CornersOfCell(const float* HI, const float* HR, uint32_t k) {
    const uint32_t v = 6 * k;
    return {HI[v], HI[v + 4], HR[v + 1], HR[v]};
}
// The density vertex k of a cell: all six carry it.
inline float DensityOfCell(const float* Dens, uint32_t k) { return Dens[6 * k]; }

// The smoothed density of the cells, one entry of each array per cell: the
// value at the cell's centre, its standard error, and whether the fit gave a
// value (an undefined cell holds NaN in both).
struct SmoothedCells {
    std::vector<float> Value;
    std::vector<float> Error;
    std::vector<uint8_t> Defined;  // 1: the cell has a smoothed value
    uint32_t size() const { return static_cast<uint32_t>(Value.size()); }
    bool empty() const { return Value.empty(); }
};

// What the density part of the analysis pass made, for the writers and
// figures: the exact density of every plaquette cell (filled with the
// plaquettes, whatever the display shows) and, while a smoothing factor is
// set and the smoothing is current, the smoothed cells.
// A walk that bailed out leaves the cells it made: a map of part of the
// data, which no writer may give out as the file's result.
struct DensityResults {
    std::vector<float> Exact;  // -d2M/dH dHR of each cell; NaN: undefined
    SmoothedCells Smoothed;    // empty while SF is 0
    bool Incomplete = false;   // the plaquettes stopped before the last pair of FORCs
    std::string WhyIncomplete; // which FORCs stopped them and why; empty when complete
    bool Complete() const { return !Incomplete; }
};

// "The map of FILE is not complete, nothing of it is written: " and the reason.
std::string IncompleteMapLine(const std::string& file, const DensityResults& cells);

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
