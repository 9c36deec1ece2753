/*
 * Turns a finished analysis into density views, then into CSV files and figures. The views are
 * built in a fixed order: cells from the plaquettes, a grid averaged from the cells, the window,
 * the cropped grid, and last the profiles, which read all three. The writers take those views
 * together with the analysis they came from, and the significance line pairs the two by cell
 * index, so the analysis must not change in between. Failures travel as text: an empty string
 * means no error, and a figure with nothing to draw is skipped with an empty string too.
 */
#include "driver/result_files.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "datafiles/csv_format.h"
#include "datafiles/grid_writer.h"
#include "datafiles/profiles_writer.h"
#include "datafiles/smoothing_scores_writer.h"
#include "engine/agm.h"
#include "engine/density_cells.h"
#include "engine/grid_means.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing_auto.h"
#include "engine/tic_step.h"
#include "engine/work_threads.h"
#include "figures/contours.h"
#include "figures/figure_file.h"
#include "figures/figure_units.h"
#include "figures/label_tics.h"
#include "figures/scores_figure.h"

namespace {

constexpr uint16_t FigureTics = 5;  // tics wanted per axis, as the display's default TicNumber
constexpr int MostFieldNumbers = 8; // numbers on a field axis of a figure
constexpr int MostBarNumbers = 7;   // numbers on the colour bar
constexpr std::size_t CellsPerRun = 1 << 13;  // cells a thread takes at least

// The cells with the density the plots show (the smoothed one while a
// smoothing factor is set, never the significance view), in the convention
// of the exports.
std::vector<DensityCell> CellsOf(const AGM& a) {
    if (!a.PreisNet_Info || !a.PreisNet_HI || !a.PreisNet_HR) return {};
    // The exact densities must number the same as the plaquettes, because cells and densities are
    // paired by index below. On a mismatch the result is empty, which the caller reports as having
    // no density.
    const uint32_t n = a.PreisNet_Info->NV / 6;
    if (a.Cells.Exact.size() != n) return {};
    const bool smoothed = HasSmoothedCells(a);
    const std::vector<float>& dens = smoothed ? a.Cells.Smoothed.Value : a.Cells.Exact;
    std::vector<DensityCell> cells =
        CellsFromPlaquettes(a.PreisNet_HI, a.PreisNet_HR, a.PreisNet_Dens, a.PreisNet_Info->NV);
    // The factor is applied here once, so the grid, profiles and diagram made from these cells
    // share one convention. The significance grid applies the same factor to the errors.
    const float factor = DensityFactor(a);
    for (std::size_t k = 0; k < cells.size(); ++k) cells[k].Dens = dens[k] * factor;
    return cells;
}

// The grid step: the measurement's field step, else the cells' own.
double StepOf(const AGM& a, const std::vector<DensityCell>& cells) {
    // A zero, negative, NaN or infinite field step falls through to the step derived from the
    // cells.
    if (a.HNcr > 0 && std::isfinite(a.HNcr)) return a.HNcr;
    return FieldStepOfCells(cells);
}

// Unit system 1 is passed on as 1 and any other value as 0, as in the calls of FigureUnitsFor, so
// files and figures of one analysis agree on units.
CsvUnits UnitsOf(const AGM& a) {
    CsvUnits u = CsvUnitsFor(a.UnitSystem == 1 ? 1 : 0);
    u.Half = a.HalfDensity;
    return u;
}

// An axis over [lo, hi] with the display's tics.
FigureAxis Axis(const std::string& label, double lo, double hi, double scale) {
    FigureAxis ax;
    ax.Label = label;
    ax.Min = lo;
    ax.Max = hi;
    ax.Scale = scale;
    ax.Tics = TicValues(lo, hi, FigureTics);
    return ax;
}

}  // namespace

FigureAxis NumberedAxis(const std::string& label, double lo, double hi, double scale, int most) {
    // Limits and tics stay in data units while the round steps are sought in printed units. With a
    // scale of 1000, a tic printed as 20 is therefore stored as 0.02.
    FigureAxis ax = Axis(label, lo, hi, scale);
    ax.Tics.clear();
    // Written as a negation so that a NaN scale is caught along with zero and negative ones. The
    // axis then has no tics instead of a division by zero below.
    if (!(scale > 0)) return ax;
    for (double t : LabelTicValues(lo * scale, hi * scale, most)) ax.Tics.push_back(t / scale);
    return ax;
}

