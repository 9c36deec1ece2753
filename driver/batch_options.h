#pragma once
// The command line of a batch run: `talvex --batch [options] FILE...`.
// Parsing is a pure function, so every option and every bad value is
// tested without running anything.
#include <string>
#include <vector>

#include "engine/end_points.h"
#include "figures/colormap.h"
#include "figures/figure.h"

struct BatchOptions {
    std::vector<std::string> Files;   // measurement files, in the order given
    std::string OutDir = ".";         // folder of every output
    std::string Smoothing = "auto";   // the text of SetGlobal Smoothing ("0" = exact density); "auto", "auto-map", "auto-vary": chosen
    bool DropFirst = true;            // drop the first point of every FORC (DROP_FIRST)
    int DropRight = 0;                // points ignored at the high-field end of each FORC
    float Drift = 0;                  // drift-correction weight; 0 = off, up to 2
    float Slope = 0;                  // slope of the linear background removed from M
    float Interaction = 0;            // mean-field interaction coefficient
    bool Png = true, Pdf = false, Svg = false;  // figure formats
    int WidthPx = 1200, HeightPx = 1000;        // PNG size in pixels
    float WidthMM = 0;                // > 0: print width in millimetres (PDF/SVG, and PNG at Dpi)
    int Dpi = 300;                    // dots per inch with WidthMM
    int Jobs = 0;                     // files in parallel processes; 0 = the number of cores
    bool Quiet = false;               // no per-file progress lines
    bool Verbose = false;             // the detailed console lines on the terminal, not in ID.log
    bool Contours = false;            // contour lines on the FORC diagram
    std::vector<double> ContourFractions;  // their levels as fractions of the peak (--contours LIST)
    std::string Range;                // --range text, read per file in its units; "": the measured window
    bool FullRange = false;           // the whole extent of the points, no window
    bool EqualAxes = false;           // one field unit as long on both axes
    EndPointMode EndPoints = EndPointMode::Extrapolate;  // off-grid last points of the FORCs
    bool HalfDensity = false;         // the literature's -1/2 d2M/dHdHR in every output
    bool Significance = false;        // dashed line where the density is twice its standard error
    int8_t Remanence = -1;            // remanence files: -1 as held, 1 --remanence, 0 --in-field FORCs
    ColourScale Colours = ColourScale::Diverging;
    float Saturate = 0;               // > 0: percentile of |density| at which the colours saturate
    bool Normalise = false;           // the diagram's density over its peak
    bool Cells = false;               // also the per-cell table ID_dens.csv (--cells)
    // The analyses of the set of files (driver/batch_sets.h).
    bool Stack = false;                    // --stack: repeats of one specimen, averaged before the analysis
    int Pca = 0;                           // --pca [N]: components kept; 0: no decomposition
    std::vector<std::string> EndMembers;   // --endmembers: file names, or "pc:X,Y,..." points
    std::string Series;                    // --series: a header keyword, or "name:PATTERN"; "": none
    std::string SeriesLabel;               // --series-label: the series axis's label; "": from the key
    std::string SetName;                   // --set-name: stem of the set's outputs; "": the first file's ID
};

// Reads the arguments after "--batch". Returns "" or the error text, which
// names the offending option or value.
std::string ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options);

// The page of every figure of a run: --width at --dpi, or --size in pixels.
FigureSize BatchFigureSize(const BatchOptions& options);

// The options part of --help.
const char* BatchUsage();
