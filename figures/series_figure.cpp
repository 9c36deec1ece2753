// Drawing the parameters of a series of files, one panel each.
#include "figures/series_figure.h"

#include <algorithm>
#include <cmath>

#include "figures/line_colours.h"

namespace {

// Colours of the lines of one panel (the proportions of several end-members).
constexpr Rgb LineColours[] = {LineBlue, MarkRed, LineGreen, LinePurple, LineOrange, LineGrey};
constexpr std::size_t NColours = sizeof LineColours / sizeof LineColours[0];

// Used for both curve and legend, so that a name matches its line; from the seventh line on the
// colours repeat.
void Colour(Canvas& c, std::size_t k) { UseColour(c.Cr, LineColours[k % NColours]); }

// Limits given for the panel replace the data's range completely; equal Min and Max mean that none
// were given. With neither limits nor a finite value, lo stays INFINITY and hi -INFINITY.
void Span(const SeriesPanel& p, double& lo, double& hi) {
    lo = INFINITY, hi = -INFINITY;
    for (const SeriesLine& l : p.Lines)
        for (double y : l.Y)
            if (std::isfinite(y)) lo = std::min(lo, y), hi = std::max(hi, y);
    if (p.Y.Min != p.Y.Max) lo = p.Y.Min, hi = p.Y.Max;
}

// A line's points and the pieces between neighbours that are both known.
void DrawLine(Canvas& c, const PlotFrame& f, const std::vector<double>& x, const SeriesLine& l) {
    cairo_t* cr = c.Cr;
    const std::size_t n = std::min(x.size(), l.Y.size());
    cairo_set_line_width(cr, std::max(0.1 * c.FontPt, 0.7));
    bool open = false;
    for (std::size_t k = 0; k < n; ++k) {
        // A gap on either axis breaks the line. A known point between two unknown ones has no line
        // to it but still gets its dot in the second pass.
        if (!std::isfinite(x[k]) || !std::isfinite(l.Y[k])) {
            open = false;
            continue;
        }
        open ? cairo_line_to(cr, f.X(x[k]), f.Y(l.Y[k])) : cairo_move_to(cr, f.X(x[k]), f.Y(l.Y[k]));
        open = true;
    }
    cairo_stroke(cr);
    const double r = 0.25 * c.FontPt;
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(x[k]) || !std::isfinite(l.Y[k])) continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, f.X(x[k]), f.Y(l.Y[k]), r, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

// The names of a panel's lines, in their colours, at the frame's top left.
void DrawLegend(Canvas& c, const PlotFrame& f, const SeriesPanel& p) {
    // A lone line gets no legend.
    if (p.Lines.size() < 2) return;
    const double size = 0.8 * c.FontPt;
    double y = f.Y0 + 0.5 * c.FontPt;
    for (std::size_t k = 0; k < p.Lines.size(); ++k) {
        Colour(c, k);
        DrawText(c, p.Lines[k].Name, f.X0 + 0.5 * c.FontPt, y, 0, 0, size);
        y += LineHeight(c, size);
    }
    cairo_set_source_rgb(c.Cr, 0, 0, 0);
}

// Draws one panel into the cell of w x h points at x0, y0. The axes are prepared first because the
// margins are measured from them, and the margins then shrink the cell to the plot frame. Returns
// "" or the reason the cell is too small.
std::string DrawPanel(Canvas& c, const SeriesFigure& fig, const SeriesPanel& p, double x0, double y0, double w,
                      double h) {
    PlotFrame f;
    double xlo = fig.Axis.Min, xhi = fig.Axis.Max, ylo, yhi;
    // Equal limits ask for the range of the data. An empty X must not get here, as min_element
    // would return end(), which cannot be dereferenced.
    if (xlo == xhi && !fig.X.empty()) {
        xlo = *std::min_element(fig.X.begin(), fig.X.end());
        xhi = *std::max_element(fig.X.begin(), fig.X.end());
    }
    Span(p, ylo, yhi);
    f.XAxis = PrepareAxis(fig.Axis, xlo, xhi);
    f.YAxis = PrepareAxis(p.Y, ylo, yhi);
    const Margins m = AxisMargins(c, f, false);
    f.X0 = x0 + m.Left;
    f.Y0 = y0 + m.Top;
    f.X1 = x0 + w - m.Right;
    f.Y1 = y0 + h - m.Bottom;
    SnapToPixels(c, f);
    // Tested after the snapping, on the frame as it will be drawn. The negated form also refuses a
    // frame with NaN edges.
    if (!(f.X1 - f.X0 > 2 * c.FontPt) || !(f.Y1 - f.Y0 > 2 * c.FontPt)) return "no room for the panels beside their labels";
    cairo_save(c.Cr);
    cairo_rectangle(c.Cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(c.Cr);
    for (std::size_t k = 0; k < p.Lines.size(); ++k) {
        Colour(c, k);
        DrawLine(c, f, fig.X, p.Lines[k]);
    }
    // The legend and the axes are drawn without the clip, as the axes' numbers lie outside the
    // frame.
    cairo_restore(c.Cr);
    DrawLegend(c, f, p);
    DrawAxes(c, f, "");
    return "";
}

}  // namespace

// Lays the panels out row by row, in two columns as soon as there is more than one. Five panels
// make (5 + 1) / 2 = 3 rows, and the fifth (k = 4) goes to column 0 of row 2, with the cell beside
// it empty. When a panel has no room the drawing stops there, with the background and the earlier
// panels already on the page.
std::string DrawSeriesFigure(Canvas& c, const SeriesFigure& fig) {
    if (fig.Panels.empty()) return "no parameter to draw";
    const double F = c.FontPt;
    const std::size_t cols = fig.Panels.size() > 1 ? 2 : 1, rows = (fig.Panels.size() + cols - 1) / cols;
    // The strip kept for the title comes off the height before it is shared among the rows.
    const double top = fig.Title.empty() ? 0.0 : Pad * F + LineHeight(c, TitleSize * F);
    const double w = c.Width / cols, h = (c.Height - top) / rows;
    PaintBackground(c);
    for (std::size_t k = 0; k < fig.Panels.size(); ++k) {
        const std::string room = DrawPanel(c, fig, fig.Panels[k], (k % cols) * w, top + (k / cols) * h, w, h);
        if (!room.empty()) return room;
    }
    if (!fig.Title.empty()) {
        cairo_set_source_rgb(c.Cr, 0, 0, 0);
        // A title wider than the page less its padding is shrunk in proportion: 500 points wide in
        // a room of 400 gets 0.8 of its size. On a page narrower than the padding, room is not
        // positive and the size stays as it is, since scaling would make it zero or negative.
        const double size = TitleSize * F, room = c.Width - 2 * Pad * F, wide = TextWidth(c, fig.Title, size, true);
        DrawText(c, fig.Title, c.Width / 2, Pad * F + CapHeight(c, size), 0.5, 1,
                 wide > room && room > 0 ? size * room / wide : size, false, true);
    }
    return "";
}