namespace {

// A numbered axis over a window whose ends lie a hair's breadth inside round
// numbers (a header's 0.09999 T for 0.1 T): the ends moved out to them, so
// the last numbers are not lost for a rounding of the limits.
FigureAxis WindowAxis(const std::string& label, double lo, double hi, double scale, int most) {
    // The slack is half a percent of the span at each end. For 0 to 0.09999 the trial axis reaches
    // about 0.10049, so a tic at 0.1 can be found and hi becomes 0.1. The min and max below let an
    // end move outwards only, so the window asked for is never cut.
    const double slack = 0.005 * (hi - lo);
    const FigureAxis wide = NumberedAxis(label, lo - slack, hi + slack, scale, most);
    if (!wide.Tics.empty()) {
        lo = std::min(lo, wide.Tics.front());
        hi = std::max(hi, wide.Tics.back());
    }
    return NumberedAxis(label, lo, hi, scale, most);
}

std::string Join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + "; " + b;
}

}  // namespace

// The list is a function-local static, so the returned reference stays valid for the rest of the
// run.
const std::vector<double>& DefaultContourFractions() {
    static const std::vector<double> f = {0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9};
    return f;
}

std::string MakeDensityViews(const AGM& a, DensityViews& v) {
    const std::string e = MakeDensityViewsButProfiles(a, v);
    if (e.empty()) ProfileViews(v);
    return e;
}

// Needs Cells, Grid and Window as MakeDensityViewsButProfiles left them after success. It changes
// nothing but Profiles, so it can run later than the work that needs only the other three.
void ProfileViews(DensityViews& v) {
    // The distribution and integral of the cells whose centre lies inside the window.
    v.Profiles = v.Window.Valid() ? ProfilesOfCells(v.Cells, v.Grid, v.Window) : ProfilesOfCells(v.Cells, v.Grid);
}

// Leaves v.Profiles untouched: views used a second time keep their old profiles until ProfileViews
// runs. After an error the other members may be only partly filled, so the caller must check the
// returned text first.
std::string MakeDensityViewsButProfiles(const AGM& a, DensityViews& v) {
    v.Cells = CellsOf(a);
    const std::vector<DensityCell>& cells = v.Cells;
    if (cells.empty()) return "there is no density: the data have fewer than two FORCs that overlap";
    RegularGrid full;
    const std::string e = AverageOnGrid(cells, StepOf(a, cells), full);
    if (!e.empty()) return e;
    // Reset first, so that views used again do not keep an earlier window. An invalid window means
    // the whole extent, which is also what remains when MeasuredWindow yields no valid one. A
    // given window that cannot be read is an error instead.
    v.Window = FieldWindow{};
    if (a.Range.Choice == RangeChoice::Measured) v.Window = MeasuredWindow(a.Limits, full);
    if (a.Range.Choice == RangeChoice::Given) {
        const std::string bad = ParseFieldWindow(a.Range.Given, a.UnitSystem == 1 ? 1 : 0, v.Window);
        if (!bad.empty()) return "the field window: " + bad;
    }
    if (!v.Window.Valid()) {
        v.Grid = std::move(full);
        return "";
    }
    v.Grid = CropGrid(full, v.Window);
    // A valid window can still fall between or beyond the nodes. This stops an empty grid from
    // reaching the writers as if it were a result.
    if (v.Grid.NHc == 0) return "the field window holds no node of the density";
    return "";
}

std::string WriteGridFile(const AGM& a, const DensityViews& v, const std::string& path) {
    return WriteGridCsv(path, v.Grid, UnitsOf(a));
}

std::string WriteProfilesFile(const AGM& a, const DensityViews& v, const std::string& path) {
    return WriteProfilesCsv(path, v.Profiles, UnitsOf(a));
}

