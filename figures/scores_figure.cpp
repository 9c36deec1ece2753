// Drawing the smoothing factor's scores.
#include "figures/scores_figure.h"

#include <algorithm>
#include <cmath>

#include "figures/line_colours.h"

namespace {

// One colour per line, the chosen factor's mark apart from them all.
constexpr Rgb LineColours[] = {LineBlue, LineOlive, LineLilac};
constexpr Rgb ChosenColour = MarkRed;

// The guard before every log10 here: zero, negative, infinite and NaN values all fail it.
bool Positive(double v) { return std::isfinite(v) && v > 0; }

// Where an excess stands on the log axis: its log, or the foot of the axis
// for the lowest score and any excess not above it.
double LogY(const PlotFrame& f, double v) { return Positive(v) ? f.Y(std::log10(v)) : f.Y1; }

// Two passes over the same points: first the connected curve, then bars, marks and rings on top of
// it. The shortest of the three lists sets the count, so a factor without an excess or an error
// entry is not drawn.
void DrawLine(Canvas& c, const ScoresFigure& fig, const ScoresLine& line, const Rgb& colour,
              const PlotFrame& f) {
    cairo_t* cr = c.Cr;
    const double lw = std::max(0.08 * c.FontPt, 0.5), r = 0.25 * c.FontPt;
    const size_t n = std::min({fig.Factor.size(), line.Excess.size(), line.Error.size()});
    UseColour(cr, colour);
    cairo_set_line_width(cr, lw);
    bool open = false;
    for (size_t i = 0; i < n; ++i) {
        // An unknown excess breaks the curve, and the next known one starts a new piece. A zero
        // excess is known and keeps the curve joined, down at the foot of the axis.
        if (!std::isfinite(line.Excess[i])) {
            open = false;
            continue;
        }
        const double x = f.X(fig.Factor[i]), y = LogY(f, line.Excess[i]);
        open ? cairo_line_to(cr, x, y) : cairo_move_to(cr, x, y);
        open = true;
    }
    cairo_stroke(cr);
    for (size_t i = 0; i < n; ++i) {
        const double v = line.Excess[i], e = line.Error[i];
        if (!std::isfinite(v)) continue;
        const double x = f.X(fig.Factor[i]), y = LogY(f, v);
        // A bar that reaches zero or below ends at the foot of the axis, as it has no logarithm
        // there. An excess of 0.02 with an error of 0.05 runs from the foot up to log10(0.07),
        // about -1.15.
        if (Positive(e)) {
            cairo_move_to(cr, x, LogY(f, v - e));
            cairo_line_to(cr, x, LogY(f, v + e));
            cairo_stroke(cr);
        }
        if (Positive(v)) {
            cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        } else {
            // The lowest score: a triangle standing on the foot of the axis.
            cairo_move_to(cr, x - 1.2 * r, y);
            cairo_line_to(cr, x + 1.2 * r, y);
            cairo_line_to(cr, x, y - 2 * r);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
        // The triangle stands 2r high on the axis, so its ring is centred r above the foot, at
        // half its height. A dot is ringed about its own centre.
        if (static_cast<int>(fig.Factor[i]) == line.Plateau) {
            cairo_arc(cr, x, Positive(v) ? y : y - r, 2.2 * r, 0, 2 * M_PI);
            cairo_stroke(cr);
        }
    }
}

// The chosen factor's dashed line goes first, so that curves and marks lie over it. The names come
// after the restore, free of the clip, and y carries on from the loop so that the chosen factor's
// text lands below the last name.
void DrawScores(Canvas& c, const ScoresFigure& fig, const PlotFrame& f) {
    cairo_t* cr = c.Cr;
    cairo_save(cr);
    cairo_rectangle(cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(cr);
    const double lw = std::max(0.08 * c.FontPt, 0.5);
    if (fig.Chosen > 0) {
        const double dash[2] = {3 * lw, 3 * lw};
        UseColour(cr, ChosenColour);
        cairo_set_line_width(cr, lw);
        cairo_set_dash(cr, dash, 2, 0);
        cairo_move_to(cr, f.X(fig.Chosen), f.Y0);
        cairo_line_to(cr, f.X(fig.Chosen), f.Y1);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
    }
    // Curves and names take their colour by the same index modulo this count, which keeps them
    // matched; a fourth line is blue again.
    const size_t colours = sizeof LineColours / sizeof LineColours[0];
    for (size_t k = 0; k < fig.Lines.size(); ++k)
        DrawLine(c, fig, fig.Lines[k], LineColours[k % colours], f);
    cairo_restore(cr);
    // The names of the lines, top right inside the frame, in their colours.
    const double size = c.FontPt, step = LineHeight(c, size);
    double y = f.Y0 + Pad * size;
    for (size_t k = 0; k < fig.Lines.size(); ++k, y += step) {
        UseColour(cr, LineColours[k % colours]);
        DrawText(c, fig.Lines[k].Name, f.X1 - Pad * size, y, 1, 0, size);
    }
    if (fig.Chosen > 0) {
        UseColour(cr, ChosenColour);
        DrawText(c, "chosen: SF " + std::to_string(fig.Chosen), f.X1 - Pad * size, y, 1, 0, size);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
}

}  // namespace

// Works in log10 throughout. An excess of 0.02 with an error of 0.005 reaches from 0.015 to 0.025,
// that is -1.82 to -1.60, and gives lo = -2 - 1 = -3 and hi = -1.
void ScoresLogSpan(const ScoresFigure& fig, double& lo, double& hi) {
    lo = INFINITY;
    hi = -INFINITY;
    for (const ScoresLine& line : fig.Lines)
        for (size_t i = 0; i < line.Excess.size() && i < line.Error.size(); ++i) {
            // An unknown error counts as zero, so the excess still widens the span by itself.
            const double v = line.Excess[i], e = std::isfinite(line.Error[i]) ? line.Error[i] : 0;
            if (Positive(v)) lo = std::min(lo, std::log10(v)), hi = std::max(hi, std::log10(v));
            // A bar's lower end at or below zero is left out, since it is drawn to the foot
            // wherever that lies.
            if (Positive(v - e)) lo = std::min(lo, std::log10(v - e));
            if (Positive(v + e)) hi = std::max(hi, std::log10(v + e));
        }
    if (!(lo <= hi)) {
        lo = -3;
        hi = 0;
        return;
    }
    // A decade below the smallest, so that the lowest score's foot stands apart.
    lo = std::floor(lo) - 1;
    hi = std::max(std::ceil(hi), lo + 1);
}

std::string DrawScoresFigure(Canvas& c, const ScoresFigure& fig) {
    PlotFrame f;
    double xlo = INFINITY, xhi = -INFINITY;
    for (double x : fig.Factor) xlo = std::min(xlo, x), xhi = std::max(xhi, x);
    // The chosen factor need not be among the scored ones; the axis is widened to keep its line in
    // view.
    if (fig.Chosen > 0) xlo = std::min<double>(xlo, fig.Chosen), xhi = std::max<double>(xhi, fig.Chosen);
    // Half a factor free on each side: 2 to 8 becomes 1.5 to 8.5, and a lone factor still gets a
    // span of 1.
    xlo -= 0.5;
    xhi += 0.5;
    double ylo = 0, yhi = 0;
    ScoresLogSpan(fig, ylo, yhi);
    f.XAxis = PrepareFittedAxis(fig.SF, xlo, xhi);
    f.YAxis = PrepareFittedAxis(fig.Score, ylo, yhi);
    const std::string room = PlaceFullFrame(c, f, !fig.Title.empty());
    if (!room.empty()) return room;
    PaintBackground(c);
    DrawScores(c, fig, f);
    DrawAxes(c, f, fig.Title);
    return "";
}
