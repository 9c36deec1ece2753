// Drawing the FORC diagram.
#include "figures/forc_figure.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <utility>

#include "figures/cell_raster.h"
#include "figures/colormap.h"
#include "figures/label_tics.h"
#include "figures/page.h"
#include "figures/page_image.h"

namespace {

// Colour levels on each side of zero: as fine as the 8 bits of a pixel.
constexpr int Levels = 255;

struct ForcLayout {
    PlotFrame Frame;
    PreparedAxis Bar;
    double Saturation = 1;
    double BarX0 = 0, BarX1 = 0;  // pt
    bool NoteBand = false;        // the bar's power of ten needs a band of its own above the frame
    std::vector<std::string> Caption;  // its lines, each as wide as the page allows
    double CaptionPt = 0;              // their font size
    std::string Error;
};

// The caption's parts (joined by "; ") on as few lines as fit the width;
// a part wider than the width alone shrinks the font of every line to fit.
void BreakCaption(Canvas& c, const std::string& caption, double width, ForcLayout& L) {
    L.Caption.clear();
    L.CaptionPt = c.FontPt;
    if (caption.empty()) return;
    std::vector<std::string> parts;
    for (std::size_t at = 0;;) {
        const std::size_t semi = caption.find("; ", at);
        parts.push_back(caption.substr(at, semi == std::string::npos ? std::string::npos : semi + 1 - at));
        if (semi == std::string::npos) break;
        at = semi + 2;
    }
    for (const std::string& part : parts) {
        if (!L.Caption.empty() && TextWidth(c, L.Caption.back() + " " + part, L.CaptionPt) <= width)
            L.Caption.back() += " " + part;
        else L.Caption.push_back(part);
    }
    double widest = 0;
    for (const std::string& line : L.Caption) widest = std::max(widest, TextWidth(c, line, L.CaptionPt));
    if (widest > width && width > 0) L.CaptionPt *= width / widest;
}

// The span of the cells' finite corners, and the largest finite |value|,
// in one pass over the cells.
struct CellStats {
    // Without a finite corner these stay reversed, lo at +infinity and hi at -infinity, and go to
    // PrepareAxis like that unless the figure gives its own span.
    double HcLo = INFINITY, HcHi = -INFINITY, HbLo = INFINITY, HbHi = -INFINITY;
    double Largest = 0;
};

// The extremes are kept in float, the type of the cells, and widened once at the end.
CellStats StatsOf(const std::vector<FigureCell>& cells) {
    CellStats s;
    float hcLo = INFINITY, hcHi = -INFINITY, hbLo = INFINITY, hbHi = -INFINITY, most = 0;
    for (const FigureCell& cell : cells) {
        for (int k = 0; k < 4; ++k) {
            // NaN compares false both ways and so is skipped; infinities are
            // not corners either.
            const float hc = cell.Hc[k], hb = cell.Hb[k];
            if (std::fabs(hc) <= FLT_MAX) hcLo = std::min(hcLo, hc), hcHi = std::max(hcHi, hc);
            if (std::fabs(hb) <= FLT_MAX) hbLo = std::min(hbLo, hb), hbHi = std::max(hbHi, hb);
        }
        const float v = std::fabs(cell.Value);
        // NaN and infinity both fail this test, so one bad value cannot stretch the colour scale.
        if (v <= FLT_MAX) most = std::max(most, v);
    }
    s.HcLo = hcLo, s.HcHi = hcHi, s.HbLo = hbLo, s.HbHi = hbHi, s.Largest = most;
    return s;
}

double SaturationOf(const ForcFigure& fig, const CellStats& s) {
    if (fig.Saturation > 0 && std::isfinite(fig.Saturation)) return fig.Saturation;
    // All zero (or no cells): any positive saturation draws them white.
    return s.Largest > 0 ? s.Largest : 1;
}

// Whether every tic of the x axis can carry its number in the frame's width.
bool AllNumbered(Canvas& c, const PlotFrame& f) {
    std::vector<double> pos, ext;
    for (std::size_t k = 0; k < f.XAxis.Tics.size(); ++k) {
        pos.push_back(f.X(f.XAxis.Tics[k]));
        ext.push_back(TextWidth(c, f.XAxis.Numbers.Text[k], c.FontPt));
    }
    const std::vector<bool> numbered = NumberedTics(f.XAxis.Tics, pos, ext, 0.8 * c.FontPt);
    return std::all_of(numbered.begin(), numbered.end(), [](bool b) { return b; });
}

// A narrow plot whose x numbers would crowd: the next coarser round step
// (1, 2, 5 x 10^k of the printed unit), until every tic keeps its number,
// rather than tics without one.
void CoarserXTics(Canvas& c, const ForcFigure& fig, PlotFrame& f) {
    if (!(fig.Hc.Scale > 0)) return;
    const double lo = f.XAxis.Min, hi = f.XAxis.Max;
    for (int most = static_cast<int>(f.XAxis.Tics.size()) - 1; most >= 2 && !AllNumbered(c, f); --most) {
        FigureAxis coarser = fig.Hc;
        coarser.Tics.clear();
        for (double t : LabelTicValues(lo * fig.Hc.Scale, hi * fig.Hc.Scale, most)) coarser.Tics.push_back(t / fig.Hc.Scale);
        f.XAxis = PrepareAxis(coarser, lo, hi);
    }
}

ForcLayout Layout(Canvas& c, const ForcFigure& fig) {
    ForcLayout L;
    const CellStats stats = StatsOf(fig.Cells);
    L.Frame.XAxis = PrepareFittedAxis(fig.Hc, stats.HcLo, stats.HcHi);
    L.Frame.YAxis = PrepareFittedAxis(fig.Hb, stats.HbLo, stats.HbHi);
    L.Saturation = SaturationOf(fig, stats);
    L.Bar = PrepareAxis(fig.Bar, -L.Saturation, L.Saturation);

    const double F = c.FontPt;
    Margins m = AxisMargins(c, L.Frame, !fig.Title.empty());
    double widest = 0;
    for (const std::string& s : L.Bar.Numbers.Text) widest = std::max(widest, TextWidth(c, s, F));
    const double barGap = 1.5 * F, barW = 1.1 * F;
    const double barRight = barGap + barW + (TicLong + Gap) * F + widest + Gap * F + LineHeight(c, LabelSize * F);
    m.Right = std::max(m.Right, barRight + Pad * F);
    // The bar's power of ten shares the band of the y numbers' one, under the title.
    L.NoteBand = !L.Bar.Note.empty() && L.Frame.YAxis.Note.empty();
    if (L.NoteBand) m.Top += CapHeight(c, F) + Gap * F;
    // Lines from the frame's left edge to the page's right one.
    BreakCaption(c, fig.Caption, c.Width - m.Left - Pad * F, L);
    if (!L.Caption.empty()) m.Bottom += L.Caption.size() * LineHeight(c, L.CaptionPt) + Gap * F;

    const double availW = c.Width - m.Left - m.Right, availH = c.Height - m.Top - m.Bottom;
    if (!(availW > 2 * F) || !(availH > 2 * F)) {
        L.Error = "no room for the plot beside its labels";
        return L;
    }
    double w = availW, h = availH;
    if (fig.EqualScales) {
        const double spanX = L.Frame.XAxis.Max - L.Frame.XAxis.Min;
        double spanY = L.Frame.YAxis.Max - L.Frame.YAxis.Min;
        if (fig.AspectLimit > 1)
            spanY = std::clamp(spanY, spanX / fig.AspectLimit, spanX * fig.AspectLimit);
        const double k = std::min(availW / spanX, availH / spanY);
        w = spanX * k;
        h = spanY * k;
    }
    // The plot with its labels and bar stands in the middle of the page.
    L.Frame.X0 = m.Left + (availW - w) / 2;
    L.Frame.Y0 = m.Top + (availH - h) / 2;
    L.Frame.X1 = L.Frame.X0 + w;
    L.Frame.Y1 = L.Frame.Y0 + h;
    SnapToPixels(c, L.Frame);
    if (!(L.Frame.X1 > L.Frame.X0) || !(L.Frame.Y1 > L.Frame.Y0)) {
        L.Error = "no room for the plot beside its labels";
        return L;
    }
    CoarserXTics(c, fig, L.Frame);
    L.BarX0 = L.Frame.X1 + barGap;
    L.BarX1 = L.BarX0 + barW;
    return L;
}

// The plot area's size in pixels of the page.
int PixelsOf(double pt, const Canvas& c) { return std::max(1, static_cast<int>(std::lround(pt * c.PxPerPt))); }

// The packed colour of every level, from -saturation to +saturation.
std::vector<uint32_t> LevelColours(const ForcFigure& fig) {
    std::vector<uint32_t> colours(2 * Levels + 1);
    for (int b = 0; b <= 2 * Levels; ++b) {
        const Rgb col = DensityColor(double(b - Levels) / Levels, 1.0, fig.Colours);
        auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
        colours[b] = byte(col.R) << 16 | byte(col.G) << 8 | byte(col.B);
    }
    return colours;
}

// The cells scanned into w x h pixels at px, stride words per row.
void Scan(const ForcFigure& fig, const ForcLayout& L, uint32_t* px, int w, int h, int stride) {
    const PlotFrame& f = L.Frame;
    CellImage im;
    im.Pixels = px;
    im.Width = w;
    im.Height = h;
    im.Stride = stride;
    im.HcMin = f.XAxis.Min;
    im.HcMax = f.XAxis.Max;
    im.HbMin = f.YAxis.Min;
    im.HbMax = f.YAxis.Max;
    ScanCells(fig.Cells, L.Saturation, LevelColours(fig), im);
}

// The cells scanned into an opaque image of the plot area at the page's
// pixel size. Opaque, on the page's white: a transparent image would get a
// soft mask in a PDF, whose edges viewers blend with black when they scale it.
cairo_surface_t* DensityImage(const Canvas& c, const ForcFigure& fig, const ForcLayout& L) {
    const PlotFrame& f = L.Frame;
    const int w = PixelsOf(f.X1 - f.X0, c), h = PixelsOf(f.Y1 - f.Y0, c);
    cairo_surface_t* img = NewPageImage(w, h);
    if (cairo_surface_status(img) != CAIRO_STATUS_SUCCESS) return img;
    cairo_t* cr = cairo_create(img);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(img);
    Scan(fig, L, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(img)), w, h,
         cairo_image_surface_get_stride(img) / 4);
    cairo_surface_mark_dirty(img);
    return img;
}