std::string ReadFigureFormats(const std::string& list, FigureChoice& c) {
    // The list replaces the earlier choice, including the default PNG. After an unknown name, the
    // formats read before it stay set, so the choice should be used only when the result is empty.
    c.Png = c.Pdf = c.Svg = false;
    std::size_t at = 0;
    for (;;) {
        // For "pdf,svg" the first comma is at 3, giving "pdf", and the search resumes at 4. No
        // further comma is found, so the rest, "svg", is the last name. A repeated name merely
        // sets its flag again.
        const std::size_t comma = list.find(',', at);
        const std::string name = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        FigureFormat f;
        if (!FigureFormatFromName(name, f)) return "unknown figure format '" + name + "' (png, pdf, svg)";
        (f == FigureFormat::Png ? c.Png : f == FigureFormat::Pdf ? c.Pdf : c.Svg) = true;
        if (comma == std::string::npos) return "";
        at = comma + 1;
    }
}

namespace {

// With no format chosen the list is empty, and the figure writers then write nothing and report no
// error.
std::vector<FigureFormat> FormatsOf(const FigureChoice& choice) {
    std::vector<FigureFormat> formats;
    if (choice.Png) formats.push_back(FigureFormat::Png);
    if (choice.Pdf) formats.push_back(FigureFormat::Pdf);
    if (choice.Svg) formats.push_back(FigureFormat::Svg);
    return formats;
}

}  // namespace

std::string WriteCurvesFigureFiles(const AGM& a, const std::string& title, const std::string& stem,
                                   const FigureChoice& choice, const KeepFigure& keep) {
    const FigureUnits u = FigureUnitsFor(a.UnitSystem == 1 ? 1 : 0, a.HalfDensity);
    std::string errors;
    // The measured curves, corrected as the analysis uses them.
    const float* H = a.HCor ? a.HCor : a.HData;
    const float* M = a.MCor ? a.MCor : a.MData;
    // A missing field, moment or curve index is not an error: no figure is written and the result
    // is empty.
    if (!H || !M || a.NForc == 0 || !a.iStart) return "";
    CurvesFigure cf;
    cf.Title = title;
    // iStart holds one entry more than there are curves, and the last is the total number of
    // points. With starts 0, 3, 7 and two curves, seven points and three starts are copied.
    const uint32_t n = a.iStart[a.NForc];
    cf.Field.assign(H, H + n);
    cf.Moment.assign(M, M + n);
    cf.Starts.assign(a.iStart, a.iStart + a.NForc + 1);
    float hLo = INFINITY, hHi = -INFINITY, mLo = INFINITY, mHi = -INFINITY;
    for (uint32_t i = 0; i < n; ++i) {
        // Points that are not finite stay in the curves, so the starts remain correct, but they do
        // not stretch the axes. Field and moment are tested separately.
        if (std::isfinite(H[i])) hLo = std::min(hLo, H[i]), hHi = std::max(hHi, H[i]);
        if (std::isfinite(M[i])) mLo = std::min(mLo, M[i]), mHi = std::max(mHi, M[i]);
    }
    cf.H = NumberedAxis(u.H, hLo, hHi, u.FieldScale, MostFieldNumbers);
    cf.M = NumberedAxis(u.M, mLo, mHi, 1, MostFieldNumbers);
    for (FigureFormat f : FormatsOf(choice))
        errors = Join(errors, WriteCurvesFigure(stem + "_curves" + FigureExtension(f), cf, choice.Size, f, keep));
    return errors;
}

namespace {

bool InWindow(const FieldWindow& w, double hc, double hb) {
    // The limits are inclusive, and an invalid window admits every point.
    return !w.Valid() || (hc >= w.HcMin && hc <= w.HcMax && hb >= w.HbMin && hb <= w.HbMax);
}

// The |value| below which the fraction p/100 of the values lie.
double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    // Nearest rank: for 101 values and p = 95 the index is floor(95.5) = 95. The min keeps the
    // index in range for p above 100. The vector is taken by value because nth_element reorders
    // it.
    const std::size_t k = std::min(v.size() - 1, static_cast<std::size_t>(std::floor(p / 100 * (v.size() - 1) + 0.5)));
    std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
    return v[k];
}

