// Page, text and numbered axes shared by the figures.
#include "figures/canvas.h"

#include <algorithm>
#include <cmath>

#include "figures/fonts.h"

namespace {

const char* const FontFamily = "DejaVu Sans";

// The title's descenders clear the top number of the y axis, which stands
// half its height above the frame.
double TitleLift(Canvas& c) { return CapHeight(c, c.FontPt) / 2; }

// Pieces of DrawAxes. Each numbered axis: tics, the numbers, the label.
void XTicsAndNumbers(Canvas& c, const PlotFrame& f) {
    const PreparedAxis& a = f.XAxis;
    const double F = c.FontPt;
    std::vector<double> pos, ext;
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        pos.push_back(f.X(a.Tics[k]));
        ext.push_back(TextWidth(c, a.Numbers.Text[k], F));
    }
    // Positions and widths are gathered for every tic first, because whether one number fits
    // depends on its neighbours.
    const std::vector<bool> numbered = NumberedTics(a.Tics, pos, ext, 0.8 * F);
    const double capH = CapHeight(c, F);
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        const double len = (numbered[k] ? TicLong : TicShort) * F;
        cairo_move_to(c.Cr, pos[k], f.Y1);
        cairo_line_to(c.Cr, pos[k], f.Y1 + len);
        cairo_stroke(c.Cr);
        if (numbered[k]) DrawText(c, a.Numbers.Text[k], pos[k], f.Y1 + (TicLong + Gap) * F, 0.5, 0, F);
    }
    // These offsets add up to the Bottom margin of AxisMargins, less the label's descenders and
    // the page padding: a distance changed here must change there too.
    const double labelY = f.Y1 + (TicLong + Gap) * F + capH + Gap * F;
    const double labelBase = labelY + CapHeight(c, LabelSize * F);
    DrawText(c, a.Label, (f.X0 + f.X1) / 2, labelBase, 0.5, 1, LabelSize * F);
    if (!a.Note.empty()) DrawText(c, a.Note, f.X1, labelBase, 1, 1, F);
}

void YTicsAndNumbers(Canvas& c, const PlotFrame& f) {
    const PreparedAxis& a = f.YAxis;
    const double F = c.FontPt;
    const double capH = CapHeight(c, F);
    std::vector<double> pos, ext;
    double widest = 0;
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        pos.push_back(f.Y(a.Tics[k]));
        ext.push_back(capH);
        // The widest of all numbers, including those left out below, as AxisMargins measures it;
        // the label then stands in the room reserved for it.
        widest = std::max(widest, TextWidth(c, a.Numbers.Text[k], F));
    }
    const std::vector<bool> numbered = NumberedTics(a.Tics, pos, ext, 0.8 * F);
    for (std::size_t k = 0; k < a.Tics.size(); ++k) {
        const double len = (numbered[k] ? TicLong : TicShort) * F;
        cairo_move_to(c.Cr, f.X0, pos[k]);
        cairo_line_to(c.Cr, f.X0 - len, pos[k]);
        cairo_stroke(c.Cr);
        if (numbered[k]) DrawText(c, a.Numbers.Text[k], f.X0 - (TicLong + Gap) * F, pos[k], 1, 0.5, F);
    }
    // The label's baseline stands right of its descenders' room.
    const double size = LabelSize * F;
    // With X0 at the Left margin of AxisMargins, the top of the label's digits comes out at about
    // Pad * F from the page's edge.
    const double x = f.X0 - (TicLong + Gap) * F - widest - Gap * F - (LineHeight(c, size) - CapHeight(c, size));
    DrawText(c, a.Label, x, (f.Y0 + f.Y1) / 2, 0.5, 1, size, true);
    if (!a.Note.empty()) DrawText(c, a.Note, f.X0, f.Y0 - Gap * F, 0, 1, F);
}

}  // namespace