// A PNG page whose plot area lies on whole pixels (SnapToPixels) takes the
// cells straight into its own pixels, on its white: the image above, painted
// there pixel for pixel, gives the same page, with an image and a copy more.
bool ScanIntoPage(const Canvas& c, const ForcFigure& fig, const ForcLayout& L) {
    cairo_surface_t* page = cairo_get_target(c.Cr);
    if (cairo_surface_get_type(page) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(page) != CAIRO_FORMAT_RGB24)
        return false;
    double ux = L.Frame.X0, uy = L.Frame.Y0;
    cairo_user_to_device(c.Cr, &ux, &uy);
    const long x0 = std::lround(ux), y0 = std::lround(uy);
    const int w = PixelsOf(L.Frame.X1 - L.Frame.X0, c), h = PixelsOf(L.Frame.Y1 - L.Frame.Y0, c);
    if (std::fabs(ux - x0) > 1e-6 || std::fabs(uy - y0) > 1e-6 || x0 < 0 || y0 < 0 ||
        x0 + w > cairo_image_surface_get_width(page) || y0 + h > cairo_image_surface_get_height(page))
        return false;
    cairo_surface_flush(page);
    // A page that failed (memory ran out while it was drawn) has no pixels.
    unsigned char* data = cairo_image_surface_get_data(page);
    if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS || !data) return false;
    const int stride = cairo_image_surface_get_stride(page) / 4;
    uint32_t* px = reinterpret_cast<uint32_t*>(data) + y0 * stride + x0;
    Scan(fig, L, px, w, h, stride);
    cairo_surface_mark_dirty(page);
    return true;
}