// The smoothed density over its standard error, on the nodes of the views'
// grid; no nodes when the smoothing is off.
RegularGrid SignificanceGrid(const AGM& a, const DensityViews& views) {
    RegularGrid g;
    if (!HasSmoothedCells(a)) return g;
    const std::vector<DensityCell>& density = views.Cells;
    // The error in the density's convention (the factor of HalfDensity).
    std::vector<DensityCell> error = density;
    const float factor = DensityFactor(a);
    // Error k belongs to cell k, which holds only while the views come from this analysis in its
    // present state.
    for (std::size_t k = 0; k < error.size(); ++k) error[k].Dens = a.Cells.Smoothed.Error[k] * factor;
    // A failure gives an empty grid, the same answer as for smoothing switched off. The caller
    // tests NHc and draws no line in either case.
    if (!SignificanceOnGrid(density, error, StepOf(a, density), g).empty()) return RegularGrid{};
    return CropGrid(g, views.Window);
}

std::string Percent(double f) {
    std::string s;
    // The cast to float drops the rounding noise of the product: 100 * 0.07 is 7.000000000000001
    // as a double but 7 as a float.
    AppendNumber(s, static_cast<float>(100 * f));
    return s;
}

}  // namespace

std::string WriteForcFigureFiles(const AGM& a, const DensityViews& views, const std::string& title,
                                 const std::string& stem, const FigureChoice& choice) {
    const FigureUnits u = FigureUnitsFor(a.UnitSystem == 1 ? 1 : 0, a.HalfDensity);
    std::string errors;
    const std::vector<DensityCell>& cells = views.Cells;
    ForcFigure ff;
    ff.Title = title;
    ff.Colours = choice.Colours;
    // Cells that cover no area are left out here, so they influence neither the axes nor the
    // colours. SelectInOrder takes the test and the conversion separately and calls both by cell
    // index.
    ff.Cells = SelectInOrder<FigureCell>(
        cells.size(), CellsPerRun, [&](std::size_t k) { return CoversArea(cells[k]); },
        [&](std::size_t k) {
            const DensityCell& c = cells[k];
            FigureCell fc;
            // Corners (H1, HRf), (H1, HRg), (H2, HRg), (H2, HRf) in the rotated plane.
            const float h[4] = {c.H1, c.H1, c.H2, c.H2}, hr[4] = {c.HRf, c.HRg, c.HRg, c.HRf};
            for (int j = 0; j < 4; ++j) {
                // Rotates (H, HR) into (Hc, Hb): H = 0.06 and HR = -0.02 give Hc = 0.04 and Hb =
                // 0.02.
                fc.Hc[j] = (h[j] - hr[j]) / 2;
                fc.Hb[j] = (h[j] + hr[j]) / 2;
            }
            fc.Value = c.Dens;
            return fc;
        });
    // The cells' extent, and the colours set by the cells the figure shows:
    // in runs on every core, taken in their order.
    const FieldWindow& w = views.Window;
    // What one run has found. Each run writes only its own entry of seen, so no lock is needed,
    // and the starting infinities let an empty run merge without effect.
    struct Seen {
        float cLo = INFINITY, cHi = -INFINITY, bLo = INFINITY, bHi = -INFINITY, dMax = 0, peak = 0;
        std::vector<double> magnitudes;
    };
    const std::size_t n = ff.Cells.size();
    const unsigned runs = PartsFor(n, CellsPerRun);
    std::vector<Seen> seen(runs);
    RunParts(runs, [&](unsigned r) {
        Seen& s = seen[r];
        // The bounds split the cells into adjoining runs without gap or overlap: 10 cells in 3
        // runs give 0-3, 3-6 and 6-10.
        for (std::size_t k = n * r / runs; k < n * (r + 1) / runs; ++k) {
            const FigureCell& fc = ff.Cells[k];
            for (int j = 0; j < 4; ++j) {
                s.cLo = std::min(s.cLo, fc.Hc[j]), s.cHi = std::max(s.cHi, fc.Hc[j]);
                s.bLo = std::min(s.bLo, fc.Hb[j]), s.bHi = std::max(s.bHi, fc.Hb[j]);
            }
            // Corners 0 and 2 lie diagonally opposite, so their mean is the centre of the cell.
            const double hcMid = (fc.Hc[0] + fc.Hc[2]) / 2, hbMid = (fc.Hb[0] + fc.Hb[2]) / 2;
            // The extent above counts every cell, but the colours count only finite values whose
            // cell centre is in the window. A strong cell outside the window therefore cannot wash
            // out the colours of those shown.
            if (std::isfinite(fc.Value) && InWindow(w, hcMid, hbMid)) {
                s.dMax = std::max(s.dMax, std::fabs(fc.Value));
                // The signed maximum, unlike dMax: it stays 0 when no density is positive, and
                // normalising is then skipped.
                s.peak = std::max(s.peak, fc.Value);
                if (choice.SaturatePercentile > 0) s.magnitudes.push_back(std::fabs(fc.Value));
            }
        }
    });
    float cLo = INFINITY, cHi = -INFINITY, bLo = INFINITY, bHi = -INFINITY, dMax = 0, peak = 0;
    std::vector<double> magnitudes;
    for (const Seen& s : seen) {
        cLo = std::min(cLo, s.cLo), cHi = std::max(cHi, s.cHi);
        bLo = std::min(bLo, s.bLo), bHi = std::max(bHi, s.bHi);
        dMax = std::max(dMax, s.dMax);
        peak = std::max(peak, s.peak);
        magnitudes.insert(magnitudes.end(), s.magnitudes.begin(), s.magnitudes.end());
    }
    if (ff.Cells.empty()) return "";
    if (w.Valid()) {
        ff.Hc = WindowAxis(u.Hc, w.HcMin, w.HcMax, u.FieldScale, MostFieldNumbers);
        ff.Hb = WindowAxis(u.Hb, w.HbMin, w.HbMax, u.FieldScale, MostFieldNumbers);
    } else {
        // Without a window the Hc axis starts at zero, or lower when cells reach below it.
        ff.Hc = NumberedAxis(u.Hc, std::min(0.0f, cLo), cHi, u.FieldScale, MostFieldNumbers);
        ff.Hb = NumberedAxis(u.Hb, bLo, bHi, u.FieldScale, MostFieldNumbers);
    }
    ff.AspectLimit = choice.AspectLimit;
    // The colours saturate as in the live display: at the largest density
    // over the over-saturation factor; or at a percentile of the magnitudes.
    const double over = a.OverSat > 0 && std::isfinite(a.OverSat) ? a.OverSat : 1;
    // With a largest magnitude of 50 and a factor of 2, the colours saturate at 25. An unusable
    // factor counts as 1.
    ff.Saturation = dMax > 0 ? dMax / over : 0;
    if (choice.SaturatePercentile > 0) {
        const double p = Percentile(magnitudes, choice.SaturatePercentile);
        // A percentile of zero, as when most values vanish, would leave no colour range, so the
        // value from the largest density is kept.
        if (p > 0) ff.Saturation = p;
    }
    std::string barLabel = u.Density;
    if (choice.Normalise && peak > 0) {
        // Values and saturation are divided by the same peak, so the colours stay the same and
        // only the numbers on the bar change. views.Grid is not divided, which matters for the
        // contours below.
        for (FigureCell& fc : ff.Cells) fc.Value /= peak;
        ff.Saturation /= peak;
        barLabel = "density / peak";
    }
    ff.Bar = NumberedAxis(barLabel, -ff.Saturation, ff.Saturation, 1, MostBarNumbers);
    std::string caption;
    if (choice.Contours && ff.Saturation > 0) {
        if (choice.ContourFractions.empty()) {
            // The levels must be in the undivided units of views.Grid, so a normalised saturation
            // is multiplied back: with a peak of 40 and a saturation of 0.5, the levels are made
            // from 20.
            ff.Contours = ContourSegments(views.Grid, ContourLevels(ff.Saturation * (choice.Normalise && peak > 0 ? peak : 1), 5));
        } else {
            caption = "contours at";
            for (std::size_t k = 0; k < choice.ContourFractions.size(); ++k)
                caption += (k ? ", " : " ") + Percent(choice.ContourFractions[k]);
            caption += " % of the peak";
            // The fractions are turned into levels from the same grid that is contoured, so no
            // correction for normalising is needed here.
            ff.Contours = ContourSegments(views.Grid, LevelsAtFractions(views.Grid, choice.ContourFractions));
            ff.ThinContours = true;
        }
    }
    if (choice.Significance) {
        const RegularGrid sig = SignificanceGrid(a, views);
        if (sig.NHc > 0) {
            // The grid holds density over standard error, so the level 2 is where the density is
            // twice its error.
            ff.Significance = ContourSegments(sig, {2.0});
            caption += std::string(caption.empty() ? "" : "; ") + "dashed: density twice its standard error";
        } else {
            std::cout << "No significance line: it needs the smoothed density (a smoothing factor above 0)"
                      << std::endl;
        }
    }
    ff.Caption = caption;
    for (FigureFormat f : FormatsOf(choice))
        errors = Join(errors, WriteForcFigure(stem + "_forc" + FigureExtension(f), ff, choice.Size, f));
    return errors;
}

