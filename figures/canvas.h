#pragma once
// What every figure shares: the page being drawn on (a cairo context of
// any surface, in points), its text, and the framed plot area with numbered
// axes. Text goes through DrawText so that an SVG page can collect it as
// real <text> elements instead of glyph outlines.
#include <cairo.h>

#include <string>
#include <vector>

#include "figures/figure.h"
#include "figures/tic_labels.h"

// A text as placed on the page, for the SVG writer.
struct PlacedText {
    std::string Text;       // UTF-8
    double X = 0, Y = 0;    // pt, the anchor point on the baseline
    double SizePt = 10;
    double Anchor = 0;      // 0 start, 0.5 middle, 1 end of the text at X
    bool Vertical = false;  // turned a quarter left, reading upwards
    bool Bold = false;
};

struct Canvas {
    cairo_t* Cr = nullptr;
    double Width = 0, Height = 0;       // pt, the page
    double PxPerPt = 1;                 // device pixels per point of the page's raster parts
    double FontPt = 10;                 // tic numbers; labels and title are larger
    std::vector<PlacedText>* Collect = nullptr;  // set: texts are collected here, not drawn
};

// Font size of the tic numbers for a page: readable on a column-wide print
// figure (7 pt) and not oversized on a large one (10 pt).
double TicFontPt(double pageWidthPt, double pageHeightPt);

// Sets the font of the text drawn after it: DejaVu Sans, from its installed
// files (figures/fonts.h), else found through fontconfig. Metrics are
// unhinted, so every surface lays out alike.
void UseFont(Canvas& c, double sizePt, bool bold = false);
double TextWidth(Canvas& c, const std::string& s, double sizePt, bool bold = false);
double CapHeight(Canvas& c, double sizePt);    // ink height of the digits
double LineHeight(Canvas& c, double sizePt);   // ascent + descent

// Draws s with the point (x, y) at the fraction ax of its width (0 start,
// 1 end) and ay of its digit height (0 top, 1 baseline). Vertical text reads
// upwards, ax then runs along it from bottom to top.
void DrawText(Canvas& c, const std::string& s, double x, double y, double ax, double ay,
              double sizePt, bool vertical = false, bool bold = false);

// An axis ready to draw: its span, the tics inside it and their numbers.
struct PreparedAxis {
    std::string Label;
    double Min = 0, Max = 1;
    std::vector<double> Tics;  // data units
    TicLabels Numbers;         // of Tics x Scale
    std::string Note;          // power of ten of the numbers, "" when none
};

// Takes the span (min, max) and the axis's tics and label. A span of zero
// width or with a non-finite end is widened around its middle.
PreparedAxis PrepareAxis(const FigureAxis& axis, double min, double max);
// The same over the axis's own span when it gives one (Min != Max), else
// over the data's span (dataMin, dataMax).
PreparedAxis PrepareFittedAxis(const FigureAxis& axis, double dataMin, double dataMax);

// The framed plot area, in points (y downwards), and the data it shows.
struct PlotFrame {
    double X0 = 0, Y0 = 0, X1 = 1, Y1 = 1;  // pt; (X0, Y0) top left
    PreparedAxis XAxis, YAxis;
    double X(double v) const { return X0 + (v - XAxis.Min) / (XAxis.Max - XAxis.Min) * (X1 - X0); }
    double Y(double v) const { return Y1 - (v - YAxis.Min) / (YAxis.Max - YAxis.Min) * (Y1 - Y0); }
};

// Space the numbered axes take around the frame, pt.
struct Margins {
    double Left = 0, Right = 0, Top = 0, Bottom = 0;
};
// Left and bottom for the axes' numbers and labels, top for the title.
Margins AxisMargins(Canvas& c, const PlotFrame& f, bool hasTitle);

// Rounds the frame's edges to whole device pixels, so that a raster layer
// drawn into it maps pixel for pixel onto a PNG page.
void SnapToPixels(const Canvas& c, PlotFrame& f);

// The frame of a plot that fills the page beside its axes: the margins, the
// edges snapped to pixels. "" or why the plot does not fit.
std::string PlaceFullFrame(Canvas& c, PlotFrame& f, bool hasTitle);

// White page.
void PaintBackground(Canvas& c);
// Frame, tics, numbers, axis labels and the title above the frame; above
// the band of the powers of ten when the y numbers have one or noteBand is
// set (a colour bar's power of ten stands in the same band).
void DrawAxes(Canvas& c, const PlotFrame& f, const std::string& title, bool noteBand = false);

// Tic lengths and gaps, in units of the tic font size.
constexpr double TicLong = 0.45;  // a numbered tic
constexpr double TicShort = 0.25; // a tic whose number was left out for room
constexpr double Gap = 0.4;       // between a tic and its number, a number and a label
constexpr double Pad = 0.7;       // between the page's edge and anything on it
constexpr double LabelSize = 1.1; // axis labels
constexpr double TitleSize = 1.2; // the title

// Which tics get a number: every one when they fit, else every second,
// fifth, tenth... step counted from zero, so the numbers stay at round
// values. positions: the tics' places along the axis, pt; extent: the width
// (along x) or height (along y) of each number, pt.
std::vector<bool> NumberedTics(const std::vector<double>& values, const std::vector<double>& positions,
                               const std::vector<double>& extent, double minGap);