void DrawDensity(Canvas& c, const ForcFigure& fig, const ForcLayout& L) {
    if (ScanIntoPage(c, fig, L)) return;
    cairo_surface_t* img = DensityImage(c, fig, L);
    cairo_save(c.Cr);
    cairo_rectangle(c.Cr, L.Frame.X0, L.Frame.Y0, L.Frame.X1 - L.Frame.X0, L.Frame.Y1 - L.Frame.Y0);
    cairo_clip(c.Cr);
    cairo_translate(c.Cr, L.Frame.X0, L.Frame.Y0);
    cairo_scale(c.Cr, 1 / c.PxPerPt, 1 / c.PxPerPt);
    cairo_set_source_surface(c.Cr, img, 0, 0);
    // Viewers that enlarge the image keep the cells' edges sharp.
    cairo_pattern_set_filter(cairo_get_source(c.Cr), CAIRO_FILTER_NEAREST);
    cairo_paint(c.Cr);
    cairo_restore(c.Cr);
    cairo_surface_destroy(img);
}

using Polyline = std::vector<std::pair<double, double>>;

bool Finite(const FigureSegment& s) {
    return std::isfinite(s.Hc0) && std::isfinite(s.Hb0) && std::isfinite(s.Hc1) && std::isfinite(s.Hb1);
}

std::vector<Polyline> PiecesOf(const std::vector<FigureSegment>& segments) {
    std::vector<Polyline> out;
    for (const FigureSegment& s : segments)
        if (Finite(s)) out.push_back({{s.Hc0, s.Hb0}, {s.Hc1, s.Hb1}});
    return out;
}

