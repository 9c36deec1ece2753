#pragma once
// PNG encoding of a figure's cairo image through libpng rather than
// cairo's own writer, for two reasons: the file records its resolution
// (a pHYs chunk), so that a page-layout program places a figure made for
// print at its size in millimetres; and a fast compression (zlib level 1,
// one row filter) split into bands of rows compressed on every core, which
// writes a figure in a fraction of the time of the defaults for a file a
// quarter larger.
#include <cairo.h>

#include "core/out_file.h"

// Writes the RGB24 image surface to file; false (the file's Error set, or
// the reason in the return) on failure.
bool WriteRgbPng(cairo_surface_t* image, double dpi, OutFile& file);
