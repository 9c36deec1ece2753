// Drawing the smoothing factor's scores.
#include "figures/scores_figure.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Margin = 0.05;  // of the span, free on each side of fitted spans

void Fitted(double& lo, double& hi) {
    if (!(lo < hi)) return;
    const double m = (hi - lo) * Margin;
    lo -= m;
    hi += m;
}

void DrawScores(Canvas& c, const ScoresFigure& fig, const PlotFrame& f) {
    cairo_t* cr = c.Cr;
    cairo_save(cr);
    cairo_rectangle(cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(cr);
    const double lw = std::max(0.08 * c.FontPt, 0.5), r = 0.25 * c.FontPt;
    const size_t n = std::min({fig.Factor.size(), fig.Value.size(), fig.Error.size()});
    // The chosen factor: a dashed line across the plot.
    if (fig.Chosen > 0) {
        const double dash[2] = {3 * lw, 3 * lw};
        cairo_set_source_rgb(cr, 0.75, 0.15, 0.10);
        cairo_set_line_width(cr, lw);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, f.X(fig.Chosen), f.Y0);
        cairo_line_to(cr, f.X(fig.Chosen), f.Y1);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    cairo_set_source_rgb(cr, 0.10, 0.25, 0.55);
    cairo_set_line_width(cr, lw);
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(fig.Value[i])) {
            open = false;
            continue;
        }
        const double x = f.X(fig.Factor[i]), y = f.Y(fig.Value[i]);
        open ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        open = true;
    }
    cairo_stroke(cr);
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(fig.Value[i])) continue;
        const double x = f.X(fig.Factor[i]), y = f.Y(fig.Value[i]);
        if (std::isfinite(fig.Error[i]) && fig.Error[i] > 0) {
            cairo_move_to(cr, x, f.Y(fig.Value[i] - fig.Error[i]));
            cairo_line_to(cr, x, f.Y(fig.Value[i] + fig.Error[i]));
            cairo_stroke(cr);
        }
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        if (static_cast<int>(fig.Factor[i]) == fig.Chosen) {
            cairo_set_source_rgb(cr, 0.75, 0.15, 0.10);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.10, 0.25, 0.55);
        } else {
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace

std::string DrawScoresFigure(Canvas& c, const ScoresFigure& fig) {
    PlotFrame f;
    double xlo = INFINITY, xhi = -INFINITY, ylo = INFINITY, yhi = -INFINITY;
    const size_t n = std::min({fig.Factor.size(), fig.Value.size(), fig.Error.size()});
    for (size_t i = 0; i < n; ++i) {
        xlo = std::min(xlo, fig.Factor[i]);
        xhi = std::max(xhi, fig.Factor[i]);
        if (!std::isfinite(fig.Value[i])) continue;
        const double e = std::isfinite(fig.Error[i]) ? fig.Error[i] : 0;
        ylo = std::min(ylo, fig.Value[i] - e);
        yhi = std::max(yhi, fig.Value[i] + e);
    }
    if (fig.Chosen > 0) xlo = std::min<double>(xlo, fig.Chosen), xhi = std::max<double>(xhi, fig.Chosen);
    xlo -= 0.5;
    xhi += 0.5;
    Fitted(ylo, yhi);
    if (fig.SF.Min != fig.SF.Max) xlo = fig.SF.Min, xhi = fig.SF.Max;
    if (fig.Score.Min != fig.Score.Max) ylo = fig.Score.Min, yhi = fig.Score.Max;
    f.XAxis = PrepareAxis(fig.SF, xlo, xhi);
    f.YAxis = PrepareAxis(fig.Score, ylo, yhi);
    const std::string room = PlaceFullFrame(c, f, !fig.Title.empty());
    if (!room.empty()) return room;
    PaintBackground(c);
    DrawScores(c, fig, f);
    DrawAxes(c, f, fig.Title);
    return "";
}