std::string WriteFigureFiles(const AGM& a, const DensityViews* views, const std::string& title,
                             const std::string& stem, const FigureChoice& choice) {
    // The two figures read the analysis and write files of their own: the
    // diagram is drawn on a second thread beside the curves (after them when
    // the system has no thread to give).
    std::string curves, forc;
    // Without views only part 0 runs, so part 1 may dereference the pointer.
    RunTasks(views ? 2 : 1, [&](unsigned part) {
        if (part == 0) curves = WriteCurvesFigureFiles(a, title, stem, choice);
        else forc = WriteForcFigureFiles(a, *views, title, stem, choice);
    });
    return Join(curves, forc);
}

namespace {

// One region's scores as a line of the figure: the excess relative to the lowest score.
ScoresLine ScoresLineOf(const std::string& name, const RegionScores& r) {
    ScoresLine line;
    line.Name = name;
    line.Plateau = r.Plateau;
    // An excess of exactly zero marks the lowest score. If there is none, or it is not positive,
    // the comparisons below fail and the line is filled with NAN. With a lowest score of 4, an
    // excess of 1 becomes 0.25.
    double lowest = NAN;
    for (size_t i = 0; i < r.Score.size(); ++i)
        if (r.Excess[i] == 0) lowest = r.Score[i];
    for (size_t i = 0; i < r.Excess.size(); ++i) {
        line.Excess.push_back(lowest > 0 ? r.Excess[i] / lowest : NAN);
        line.Error.push_back(lowest > 0 ? r.ExcessError[i] / lowest : NAN);
    }
    return line;
}

}  // namespace