double TicFontPt(double pageWidthPt, double pageHeightPt) {
    // The width counts only as far as a 4:3 page of this height would reach: 400 x 300 and 800 x
    // 300 pt both give 400 / 50 = 8 pt.
    const double side = std::min(pageWidthPt, pageHeightPt * 4.0 / 3.0);
    return std::clamp(side / 50.0, 7.0, 10.0);
}

void UseFont(Canvas& c, double sizePt, bool bold) {
    if (cairo_font_face_t* face = FigureFontFace(bold))
        cairo_set_font_face(c.Cr, face);
    else
        cairo_select_font_face(c.Cr, FontFamily, CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c.Cr, sizePt);
}

double TextWidth(Canvas& c, const std::string& s, double sizePt, bool bold) {
    UseFont(c, sizePt, bold);
    cairo_text_extents_t e;
    cairo_text_extents(c.Cr, s.c_str(), &e);
    // The advance rather than the ink width, so that spaces at the ends count too.
    return e.x_advance;
}

double CapHeight(Canvas& c, double sizePt) {
    UseFont(c, sizePt);
    cairo_text_extents_t e;
    cairo_text_extents(c.Cr, "0", &e);
    // Cairo's y runs downwards, so the top of the ink has a negative bearing from the baseline.
    return -e.y_bearing;
}

double LineHeight(Canvas& c, double sizePt) {
    UseFont(c, sizePt);
    cairo_font_extents_t e;
    cairo_font_extents(c.Cr, &e);
    return e.ascent + e.descent;
}

void DrawText(Canvas& c, const std::string& s, double x, double y, double ax, double ay, double sizePt,
              bool vertical, bool bold) {
    if (s.empty()) return;
    const double w = TextWidth(c, s, sizePt, bold);
    // For digits 7 pt high, ay = 0 puts the baseline 7 pt further on, 0.5 puts it 3.5 pt on and 1
    // leaves it at the point. Vertical text takes this shift along x, since its glyphs stand with
    // their tops to the left.
    const double down = CapHeight(c, sizePt) * (1 - ay);  // from (x, y) to the baseline
    // The anchor point on the baseline, in page coordinates.
    const double bx = vertical ? x + down : x;
    const double by = vertical ? y : y + down;
    // A collected text keeps its anchor fraction instead of being shifted by the measured width w,
    // so its final width may differ from cairo's.
    if (c.Collect) {
        c.Collect->push_back(PlacedText{s, bx, by, sizePt, ax, vertical, bold});
        return;
    }
    // CapHeight has selected the regular face since TextWidth set the requested one, so bold text
    // needs its font set again.
    UseFont(c, sizePt, bold);
    cairo_save(c.Cr);
    cairo_translate(c.Cr, bx, by);
    if (vertical) cairo_rotate(c.Cr, -M_PI / 2);
    cairo_move_to(c.Cr, -ax * w, 0);
    cairo_show_text(c.Cr, s.c_str());
    // Showing text leaves a current point at its end, and cairo_restore does not bring back the
    // path: without this, a later line could start from there.
    cairo_new_path(c.Cr);
    cairo_restore(c.Cr);
}

PreparedAxis PrepareFittedAxis(const FigureAxis& axis, double dataMin, double dataMax) {
    if (axis.Min != axis.Max) return PrepareAxis(axis, axis.Min, axis.Max);
    return PrepareAxis(axis, dataMin, dataMax);
}

