#pragma once
// The figures' fonts, DejaVu Sans regular and bold, read once per process
// straight from the installed font files through FreeType. Finding them by
// name through fontconfig instead reads every configuration file and font
// cache of the system first, a few milliseconds for each process that draws
// a figure, more than drawing a small figure takes.
#include <cairo.h>

// The face of the weight asked for, shared by every page and thread (cairo
// locks the FreeType face while it uses it, and nothing else touches it);
// nullptr when the file could not be read, then UseFont names the family
// to fontconfig as before.
cairo_font_face_t* FigureFontFace(bool bold);
