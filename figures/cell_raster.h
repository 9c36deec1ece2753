#pragma once
// The density's cells scanned into an image: each pixel takes the colour
// of the cell that holds its centre. The cells tile the measured region,
// so no pixel there is missed, none is blended with a neighbour (no seams
// along shared edges), and a cell smaller than a pixel shows when it holds
// the pixel's centre, as a point sample. Written directly into the pixels
// of a cairo image surface: cairo's own polygon fill takes about ten times
// as long for the million cells of a large file.
#include <cstdint>
#include <vector>

#include "figures/figure.h"

// The image, 0x00RRGGBB words (cairo's RGB24), and the field span it shows.
struct CellImage {
    uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
    int Stride = 0;                 // words per row
    double HcMin = 0, HcMax = 1;    // left and right edge of the image
    double HbMin = 0, HbMax = 1;    // bottom and top edge
};

// colours: the packed colour of each level, levels = colours.size() with
// level = round((value / saturation clamped to -1 .. 1 + 1) / 2 x (levels - 1)).
// Cells with a NaN value or a non-finite corner are left out; a
// quadrilateral that is not convex (the plaquettes are parallelograms in
// this plane) is scanned as the two triangles on its diagonal 0-2.
void ScanCells(const std::vector<FigureCell>& cells, double saturation, const std::vector<uint32_t>& colours,
               CellImage& image);
