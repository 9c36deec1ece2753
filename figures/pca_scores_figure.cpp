// Drawing the scores of a set and its mixing simplex.
#include "figures/pca_scores_figure.h"

#include <algorithm>
#include <cmath>

#include "figures/line_colours.h"

namespace {

// Draws scores as blue dots and the simplex as a dashed red outline with square corners, both
// labelled, inside one pair of axes. Span finds the data's range for each axis, the fitted axes
// and the placed frame go into one PlotFrame, and the three drawing helpers map their values
// through it. The frame therefore has to be complete before any of them runs. Later layers cover
// earlier ones: outline, dots, labels, then the axes.
constexpr double Margin = 0.08;  // of the span, free on each side: room for the labels

// The range over both lists together, so that points and vertices all fit. Values of 0 to 10 give
// -0.8 to 10.8. A single distinct value comes back as lo == hi without a margin, and no finite
// value at all as lo = INFINITY, hi = -INFINITY; the axis preparation receives these as they are.
void Span(const std::vector<double>& a, const std::vector<double>& b, double& lo, double& hi) {
    lo = INFINITY, hi = -INFINITY;
    for (const auto* v : {&a, &b})
        for (double x : *v)
            if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    if (!(lo < hi)) return;
    const double m = (hi - lo) * Margin;
    lo -= m;
    hi += m;
}

void DrawSimplex(Canvas& c, const PcaScoresFigure& fig, const PlotFrame& f) {
    const std::size_t n = std::min(fig.Vx.size(), fig.Vy.size());
    if (n == 0) return;
    cairo_t* cr = c.Cr;
    const double lw = std::max(0.08 * c.FontPt, 0.5);
    const double dash[2] = {4 * lw, 3 * lw};
    UseColour(cr, MarkRed);
    cairo_set_line_width(cr, lw);
    cairo_set_dash(cr, dash, 2, 0);
    for (std::size_t k = 0; k < n; ++k)
        k ? cairo_line_to(cr, f.X(fig.Vx[k]), f.Y(fig.Vy[k])) : cairo_move_to(cr, f.X(fig.Vx[k]), f.Y(fig.Vy[k]));
    // Two vertices stay one segment: closing the path would run back over it and put dashes into
    // its gaps.
    if (n > 2) cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    const double s = 0.35 * c.FontPt;
    for (std::size_t k = 0; k < n; ++k) {
        const double x = f.X(fig.Vx[k]), y = f.Y(fig.Vy[k]);
        cairo_rectangle(cr, x - s, y - s, 2 * s, 2 * s);
        cairo_fill(cr);
    }
}

void DrawPoints(Canvas& c, const PcaScoresFigure& fig, const PlotFrame& f) {
    cairo_t* cr = c.Cr;
    const std::size_t n = std::min(fig.Px.size(), fig.Py.size());
    const double r = 0.25 * c.FontPt;
    UseColour(cr, LineBlue);
    for (std::size_t k = 0; k < n; ++k) {
        if (!std::isfinite(fig.Px[k]) || !std::isfinite(fig.Py[k])) continue;
        // Without a new sub-path cairo would join each circle to the one before with a straight
        // line. All circles then go into the single fill below.
        cairo_new_sub_path(cr);
        cairo_arc(cr, f.X(fig.Px[k]), f.Y(fig.Py[k]), r, 0, 2 * M_PI);
    }
    cairo_fill(cr);
}

// A point whose label is also a vertex label is skipped in the first loop, so the name appears
// once, in red at the vertex. Names are matched by exact text, not by position. Point labels are
// anchored above and right of their dot, vertex labels below and right of their square, which
// keeps the two apart where a point lies on a vertex.
void DrawLabels(Canvas& c, const PcaScoresFigure& fig, const PlotFrame& f) {
    const double size = 0.8 * c.FontPt;
    const std::size_t n = std::min({fig.Px.size(), fig.Py.size(), fig.Labels.size()});
    cairo_set_source_rgb(c.Cr, 0, 0, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (std::isfinite(fig.Px[k]) && std::isfinite(fig.Py[k]) &&
            std::find(fig.VertexLabels.begin(), fig.VertexLabels.end(), fig.Labels[k]) == fig.VertexLabels.end())
            DrawText(c, fig.Labels[k], f.X(fig.Px[k]) + 0.4 * c.FontPt, f.Y(fig.Py[k]) - 0.3 * c.FontPt, 0, 1, size);
    const std::size_t v = std::min({fig.Vx.size(), fig.Vy.size(), fig.VertexLabels.size()});
    UseColour(c.Cr, MarkRed);
    for (std::size_t k = 0; k < v; ++k)
        DrawText(c, fig.VertexLabels[k], f.X(fig.Vx[k]) + 0.5 * c.FontPt, f.Y(fig.Vy[k]) + 0.5 * c.FontPt, 0, 0, size,
                 false, true);
    cairo_set_source_rgb(c.Cr, 0, 0, 0);
}

}  // namespace

std::string DrawPcaScoresFigure(Canvas& c, const PcaScoresFigure& fig) {
    PlotFrame f;
    double xlo, xhi, ylo, yhi;
    Span(fig.Px, fig.Vx, xlo, xhi);
    Span(fig.Py, fig.Vy, ylo, yhi);
    f.XAxis = PrepareFittedAxis(fig.X, xlo, xhi);
    f.YAxis = PrepareFittedAxis(fig.Y, ylo, yhi);
    const std::string room = PlaceFullFrame(c, f, !fig.Title.empty());
    if (!room.empty()) return room;
    PaintBackground(c);
    cairo_save(c.Cr);
    cairo_rectangle(c.Cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(c.Cr);
    DrawSimplex(c, fig, f);
    DrawPoints(c, fig, f);
    DrawLabels(c, fig, f);
    // Lifts the clip before the axes are drawn, since their numbers and titles lie outside the
    // frame.
    cairo_restore(c.Cr);
    DrawAxes(c, f, fig.Title);
    return "";
}
