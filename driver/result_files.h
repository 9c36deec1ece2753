#pragma once
// The result files beyond the per-cell density, made from the analysis as
// it stands (the plaquettes up to date): the density on a regular grid, its
// profiles, and the figures of the FORC diagram and of the measured curves.
// The script commands writeGrid, writeProfiles and writeFigure and the batch
// runs write them the same way.
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "engine/field_window.h"
#include "engine/profiles.h"
#include "engine/regular_grid.h"
#include "engine/smoothing_choice.h"
#include "figures/figure.h"
#include "figures/figure_file.h"

class AGM;

struct FigureChoice {
    bool Png = true, Pdf = false, Svg = false;  // formats written
    FigureSize Size;                            // page size, and pixels of a PNG
    bool Contours = false;                      // contour lines over the density
    // With Contours: the levels as fractions of the peak, drawn thin and
    // grey; empty: five evenly spaced levels of each sign, drawn dark.
    std::vector<double> ContourFractions;
    bool Significance = false;   // dashed line where the smoothed density is twice its standard error
    ColourScale Colours = ColourScale::Diverging;
    double SaturatePercentile = 0;  // > 0: colours saturate at this percentile of |density| in the window
    bool Normalise = false;         // density over its peak in the window (peak = 1)
    double AspectLimit = 0;         // > 1: plot aspect follows the window within 1/limit .. limit; 0: equal field scales
};

// The contour fractions of a batch run's --contours without a list.
const std::vector<double>& DefaultContourFractions();

// The density as the plots show it, on a regular (Hc, Hb) grid at the
// measurement's field step, and its profiles, inside the window that the
// AGM's Range chooses (every node with RangeChoice Full). Returns "" or why
// there is none.
struct DensityViews {
    std::vector<DensityCell> Cells;  // the cells the plots show, in the exports' convention
    RegularGrid Grid;
    DensityProfiles Profiles;
    FieldWindow Window;   // the window the grid was cut to; invalid: the whole extent
};
std::string MakeDensityViews(const AGM& a, DensityViews& views);
// The same without the profiles, which ProfileViews adds: what needs only
// the cells, the grid and the window (the FORC diagram) need not wait for them.
std::string MakeDensityViewsButProfiles(const AGM& a, DensityViews& views);
void ProfileViews(DensityViews& views);

// Each returns "" when the file (every file) was written, else the error
// texts; what could be written is written.
std::string WriteGridFile(const AGM& a, const DensityViews& views, const std::string& path);
std::string WriteProfilesFile(const AGM& a, const DensityViews& views, const std::string& path);
// stem + "_curves" and stem + "_forc", with the extension of each format;
// the FORC diagram only with views (a hysteresis loop has none). The curves
// need the corrected points only; keep is asked before each file is named.
std::string WriteCurvesFigureFiles(const AGM& a, const std::string& title, const std::string& stem,
                                   const FigureChoice& choice, const KeepFigure& keep = {});
std::string WriteForcFigureFiles(const AGM& a, const DensityViews& views, const std::string& title,
                                 const std::string& stem, const FigureChoice& choice);
std::string WriteFigureFiles(const AGM& a, const DensityViews* views, const std::string& title,
                             const std::string& stem, const FigureChoice& choice);

// The scores of the automatic smoothing factor: stem + "_sf_scores.csv" and
// the figure stem + "_sf_scores" in each format.
std::string WriteSmoothingScoreFiles(const AGM& a, const SmoothingChoice& c, const std::string& title,
                                     const std::string& stem, const FigureChoice& choice);

// An axis over [lo, hi] whose tics all carry numbers: round steps in the
// printed unit (value x scale), at most `most` of them.
FigureAxis NumberedAxis(const std::string& label, double lo, double hi, double scale, int most);

// Reads "png", "pdf,svg", ... into the formats of choice; "" or the error.
std::string ReadFigureFormats(const std::string& list, FigureChoice& choice);
