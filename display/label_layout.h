#pragma once
// What the Labels setting draws over a window, laid out without GL: the
// numbered tics, axis names with units, the colour bar of each density
// plot and the title of each plot, with the figures' own tic and number
// rules (figures/label_tics.h, figures/tic_labels.h) and text measured by
// the figures' cairo text (figures/canvas.h). The overlay (label_overlay.cpp)
// paints exactly these items; the tests read their boxes.
#include <string>
#include <vector>

#include "display/model.h"
#include "figures/canvas.h"

// Room the labels take around a plot inside its panel, pixels.
struct LabelMargins {
    float Left = 64, Right = 22, Top = 36, Bottom = 42;
    float BarRight = 104;  // right margin of a density plot: its colour bar, numbers and name
};

// A text and the box its ink takes, pixels from the window's top left.
struct LabelText {
    std::string Text;
    double X = 0, Y = 0;      // the anchor point
    double Ax = 0, Ay = 0;    // as DrawText: fractions of width and digit height at (X, Y)
    double SizePx = 11;
    bool Vertical = false;    // reads upwards
    const float* Color = nullptr;  // rgb 0..1; nullptr: the axis colour
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // box
    double Value = 0;         // a tic number: its value as shown
    bool TicNumber = false;
};

struct LabelLine {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

// A colour bar: the density colours from -Sat (bottom) to +Sat (top).
struct LabelBar {
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;  // pixels
    double Min = 0, Max = 0;                // the values at the bottom and top, as shown
    float Zero[3] = {0, 0, 0}, Pos[3] = {0, 0, 0}, Neg[3] = {0, 0, 0};  // the shader's colours at full saturation
};

struct WindowLabels {
    int Width = 0, Height = 0;
    std::vector<LabelText> Texts;
    std::vector<LabelLine> Lines;
    std::vector<LabelBar> Bars;
};

// The plot rectangle of a panel (NDC centre and half sizes) for a window of
// wid x ht pixels: the panel less the margins, or the panel itself when
// labels is false or the panel is too small to give room.
void PlotInPanel(const Thing& t, bool labels, bool bar, int wid, int ht, float& cx, float& cy, float& hw,
                 float& hh);

// The labels of window w as the display shows it now. measure: any canvas,
// used only to measure text (in pixels: 1 pt = 1 px).
WindowLabels LayOutLabels(Canvas& measure, const Display& d, const Window& w, const AGM& a);

// The density, its standard error and significance at the cursor's cell,
// in the file's units, on one line: "" when there is no cell there.
std::string CursorDensityText(const AGM& a, float H, float HR);

// The colour of the bar at fraction f (-1 bottom .. 1 top) of its span.
void BarColor(const LabelBar& b, double f, float rgb[3]);