PreparedAxis PrepareAxis(const FigureAxis& axis, double min, double max) {
    PreparedAxis p;
    p.Label = axis.Label;
    // One non-finite end discards both. This comes before the swap and the widening, which need
    // finite numbers to compare.
    if (!std::isfinite(min) || !std::isfinite(max)) {
        min = 0;
        max = 1;
    }
    if (max < min) std::swap(min, max);
    if (max == min) {
        // A single value of 50 becomes 45 to 55, and 0 becomes -0.5 to 0.5. PlotFrame divides by
        // the span, so it must not stay zero.
        const double half = min != 0 ? std::fabs(min) * 0.1 : 0.5;
        min -= half;
        max += half;
    }
    p.Min = min;
    p.Max = max;
    // A tic a rounding error outside the span still belongs to it.
    const double slack = (max - min) * 1e-6;
    for (double t : axis.Tics)
        if (std::isfinite(t) && t >= min - slack && t <= max + slack) p.Tics.push_back(t);
    // Sorting first brings equal tics together, which std::unique needs to remove them. The order
    // also lets AxisMargins take the last number as the rightmost one.
    std::sort(p.Tics.begin(), p.Tics.end());
    p.Tics.erase(std::unique(p.Tics.begin(), p.Tics.end()), p.Tics.end());
    std::vector<double> shown;
    // Only the numbers are scaled; the tics stay in data units, in which PlotFrame maps them to
    // the page.
    for (double t : p.Tics) shown.push_back(t * axis.Scale);
    p.Numbers = FormatTicLabels(shown);
    p.Note = PowerOfTenNote(p.Numbers.Exponent);
    return p;
}

Margins AxisMargins(Canvas& c, const PlotFrame& f, bool hasTitle) {
    const double F = c.FontPt;
    Margins m;
    double widest = 0;
    for (const std::string& s : f.YAxis.Numbers.Text) widest = std::max(widest, TextWidth(c, s, F));
    // The same distances as YTicsAndNumbers lays out leftwards from the frame, with the page
    // padding added.
    m.Left = Pad * F + LineHeight(c, LabelSize * F) + Gap * F + widest + (Gap + TicLong) * F;
    m.Bottom = (TicLong + Gap) * F + CapHeight(c, F) + Gap * F + LineHeight(c, LabelSize * F) + Pad * F;
    // The title stands above the power of ten of the y numbers, if any.
    m.Top = Pad * F + (hasTitle ? LineHeight(c, TitleSize * F) + Gap * F + TitleLift(c) : 0.0) +
            (f.YAxis.Note.empty() ? 0.0 : CapHeight(c, F) + Gap * F);
    // The last number on the x axis reaches past the frame by half its width.
    double lastHalf = 0;
    // Measured even if NumberedTics later leaves this number out, so the margin does not depend on
    // the frame's width, which is not known yet.
    if (!f.XAxis.Numbers.Text.empty()) lastHalf = TextWidth(c, f.XAxis.Numbers.Text.back(), F) / 2;
    m.Right = Pad * F + lastHalf;
    return m;
}

void SnapToPixels(const Canvas& c, PlotFrame& f) {
    const double k = c.PxPerPt > 0 ? c.PxPerPt : 1;
    // The top left rounds up and the bottom right down, so the frame only shrinks and never cuts
    // into the margins. At 2 pixels per point, X0 = 10.3 becomes 10.5 and X1 = 99.8 becomes 99.5.
    f.X0 = std::ceil(f.X0 * k) / k;
    f.Y0 = std::ceil(f.Y0 * k) / k;
    f.X1 = std::floor(f.X1 * k) / k;
    f.Y1 = std::floor(f.Y1 * k) / k;
}

std::string PlaceFullFrame(Canvas& c, PlotFrame& f, bool hasTitle) {
    // The margins measure the axes' numbers, so XAxis and YAxis must be prepared before this call.
    const Margins m = AxisMargins(c, f, hasTitle);
    f.X0 = m.Left;
    f.Y0 = m.Top;
    f.X1 = c.Width - m.Right;
    f.Y1 = c.Height - m.Bottom;
    SnapToPixels(c, f);
    // At 10 pt the frame must be more than 20 pt each way. The negated comparisons also turn down
    // a NaN size; the frame's edges have been written even then.
    if (!(f.X1 - f.X0 > 2 * c.FontPt) || !(f.Y1 - f.Y0 > 2 * c.FontPt)) return "no room for the plot beside its labels";
    return "";
}

void PaintBackground(Canvas& c) {
    cairo_save(c.Cr);
    cairo_set_source_rgb(c.Cr, 1, 1, 1);
    cairo_paint(c.Cr);
    cairo_restore(c.Cr);
}

