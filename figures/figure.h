#pragma once
// Plain records of the publication figures: what a FORC diagram and a plot
// of the measured curves show, and the size and format of the file. The
// caller fills them from the analysis (fields in the data file's units,
// tics from the program's own tic maker); figures/ draws them with cairo.
#include <cstdint>
#include <string>
#include <vector>

#include "figures/colormap.h"

enum class FigureFormat { Png, Pdf, Svg };

// Page size of a figure. PNG files have round(WidthMm / 25.4 * Dpi) pixels
// across; PDF and SVG pages are WidthMm wide, and their density image has
// Dpi pixels per inch.
struct FigureSize {
    double WidthMm = 203.2;   // mm, page width (8 in)
    double HeightMm = 152.4;  // mm, page height (6 in)
    double Dpi = 150;         // pixels per inch of a PNG file and of the density image
};

// One axis of a figure. Values (Min, Max, Tics) are in the data's units;
// the numbers printed are value x Scale, so a file in T is labelled in mT
// with Scale 1000 and Label "Bc (mT)".
struct FigureAxis {
    std::string Label;         // with its unit, e.g. "Hc (Oe)"
    double Min = 0, Max = 0;   // shown span; Min == Max: fitted to the data
    double Scale = 1;          // printed number = value x Scale
    std::vector<double> Tics;  // tic values; those outside the span are left out
};

// A cell of the density in the (Hc, Hb) plane: a quadrilateral given by its
// corners in order around it, with one value.
struct FigureCell {
    float Hc[4] = {0, 0, 0, 0};
    float Hb[4] = {0, 0, 0, 0};
    float Value = 0;  // NaN: undefined, not drawn
};

// A straight piece of a contour line, in data units.
struct FigureSegment {
    double Hc0 = 0, Hb0 = 0, Hc1 = 0, Hb1 = 0;
};

// The FORC diagram: the density in the (Hc, Hb) plane with a colour bar.
struct ForcFigure {
    std::string Title;                   // the run identifier
    FigureAxis Hc, Hb;                   // horizontal and vertical axis
    std::vector<FigureCell> Cells;
    double Saturation = 0;               // |value| drawn in the full colour; 0: the largest |value|
    FigureAxis Bar;                      // colour bar: Label (unit and convention), Tics, Scale
    std::vector<FigureSegment> Contours; // drawn over the cells; empty: none
    bool EqualScales = true;             // one field unit takes as long on both axes, as in the live display
    // > 1 with EqualScales: the plot's height to width follows the field
    // spans but stays within 1/AspectLimit .. AspectLimit; 0: exactly equal.
    double AspectLimit = 0;
    bool ThinContours = false;           // contours thin and grey (at fractions of the peak), not dark
    std::vector<FigureSegment> Significance;  // dashed: where the density is twice its standard error
    ColourScale Colours = ColourScale::Diverging;
    std::string Caption;                 // a line under the plot: the contour levels; "" none
};

// The measured FORCs, M against H, one polyline per curve.
struct CurvesFigure {
    std::string Title;
    FigureAxis H, M;              // horizontal and vertical axis
    std::vector<float> Field;     // H of every point, curve after curve
    std::vector<float> Moment;    // M of every point
    std::vector<uint32_t> Starts; // index of each curve's first point, and one past the last
};

// The scores of the automatic smoothing factor against SF: one line per
// region of each score's excess over the region's lowest, relative to that
// lowest, on a log axis (the Score axis carries log10 of it), with the
// paired standard errors; the chosen factor and each plateau marked.
struct ScoresLine {
    std::string Name;             // "signal region", "whole map"
    std::vector<double> Excess;   // (score - lowest) / lowest; 0 at the lowest; NaN: none
    std::vector<double> Error;    // paired standard error of Excess
    int Plateau = 0;              // SF of the region's plateau; 0: none
};

struct ScoresFigure {
    std::string Title;
    FigureAxis SF, Score;         // horizontal axis; vertical axis of log10 Excess
    std::vector<double> Factor;   // SF of each score
    std::vector<ScoresLine> Lines;
    int Chosen = 0;               // 0: none marked
};

// The scores of a set of FORC diagrams on two principal components, each
// member a labelled point; with end-members, the simplex they span (its
// edges dashed, its vertices named) on the same axes.
struct PcaScoresFigure {
    std::string Title;
    FigureAxis X, Y;                  // e.g. "PC1 (92.1 %)"; Min == Max: fitted
    std::vector<double> Px, Py;       // the members' scores
    std::vector<std::string> Labels;  // beside each point
    std::vector<double> Vx, Vy;       // the end-members, in order around the simplex; empty: none
    std::vector<std::string> VertexLabels;
};

// Parameters of a set of files against a series value (temperature, depth):
// one panel per parameter, the files' values joined in the series' order,
// the panels side by side and under each other on one page.
struct SeriesLine {
    std::string Name;             // in the panel's legend; "" for a single line
    std::vector<double> Y;        // one per X value; NaN: not known for that file
};

struct SeriesPanel {
    FigureAxis Y;                 // label with its unit; Min == Max: fitted
    std::vector<SeriesLine> Lines;
};

struct SeriesFigure {
    std::string Title;
    FigureAxis Axis;              // the series value, its label and unit
    std::vector<double> X;        // of every file, rising
    std::vector<SeriesPanel> Panels;
};
