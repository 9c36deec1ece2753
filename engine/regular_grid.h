#pragma once
// The FORC density resampled on a regular (Hc, Hb) grid, for tables and
// plotting programs that want one value per node: Hc = (H - HR)/2,
// Hb = (H + HR)/2.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/density_cells.h"

struct RegularGrid {
    double Hc0 = 0, Hb0 = 0;     // Hc and Hb of node (0, 0), the lowest of each
    double Step = 0;             // node spacing along Hc and along Hb, field units
    uint32_t NHc = 0, NHb = 0;   // nodes along Hc and along Hb
    std::vector<float> Dens;     // node (i, j) at [j * NHc + i]; NaN: undefined

    double Hc(uint32_t i) const { return Hc0 + Step * i; }
    double Hb(uint32_t j) const { return Hb0 + Step * j; }
    float At(uint32_t i, uint32_t j) const { return Dens[static_cast<std::size_t>(j) * NHc + i]; }
};

// Most nodes a grid may have (4 bytes each); a step far below the
// measurement's would otherwise take all memory.
constexpr uint64_t MaxGridNodes = 50000000;

// Each node takes the density of the cell that contains it (cells as the
// half-open rectangles [H1, H2) x [HRg, HRf), so that a node on a shared
// edge belongs to one cell); nodes outside every cell, or in a cell with a
// NaN density, are NaN. The nodes stand at the centres of a measurement
// on a regular field lattice of this step: Hc = Hc* + (i + 1/2) step and
// Hb = Hb* + j step, with (Hc*, Hb*) the corner (H1, HRf) of the first cell
// that covers area; on a cell corner four cells would meet and noise in the
// fields would pick among them.
// Returns "" or the reason there is no grid (step not positive, too many
// nodes); no cell at all gives a grid of no nodes.
std::string ResampleOnGrid(const std::vector<DensityCell>& cells, double step, RegularGrid& grid);
