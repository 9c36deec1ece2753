#pragma once
// The plaquette cells as the density plot draws them: strips of cells that
// share their vertical edges ("columns"), each strip one triangle strip.
//
// The analysis keeps every cell as two triangles of its own, six vertices:
// 0 (H1,HRf), 1 (H1,HRg), 2 (H2,HRg), 3 = 0, 4 (H2,HRf), 5 = 2, where H1 and
// H2 are the fields of its left and right edge and HRf > HRg the reversal
// fields of its two FORCs. Neighbouring cells of one strip share an edge:
// the right corners of one are the left corners of the next, written once by
// the plaquette walk. Drawn as a strip with two vertices per column, the g
// corner first, each cell is the same two triangles, {0,1,2} and {3,4,5}, so
// the picture is the same pixel for pixel, and the vertices a cell change
// would upload shrink from six per cell to two per column.
//
// The strips are joined into one, so that the whole plot is one draw: after
// each strip but the last come two more columns, one whose two vertices are
// both the strip's last vertex and one whose two vertices are both the next
// strip's first. The triangles that hold them have two equal corners and
// cover nothing, and every strip still begins at an even vertex, so its
// triangles keep their order and orientation.
//
// The density goes in one value per column, the cell's to its left: the
// provoking (last) vertex of both triangles of a cell is in its right column,
// so a flat colour taken there is that cell's. A strip's first column has no
// cell to its left; it holds its first cell's value, never shown.
//
// Nothing here calls GL: the layout is found and the column arrays filled in
// pieces, so that they go to GL buffers without a copy of the whole array.
#include <cstdint>
#include <vector>

struct CellColumns {
    std::vector<uint32_t> FirstCell; // first cell of each strip
    std::vector<uint32_t> FirstCol;  // first column of each strip
    uint32_t Cells = 0;
    uint32_t Columns = 0;            // cells + strips + 2 x (strips - 1) joining columns
    uint32_t Strips() const { return static_cast<uint32_t>(FirstCell.size()); }
    uint32_t CellsIn(uint32_t s) const { return (s + 1 < Strips() ? FirstCell[s + 1] : Cells) - FirstCell[s]; }
    uint32_t Vertices() const { return 2 * Columns; }  // of the one triangle strip
};

// The strips of `cells` cells of six vertices each, from their fields: a
// cell continues the strip of the one before when its left corners are that
// cell's right corners (equal H and HR values).
CellColumns FindCellColumns(const float* HI, const float* HR, uint32_t cells);

// What one column array holds.
enum class ColumnValue {
    Field,    // H of each column: one value per column
    Corner,   // HR (or M) of each column's g then f corner: two values per column
    Density,  // the density of the cell left of each column: one value per column
};

// Values per column of that array.
inline uint32_t PerColumn(ColumnValue v) { return v == ColumnValue::Corner ? 2u : 1u; }

// Entries [from, to) of the column array of that kind, made from the six-vertex
// array src (PreisNet_HI for Field, PreisNet_HR or T_MData for Corner,
// PreisNet_Dens for Density), into out[0 .. to - from).
void FillColumns(const CellColumns& c, ColumnValue what, const float* src, uint32_t from, uint32_t to,
                 float* out);
