// Drawing the measured curves.
#include "figures/curves_figure.h"

#include <algorithm>
#include <cmath>

#include "engine/work_threads.h"
#include "figures/line_colours.h"

namespace {

// Fitted spans leave this fraction of the span free on each side, so that
// no curve runs along the frame.
constexpr double Margin = 0.03;

void Span(const std::vector<float>& v, double& lo, double& hi) {
    lo = INFINITY;
    hi = -INFINITY;
    for (float x : v) {
        if (!std::isfinite(x)) continue;
        lo = std::min(lo, double(x));
        hi = std::max(hi, double(x));
    }
    if (lo < hi) {
        const double m = (hi - lo) * Margin;
        lo -= m;
        hi += m;
    }
}

struct XY {
    double x, y;
};

// Douglas-Peucker: the points of line (page coordinates) that must stay so
// that no dropped point lies farther than tol from the line drawn. A FORC
// of a million-point file keeps a few dozen of its points; the picture is
// the same, and a PDF or SVG of all curves stays small.
std::vector<bool> KeptPoints(const std::vector<XY>& line, double tol) {
    const std::size_t n = line.size();
    std::vector<bool> keep(n, false);
    if (n == 0) return keep;
    keep[0] = keep[n - 1] = true;
    std::vector<std::pair<std::size_t, std::size_t>> todo;
    if (n > 2) todo.push_back({0, n - 1});
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        const double dx = line[b].x - line[a].x, dy = line[b].y - line[a].y;
        const double len = std::sqrt(dx * dx + dy * dy);
        double worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double ex = line[i].x - line[a].x, ey = line[i].y - line[a].y;
            // Distance from the chord, or from its start when the chord is a point.
            const double d = len > 0 ? std::fabs(ex * dy - ey * dx) / len : std::sqrt(ex * ex + ey * ey);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        if (worst > tol) {
            keep[at] = true;
            if (at - a > 1) todo.push_back({a, at});
            if (b - at > 1) todo.push_back({at, b});
        }
    }
    return keep;
}

// The points each piece of a curve keeps, in page coordinates: a curve is
// cut into pieces where a point is not a finite number (a gap in the line
// rather than a jump to nowhere); a piece of fewer than two points is none.
std::vector<std::vector<XY>> PiecesOf(const CurvesFigure& fig, const PlotFrame& f, std::size_t a, std::size_t b,
                                      double tol) {
    std::vector<std::vector<XY>> pieces;
    std::vector<XY> line;
    auto close = [&] {
        if (line.size() >= 2) {
            const std::vector<bool> keep = KeptPoints(line, tol);
            std::vector<XY>& kept = pieces.emplace_back();
            for (std::size_t i = 0; i < line.size(); ++i)
                if (keep[i]) kept.push_back(line[i]);
        }
        line.clear();
    };
    for (std::size_t i = a; i < b; ++i) {
        if (!std::isfinite(fig.Field[i]) || !std::isfinite(fig.Moment[i])) {
            close();
            continue;
        }
        line.push_back({f.X(fig.Field[i]), f.Y(fig.Moment[i])});
    }
    close();
    return pieces;
}

// Points of the curves a thread thins at least: fewer are not worth its wake-up.
constexpr std::size_t PointsPerRun = 1 << 14;

void DrawCurves(Canvas& c, const CurvesFigure& fig, const PlotFrame& f) {
    const std::size_t n = std::min(fig.Field.size(), fig.Moment.size());
    const std::size_t curves = fig.Starts.empty() ? 0 : fig.Starts.size() - 1;
    // A quarter of a device pixel: no visible change.
    const double tol = 0.25 / c.PxPerPt;
    // The curves thinned on every core, in runs of curves; drawn below in
    // their order, as one thread would.
    std::vector<std::vector<std::vector<XY>>> pieces(curves);
    const unsigned runs = static_cast<unsigned>(std::min<std::size_t>(PartsFor(n, PointsPerRun), std::max<std::size_t>(curves, 1)));
    RunParts(runs, [&](unsigned r) {
        for (std::size_t k = curves * r / runs; k < curves * (r + 1) / runs; ++k) {
            const std::size_t a = std::min<std::size_t>(fig.Starts[k], n), b = std::min<std::size_t>(fig.Starts[k + 1], n);
            pieces[k] = PiecesOf(fig, f, a, b, tol);
        }
    });
    cairo_save(c.Cr);
    cairo_rectangle(c.Cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_clip(c.Cr);
    UseColour(c.Cr, LineBlue);
    cairo_set_line_width(c.Cr, std::max(0.05 * c.FontPt, 0.35));
    cairo_set_line_join(c.Cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_antialias(c.Cr, CAIRO_ANTIALIAS_FAST);
    for (const std::vector<std::vector<XY>>& curve : pieces)
        for (const std::vector<XY>& kept : curve) {
            cairo_move_to(c.Cr, kept[0].x, kept[0].y);
            for (std::size_t i = 1; i < kept.size(); ++i) cairo_line_to(c.Cr, kept[i].x, kept[i].y);
            // One stroke per piece: a single path of all curves, crossing
            // itself everywhere, makes cairo's stroker many times slower.
            cairo_stroke(c.Cr);
        }
    cairo_restore(c.Cr);
}

}  // namespace

std::string DrawCurvesFigure(Canvas& c, const CurvesFigure& fig) {
    PlotFrame f;
    double lo, hi;
    Span(fig.Field, lo, hi);
    f.XAxis = PrepareFittedAxis(fig.H, lo, hi);
    Span(fig.Moment, lo, hi);
    f.YAxis = PrepareFittedAxis(fig.M, lo, hi);

    const std::string room = PlaceFullFrame(c, f, !fig.Title.empty());
    if (!room.empty()) return room;
    PaintBackground(c);
    DrawCurves(c, fig, f);
    DrawAxes(c, f, fig.Title);
    return "";
}
