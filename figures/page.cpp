// Page geometry and canvas set-up.
#include "figures/page.h"

#include <cmath>
#include <cstdio>

#include "core/number_text.h"

namespace {

// Turns a figure's size in millimetres and its resolution into a page in points and pixels, and
// sets up a cairo context to draw on it. GeometryOf either fills the whole geometry or leaves a
// reason in Error with the sizes still zero. CanvasOn does no checking of its own, so Error has to
// be looked at first, as the constructor of MeasuringPage does.
constexpr int MaxPixels = 20000;  // per side; cairo's images stop at 32767
// In all: a page of 20000 x 20000 would take 1.6 GB for its image alone.
constexpr double MaxMegapixels = 100;

}  // namespace

PageGeometry GeometryOf(const FigureSize& size, FigureFormat format) {
    PageGeometry g;
    // Written as a negated range so that a NaN, for which each comparison is false, is refused
    // too.
    if (!(size.Dpi >= 10 && size.Dpi <= 4800)) {
        g.Error = "Figure resolution " + ShortNumber(size.Dpi) + " dpi is outside 10 .. 4800";
        return g;
    }
    if (!(size.WidthMm > 0) || !(size.HeightMm > 0) || !std::isfinite(size.WidthMm) ||
        !std::isfinite(size.HeightMm)) {
        g.Error = "Figure size " + ShortNumber(size.WidthMm) + " x " + ShortNumber(size.HeightMm) + " mm is not a size";
        return g;
    }
    g.PxPerPt = size.Dpi / PtPerInch;
    // 100 mm at 150 dpi is 590.55, so 591 pixels; the PNG page is then 283.68 points wide, where a
    // PDF page keeps 283.46.
    const double wpx = std::round(size.WidthMm / MmPerInch * size.Dpi);
    const double hpx = std::round(size.HeightMm / MmPerInch * size.Dpi);
    // Checked while still doubles: casting a value beyond int's range would be undefined.
    if (!(wpx >= 16 && wpx <= MaxPixels && hpx >= 16 && hpx <= MaxPixels)) {
        g.Error = "Figure size " + ShortNumber(wpx) + " x " + ShortNumber(hpx) + " pixels is outside 16 .. " +
                  std::to_string(MaxPixels);
        return g;
    }
    if (wpx * hpx > MaxMegapixels * 1e6) {
        g.Error = "Figure size " + ShortNumber(wpx) + " x " + ShortNumber(hpx) + " pixels is more than " +
                  ShortNumber(MaxMegapixels) + " megapixels";
        return g;
    }
    g.WidthPx = static_cast<int>(wpx);
    g.HeightPx = static_cast<int>(hpx);
    if (format == FigureFormat::Png) {
        g.WidthPt = wpx / g.PxPerPt;
        g.HeightPt = hpx / g.PxPerPt;
    } else {
        g.WidthPt = size.WidthMm / MmPerInch * PtPerInch;
        g.HeightPt = size.HeightMm / MmPerInch * PtPerInch;
    }
    return g;
}

// Undoes GeometryOf's conversion: 1200 pixels at 150 dpi become 203.2 mm, which it turns back into
// 1200.
FigureSize FigureSizeFromPixels(int w, int h, double dpi) {
    FigureSize s;
    s.Dpi = dpi;
    s.WidthMm = w * MmPerInch / dpi;
    s.HeightMm = h * MmPerInch / dpi;
    return s;
}

Canvas CanvasOn(cairo_t* cr, const PageGeometry& g) {
    Canvas c;
    c.Cr = cr;
    c.Width = g.WidthPt;
    c.Height = g.HeightPt;
    c.PxPerPt = g.PxPerPt;
    c.FontPt = TicFontPt(g.WidthPt, g.HeightPt);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    return c;
}

MeasuringPage::MeasuringPage(const FigureSize& size, FigureFormat format) : geometry_(GeometryOf(size, format)) {
    if (!geometry_.Error.empty()) return;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cr_ = cairo_create(surface_);
    if (format == FigureFormat::Png) cairo_scale(cr_, geometry_.PxPerPt, geometry_.PxPerPt);
    canvas_ = CanvasOn(cr_, geometry_);
}

// Both pointers are still null when the constructor stopped at a refused size.
MeasuringPage::~MeasuringPage() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}
