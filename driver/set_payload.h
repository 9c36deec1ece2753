#pragma once
// A file's density grid on its way from the file's process to the batch's:
// bytes after the result's line (driver/batch.h), read back with every size
// checked.
#include <string>

#include "engine/field_window.h"
#include "engine/regular_grid.h"

struct SetGrid {
    int UnitSystem = 0;   // 0 cgs, 1 SI
    RegularGrid Grid;     // the density on the file's window
    FieldWindow Window;   // that window; invalid: the grid's whole extent
};

std::string EncodeSetGrid(int unitSystem, const RegularGrid& grid, const FieldWindow& window);
// False for bytes that are no whole grid.
bool DecodeSetGrid(const std::string& bytes, SetGrid& out);
