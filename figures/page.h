#pragma once
// The page of a figure: its size in points and pixels for a format, and a
// canvas set up on a cairo context so that every format lays text out alike.
#include <cairo.h>

#include <string>

#include "figures/canvas.h"
#include "figures/figure.h"

// The page's units: a figure's size is given in millimetres, its page is
// laid out in points.
constexpr double MmPerInch = 25.4;
constexpr double PtPerInch = 72.0;

struct PageGeometry {
    double WidthPt = 0, HeightPt = 0;  // the page
    double PxPerPt = 1;                // Dpi / PtPerInch
    int WidthPx = 0, HeightPx = 0;     // the PNG image
    std::string Error;                 // "" or what is wrong with the size
};

// PNG: round(mm / 25.4 * Dpi) pixels, the page exactly that many pixels
// wide; PDF and SVG: mm / 25.4 * 72 points.
PageGeometry GeometryOf(const FigureSize& size, FigureFormat format);

// A size of w x h pixels at dpi pixels per inch (the --size option).
FigureSize FigureSizeFromPixels(int w, int h, double dpi = 150);

// Canvas on cr, in points (a PNG context is scaled by PxPerPt), with
// unhinted text metrics so that PNG, PDF and SVG pages place text alike.
Canvas CanvasOn(cairo_t* cr, const PageGeometry& g);

// A canvas on a one-pixel image with the geometry of a PNG page, to lay a
// figure out without drawing it.
class MeasuringPage {
public:
    MeasuringPage(const FigureSize& size, FigureFormat format);
    ~MeasuringPage();
    MeasuringPage(const MeasuringPage&) = delete;
    MeasuringPage& operator=(const MeasuringPage&) = delete;
    const std::string& Error() const { return geometry_.Error; }
    ::Canvas& Canvas() { return canvas_; }

private:
    PageGeometry geometry_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    ::Canvas canvas_;
};