std::string WriteSmoothingScoreFiles(const AGM& a, const SmoothingChoice& c, const std::string& title,
                                     const std::string& stem, const FigureChoice& choice) {
    const CsvUnits u = CsvUnitsFor(a.UnitSystem == 1 ? 1 : 0);
    std::string errors = WriteSmoothingScoresCsv(stem + "_sf_scores.csv", c, u);
    // The table is written even without factors. The figure needs at least one, since front and
    // back are read below.
    if (c.SF.empty()) return errors;
    ScoresFigure sf;
    sf.Title = title + ": smoothing factor chosen " + std::to_string(c.Chosen) + " (" + SmoothingRuleName(c) + ")";
    for (int k : c.SF) sf.Factor.push_back(k);
    if (!c.Signal.Score.empty() && c.SignalSeeds > 0) sf.Lines.push_back(ScoresLineOf("signal region", c.Signal));
    sf.Lines.push_back(ScoresLineOf("whole map", c.Map));
    sf.Chosen = c.Chosen;
    sf.SF = Axis("SF (field steps)", 0, 0, 1);
    // Whole factors only; every second one past ten.
    const int every = c.SF.back() - c.SF.front() > 10 ? 2 : 1;
    for (int k = c.SF.front(); k <= c.SF.back(); k += every) sf.SF.Tics.push_back(k);
    sf.Score = Axis("log10 of (score - lowest) / lowest", 0, 0, 1);
    double lo = 0, hi = 0;
    ScoresLogSpan(sf, lo, hi);
    // The axis is logarithmic to base ten, so a step of 1 between tics is a factor of ten in the
    // relative excess.
    for (double d = lo; d <= hi; ++d) sf.Score.Tics.push_back(d);
    for (FigureFormat f : FormatsOf(choice))
        errors = Join(errors, WriteScoresFigure(stem + "_sf_scores" + FigureExtension(f), sf, choice.Size, f));
    return errors;
}