void DrawAxes(Canvas& c, const PlotFrame& f, const std::string& title, bool noteBand) {
    const double F = c.FontPt;
    // The tic helpers set no colour or line width of their own and draw with what is set here; the
    // restore at the end gives the caller its state back.
    cairo_save(c.Cr);
    cairo_set_source_rgb(c.Cr, 0, 0, 0);
    cairo_set_line_width(c.Cr, std::max(0.06 * F, 0.5));
    cairo_set_line_cap(c.Cr, CAIRO_LINE_CAP_SQUARE);
    cairo_rectangle(c.Cr, f.X0, f.Y0, f.X1 - f.X0, f.Y1 - f.Y0);
    cairo_stroke(c.Cr);
    // Butt caps end each tic at its exact length, where square ones would add half a line width.
    cairo_set_line_cap(c.Cr, CAIRO_LINE_CAP_BUTT);
    XTicsAndNumbers(c, f);
    YTicsAndNumbers(c, f);
    if (!title.empty()) {
        const double size = TitleSize * F;
        // Above the frame and above the power of ten of the y numbers.
        double top = f.Y0 - Gap * F - TitleLift(c);
        // The same height that AxisMargins adds to the top margin for a note.
        if (!f.YAxis.Note.empty() || noteBand) top -= CapHeight(c, F) + Gap * F;
        // Over the frame's middle, moved (or made smaller) to stay on the page.
        const double room = c.Width - 2 * Pad * F;
        const double wide = TextWidth(c, title, size, true);
        // Width grows in proportion to font size: a 12 pt title 400 pt wide in a room of 300 pt is
        // drawn at 9 pt.
        const double fit = wide > room && room > 0 ? size * room / wide : size;
        const double half = std::min(wide, room) / 2;
        // A title that fills the room has both bounds at the middle of the page; a shorter one
        // moves only as far as the padding requires.
        const double x = std::clamp((f.X0 + f.X1) / 2, Pad * F + half, c.Width - Pad * F - half);
        DrawText(c, title, x, top, 0.5, 1, fit, false, true);
    }
    cairo_restore(c.Cr);
}

std::vector<bool> NumberedTics(const std::vector<double>& values, const std::vector<double>& positions,
                               const std::vector<double>& extent, double minGap) {
    const std::size_t n = values.size();
    std::vector<bool> numbered(n, true);
    if (n < 2) return numbered;
    // The smallest distance between neighbouring values is the unit the strides count in, so
    // unevenly spaced tics are numbered by their multiple of it.
    double step = 0;
    for (std::size_t k = 1; k < n; ++k) {
        const double d = std::fabs(values[k] - values[k - 1]);
        if (d > 0 && (step == 0 || d < step)) step = d;
    }
    if (step == 0) return numbered;
    // Neighbours along the axis, whichever way the positions run.
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return positions[a] < positions[b]; });
    for (long stride : {1L, 2L, 5L, 10L, 20L, 50L, 100L, 1000L}) {
        // Counting from zero and not from the first tic, values 3, 4, 5, 6 with stride 2 keep 4
        // and 6. Rounding absorbs small errors in values / step.
        for (std::size_t k = 0; k < n; ++k) numbered[k] = std::lround(values[k] / step) % stride == 0;
        bool fits = true;
        std::size_t last = n;  // the previous numbered tic along the axis
        for (std::size_t k : order) {
            if (!numbered[k]) continue;
            // Numbers are centred on their tics, so half of each lies between them: extents of 20
            // and 30 with a gap of 8 need 33 pt from tic to tic.
            if (last != n && positions[k] - positions[last] < (extent[k] + extent[last]) / 2 + minGap) {
                fits = false;
                break;
            }
            last = k;
        }
        if (fits) return numbered;
    }
    // When no stride fits, the choice of the last and widest one stands, even if its numbers are
    // too close.
    return numbered;
}
