#pragma once
// The image surfaces a figure is drawn into, on memory of their own: a page
// of 1200 x 1000 pixels is 4.7 MB, and taking it from the kernel a 4 kB
// page at a time (a fault for each, the first time a pixel of it is
// written) took 3.5 ms, many times the painting. In huge pages, where the
// system gives them, it takes 1 ms (more when the kernel must first gather
// free memory into a huge page). The memory is zero, as cairo's own is.
#include <cairo.h>

// An RGB24 image surface of w x h pixels, all black; its memory goes with
// the surface. A surface in an error status when none can be made, as
// cairo_image_surface_create gives.
cairo_surface_t* NewPageImage(int w, int h);

// Makes ready that many pages of w x h pixels (less those still ready), on
// several cores, for the next NewPageImage calls of that size: a thread with
// other work to do meanwhile (the file being read) takes the wait for their
// memory off the figures' own.
void PreparePageImages(int w, int h, unsigned count);