// Pieces that share an end point (the contour maker gives both squares of
// an edge the same crossing) joined into polylines.
std::vector<Polyline> JoinedLines(const std::vector<FigureSegment>& segments) {
    using Key = std::pair<double, double>;
    std::map<Key, std::vector<std::size_t>> at;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const FigureSegment& s = segments[k];
        if (!Finite(s)) continue;
        at[{s.Hc0, s.Hb0}].push_back(k);
        at[{s.Hc1, s.Hb1}].push_back(k);
    }
    std::vector<bool> used(segments.size(), false);
    auto other = [&](std::size_t k, const Key& p) {
        const FigureSegment& s = segments[k];
        return Key{s.Hc0, s.Hb0} == p ? Key{s.Hc1, s.Hb1} : Key{s.Hc0, s.Hb0};
    };
    auto extend = [&](Polyline& line) {
        for (;;) {
            const Key end = line.back();
            std::size_t next = segments.size();
            for (std::size_t k : at[end])
                if (!used[k]) next = k;
            if (next == segments.size()) return;
            used[next] = true;
            line.push_back(other(next, end));
        }
    };
    std::vector<Polyline> out;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        if (used[k] || !Finite(segments[k])) continue;
        used[k] = true;
        Polyline line{{segments[k].Hc0, segments[k].Hb0}, {segments[k].Hc1, segments[k].Hb1}};
        extend(line);
        std::reverse(line.begin(), line.end());
        extend(line);
        out.push_back(line);
    }
    return out;
}

void DrawSegments(Canvas& c, const std::vector<FigureSegment>& segments, const PlotFrame& f, double grey,
                  double width, bool dashed) {
    if (segments.empty()) return;
    cairo_save(c.Cr);
    cairo_rectangle(c.Cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(c.Cr);
    cairo_set_source_rgb(c.Cr, grey, grey, grey);
    cairo_set_line_width(c.Cr, width);
    if (dashed) {
        const double dash[2] = {0.5 * c.FontPt, 0.3 * c.FontPt};
        cairo_set_dash(c.Cr, dash, 2, 0);
    }
    // Dashes run along a path: the pieces are joined into lines first, else
    // each piece, shorter than a dash, would start its own and draw solid.
    for (const std::vector<std::pair<double, double>>& line : dashed ? JoinedLines(segments) : PiecesOf(segments)) {
        cairo_move_to(c.Cr, f.X(line[0].first), f.Y(line[0].second));
        for (std::size_t k = 1; k < line.size(); ++k) cairo_line_to(c.Cr, f.X(line[k].first), f.Y(line[k].second));
    }
    cairo_stroke(c.Cr);
    cairo_restore(c.Cr);
}

void DrawContours(Canvas& c, const ForcFigure& fig, const PlotFrame& f) {
    const double thin = std::max(0.03 * c.FontPt, 0.25);
    if (fig.ThinContours) DrawSegments(c, fig.Contours, f, 0.35, thin, false);
    else DrawSegments(c, fig.Contours, f, 0.15, std::max(0.05 * c.FontPt, 0.35), false);
    DrawSegments(c, fig.Significance, f, 0.0, 2 * thin, true);
}

void DrawCaption(Canvas& c, const ForcLayout& L) {
    const double F = c.FontPt;
    const PlotFrame& f = L.Frame;
    // Under the x label: the label's band as AxisMargins reserves it.
    double y = f.Y1 + (TicLong + Gap) * F + CapHeight(c, F) + Gap * F + LineHeight(c, LabelSize * F) + Gap * F;
    // From the frame's left edge, moved left as far as the widest line needs.
    double widest = 0;
    for (const std::string& line : L.Caption) widest = std::max(widest, TextWidth(c, line, L.CaptionPt));
    const double x = std::max(Pad * F, std::min(f.X0, c.Width - Pad * F - widest));
    for (const std::string& line : L.Caption) {
        DrawText(c, line, x, y, 0, 0, L.CaptionPt);
        y += LineHeight(c, L.CaptionPt);
    }
}

void DrawColourBar(Canvas& c, const ForcFigure& fig, const ForcLayout& L) {
    const PlotFrame& f = L.Frame;
    const double F = c.FontPt;
    const double x0 = L.BarX0, x1 = L.BarX1;
    cairo_save(c.Cr);
    // Top +saturation, bottom -saturation: the map's stops as a gradient.
    cairo_pattern_t* g = cairo_pattern_create_linear(0, f.Y1, 0, f.Y0);
    for (const ColorStop& s : DensityColorStops(fig.Colours))
        cairo_pattern_add_color_stop_rgb(g, (s.At + 1) / 2, s.Color.R, s.Color.G, s.Color.B);
    cairo_rectangle(c.Cr, x0, f.Y0, x1 - x0, f.Y1 - f.Y0);
    cairo_set_source(c.Cr, g);
    cairo_fill(c.Cr);
    cairo_pattern_destroy(g);

    cairo_set_source_rgb(c.Cr, 0, 0, 0);
    cairo_set_line_width(c.Cr, std::max(0.06 * F, 0.5));
    cairo_rectangle(c.Cr, x0, f.Y0, x1 - x0, f.Y1 - f.Y0);
    cairo_stroke(c.Cr);

    const PreparedAxis& a = L.Bar;
    auto yOf = [&](double v) { return f.Y1 - (v - a.Min) / (a.Max - a.Min) * (f.Y1 - f.Y0); };
    std::vector<double> pos, ext;
    double widest = 0;
    const double capH = CapHeight(c, F);
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        pos.push_back(yOf(a.Tics[k]));
        ext.push_back(capH);
        widest = std::max(widest, TextWidth(c, a.Numbers.Text[k], F));
    }
    const std::vector<bool> numbered = NumberedTics(a.Tics, pos, ext, 0.8 * F);
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        const double len = (numbered[k] ? TicLong : TicShort) * F;
        cairo_move_to(c.Cr, x1, pos[k]);
        cairo_line_to(c.Cr, x1 + len, pos[k]);
        cairo_stroke(c.Cr);
        if (numbered[k]) DrawText(c, a.Numbers.Text[k], x1 + (TicLong + Gap) * F, pos[k], 0, 0.5, F);
    }
    const double size = LabelSize * F;
    const double labelX = x1 + (TicLong + Gap) * F + widest + Gap * F + CapHeight(c, size);
    DrawText(c, a.Label, labelX, (f.Y0 + f.Y1) / 2, 0.5, 1, size, true);
    if (!a.Note.empty()) DrawText(c, a.Note, x0, f.Y0 - Gap * F, 0, 1, F);
    cairo_restore(c.Cr);
}

}  // namespace

