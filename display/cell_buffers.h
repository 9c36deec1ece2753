#pragma once
// The density plot's GL side of the plaquette cells (display/cell_columns.h):
// which buffer textures read the shared column buffers, their sizes, and the
// change stamp (engine/analysis.h) of the array each buffer last received,
// so the refresh uploads only what changed. No GL header: names are plain
// unsigned ints.
#include <cstdint>

#include "display/cell_columns.h"

// Texture units of the density program's three buffer textures.
enum DensityUnit { DensityUnitH = 0, DensityUnitY = 1, DensityUnitDens = 2 };

// One buffer and what it holds.
struct StampedBuffer {
    uint32_t Stamp = 0;   // stamp of the array it holds; 0 = nothing yet
    int64_t Bytes = -1;   // size of its storage; -1 = none yet
    uint32_t Texture = 0; // buffer texture over it (column buffers only)
};

struct CellBuffers {
    CellColumns Layout;          // strips of the cells the buffers hold
    uint32_t LayoutStamp = 0;    // stamp of the corners Layout was found from
    // Over PreisNet_HIBuf, PreisNet_HRBuf, PreisNet_MBuf, PreisNet_DensBuf.
    StampedBuffer H, HR, M, Dens;
    // The corrected fields and moments of the points: FORCNet_HBuf, FORCNet_MBuf.
    StampedBuffer PointH, PointM;
    // The outline of every cell (key B): six vertices a cell, loaded only
    // while the outlines are shown.
    uint32_t EdgeHBuf = 0, EdgeHRBuf = 0, EdgeMBuf = 0;
    StampedBuffer EdgeH, EdgeHR, EdgeM;
};