// Turns the plane with Hc = (H - HR) / 2 and Hb = (H + HR) / 2: H = 100 and HR = -300 give Hc =
// 200 and Hb = -100. The corners are taken in order around the rectangle, so the quadrilateral
// does not cross itself.
std::vector<FigureCell> FigureCellsOf(const std::vector<DensityCell>& cells) {
    std::vector<FigureCell> out;
    out.reserve(cells.size());
    for (const DensityCell& d : cells) {
        FigureCell f;
        const float H[4] = {d.H1, d.H2, d.H2, d.H1};
        const float HR[4] = {d.HRf, d.HRf, d.HRg, d.HRg};
        for (int k = 0; k < 4; ++k) {
            f.Hc[k] = (H[k] - HR[k]) / 2;
            f.Hb[k] = (H[k] + HR[k]) / 2;
        }
        f.Value = d.Dens;
        out.push_back(f);
    }
    return out;
}

ForcPlacement PlaceForcFigure(const ForcFigure& fig, const FigureSize& size) {
    ForcPlacement p;
    MeasuringPage page(size, FigureFormat::Png);
    if (!page.Error().empty()) {
        p.Error = page.Error();
        return p;
    }
    const ForcLayout L = Layout(page.Canvas(), fig);
    p.Error = L.Error;
    const double k = page.Canvas().PxPerPt;
    p.X0 = L.Frame.X0 * k;
    p.Y0 = L.Frame.Y0 * k;
    p.X1 = L.Frame.X1 * k;
    p.Y1 = L.Frame.Y1 * k;
    p.HcMin = L.Frame.XAxis.Min;
    p.HcMax = L.Frame.XAxis.Max;
    p.HbMin = L.Frame.YAxis.Min;
    p.HbMax = L.Frame.YAxis.Max;
    p.Saturation = L.Saturation;
    p.HcTics = L.Frame.XAxis.Tics;
    return p;
}

std::string DrawForcFigure(Canvas& c, const ForcFigure& fig) {
    const ForcLayout L = Layout(c, fig);
    if (!L.Error.empty()) return L.Error;
    PaintBackground(c);
    DrawDensity(c, fig, L);
    DrawContours(c, fig, L.Frame);
    DrawAxes(c, L.Frame, fig.Title, L.NoteBand);
    DrawColourBar(c, fig, L);
    DrawCaption(c, L);
    return "";
}
