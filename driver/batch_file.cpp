// One file of a batch run, inside its own process: the file read as
// AGM_Read reads it, the corrections of the command line, the analysis pass
// that a frame would run, and every output under the file's identifier.
#include "driver/batch_file.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <iostream>
#include <optional>

#include "core/out_of_memory.h"
#include "core/script.h"
#include "datafiles/data_file.h"
#include "datafiles/density_writer.h"
#include "datafiles/file_kinds.h"
#include "driver/figure_ahead.h"
#include "driver/reset.h"
#include "driver/result_files.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothing.h"
#include "engine/smoothing_auto.h"
#include "engine/end_points.h"
#include "engine/field_window.h"
#include "engine/window_stats.h"
#include "engine/work_threads.h"
#include "figures/font_check.h"
#include "figures/page.h"
#include "figures/page_image.h"

namespace {

// Which FORCs of a remanence file of multiple segments the analysis uses,
// for the summary's kind and the figures' titles.
std::string ForcsNote(const AGM& a) {
    if (a.RemanenceForcs == 1) return " (remanence FORCs)";
    if (a.RemanenceForcs == 2) return " (in-field FORCs)";
    return "";
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[4096];
    if (!getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

FigureChoice ChoiceOf(const BatchOptions& o) {
    FigureChoice c;
    c.Png = o.Png;
    c.Pdf = o.Pdf;
    c.Svg = o.Svg;
    c.Contours = o.Contours;
    c.ContourFractions = o.ContourFractions;
    c.Significance = o.Significance;
    c.Colours = o.Colours;
    c.SaturatePercentile = o.Saturate;
    c.Normalise = o.Normalise;
    // The plot's shape follows the window, but neither side more than twice the other.
    c.AspectLimit = o.EqualAxes ? 0 : 2;
    c.Size = BatchFigureSize(o);
    return c;
}

// The calibration moment's change from the first FORC to the last, per cent
// of the first; NaN for a file without calibration moments.
double DriftPercentOf(const AGM& a) {
    const bool calibrated = a.HasCalibLine || a.AGMode == LakeShoreFile;
    if (!calibrated || !a.DriftM || a.NForc < 2 || !(a.MCal0 != 0)) return NAN;
    return 100.0 * (double(a.DriftM[a.NForc - 1]) - a.DriftM[0]) / std::fabs(a.MCal0);
}

void RecordWindow(const DensityViews& views, BatchResult& r) {
    const RegularGrid& g = views.Grid;
    if (g.NHc > 0) {
        r.WindowHc1 = g.Hc(0);
        r.WindowHc2 = g.Hc(g.NHc - 1);
        r.WindowHb1 = g.Hb(0);
        r.WindowHb2 = g.Hb(g.NHb - 1);
    }
    if (views.Window.Valid()) {
        r.WindowHc1 = views.Window.HcMin, r.WindowHc2 = views.Window.HcMax;
        r.WindowHb1 = views.Window.HbMin, r.WindowHb2 = views.Window.HbMax;
    }
    const DistributionStats s = StatsOfDistribution(views.Profiles, g);
    r.CdPeakHc = s.PeakHc;
    r.CdQ1Hc = s.Q1Hc;
    r.CdQ3Hc = s.Q3Hc;
    r.NoiseFraction = s.NoiseFraction;
    if (s.NoiseFraction > 0.3)
        std::cout << "Warning: " << std::lround(100 * s.NoiseFraction)
                  << " % of the distribution's area is below zero: the map is mostly noise "
                     "(a larger smoothing factor may help)"
                  << std::endl;
}

}  // namespace

BatchResult AnalyseBatchFile(const BatchOptions& o, const BatchJob& job) { return AnalyseBatchFile(o, job, {}); }

BatchResult AnalyseBatchFile(const BatchOptions& o, const BatchJob& job, const BatchFileHooks& hooks) {
    BatchResult r;
    r.File = job.File;
    r.Smoothing = o.Smoothing;
    const std::string file = Absolute(job.File);
    if (chdir(o.OutDir.c_str()) != 0) {
        r.Error = "cannot enter the output folder " + o.OutDir + ": " + std::strerror(errno);
        return r;
    }
    ResetDataObjects();
    Script& s = *TheScript;
    s.runID = job.ID;
    s.AGMFileName = file;
    AGM& a = *TheAGM;
    std::cout << "Batch file " << job.File << ", outputs named " << job.ID << std::endl;

    // Read as "AGM_Read name DROP_FIRST n" (or KEEP_FIRST) reads.
    a.DropFirst = o.DropFirst ? 2 : 0;
    a.DropRight = static_cast<uint16_t>(o.DropRight);
    TheScript->Remanence = o.Remanence;
    const FigureChoice choice = ChoiceOf(o);
    const bool automatic = o.Smoothing.rfind("auto", 0) == 0;
    // The figures' font and pages are made ready on other cores while the
    // file is read: the memory of a page, taken by the thread that paints
    // it, took as long as its painting.
    RunTasks(2, [&](unsigned task) {
        if (task == 0) {
            ReadDataFile(a);
            return;
        }
        if (hooks.ChooseOnly) return;
        FigureFontProblem();  // the font read, once a process
        const PageGeometry g = GeometryOf(choice.Size, FigureFormat::Png);
        // The curves, the diagram, and the scores of the factors chosen from.
        if (choice.Png && g.Error.empty()) PreparePageImages(g.WidthPx, g.HeightPx, automatic ? 3 : 2);
    });
    r.Kind = KindName(a.AGMode);
    r.Kind += ForcsNote(a);
    r.UnitSystem = a.UnitSystem == 1 ? "SI" : "cgs";
    r.FieldUnit = a.UnitSystem == 1 ? "T" : "Oe";
    r.MomentUnit = a.UnitSystem == 1 ? "Am2" : "emu";
    const bool forc = a.AGMode != HysteresisLoopFile;
    if (forc) {
        const uint32_t n = TreatEndPoints(a, o.EndPoints);
        r.EndPoints = n;
        std::cout << EndPointLine(n, a.NForc, o.EndPoints) << std::endl;
    }
    if (hooks.AfterRead) {
        r.Error = hooks.AfterRead(a, r);
        if (!r.Error.empty()) return r;
    }
    r.NForc = a.NForc;
    r.Points = a.iStart ? a.iStart[a.NForc] : 0;
    r.DriftPercent = DriftPercentOf(a);
    if (std::isfinite(r.DriftPercent))
        std::cout << "Calibration moment drift over the run: " << r.DriftPercent << " %" << std::endl;
    a.HalfDensity = o.HalfDensity;
    r.HalfDensity = o.HalfDensity;
    if (o.FullRange) {
        a.Range.Choice = RangeChoice::Full;
    } else if (!o.Range.empty()) {
        a.Range.Choice = RangeChoice::Given;
        a.Range.Given = o.Range;
    } else {
        a.Range.Choice = RangeChoice::Measured;
    }

    if (o.Drift > 0) {
        a.DriftOn = 1;
        a.DriftFactor = o.Drift;
    }
    SmoothingSettings smoothing;
    if (!automatic) {
        // Checked with the options, but a set analysis hands its own choice on.
        const std::string bad = ParseSmoothing(o.Smoothing, smoothing);
        if (!bad.empty()) {
            r.Error = "--smoothing: " + bad;
            return r;
        }
    }
    a.SetSmoothing(smoothing);
    a.SlopeCorrection = o.Slope;
    a.Interaction = o.Interaction;
    a.DriftStale = 1;
    // The reversible curve gives the reversible fraction; a hysteresis loop
    // has no FORCs to take a density from.
    a.AFlags |= AF_MR;
    if (forc) a.WantDensity();
    std::optional<Doing> doing(std::in_place, "analysing " + job.File);
    // The curves figure needs only the corrected points: it is drawn beside
    // the plaquettes and the smoothing, and named once the map is whole.
    FigureAhead curves;
    const AnalysisPass pass = a.Analyse([&] {
        if (hooks.ChooseOnly) return;
        curves.Start("writing the outputs of " + job.File, [&a, &choice, title = job.ID + ForcsNote(a),
                                                             stem = job.ID](const KeepFigure& keep) {
            return WriteCurvesFigureFiles(a, title, stem, choice, keep);
        });
    });
    // A map of part of the data is no result: nothing of it is written.
    if (forc && pass.Cells && !pass.Cells->Complete()) {
        r.Error = IncompleteMapLine(job.File, *pass.Cells);
        std::cout << r.Error << std::endl;
        return r;
    }
    curves.Decide(true);
    SmoothingChoice chosen;
    if (automatic && forc) {
        // Chosen on the corrected points; the next pass computes only the smoothing.
        std::string by;
        if (o.Smoothing == "auto-vary") {
            const VaryChoice v = ChooseVariableSmoothingFromData(a);
            chosen = v.Fixed;
            by = v.Chosen ? "variable smoothing scored better" : SmoothingRuleName(chosen);
        } else {
            chosen = ChooseSmoothingFromData(a, o.Smoothing == "auto-map" ? SmoothingRule::Map : SmoothingRule::Signal);
            by = SmoothingRuleName(chosen);
        }
        if (!hooks.ChooseOnly) a.Analyse();
        r.SmoothingBy = chosen.Error.empty() ? o.Smoothing + ": " + by : o.Smoothing;
    }
    r.Smoothing = SmoothingScriptForm(a.Smoothing);
    if (hooks.ChooseOnly) {
        r.Ok = true;
        return r;
    }

    const Vbl& mr = TheAnalysis->V(V_Mr);
    const Vbl& m = TheAnalysis->V(V_M);
    // A search that found nothing leaves its start values (Max below Min):
    // no fraction then, never a difference of them.
    if (a.Mr && m.Max > m.Min && mr.Max >= mr.Min) {
        r.ReversibleFraction = (static_cast<double>(mr.Max) - mr.Min) / (static_cast<double>(m.Max) - m.Min);
        r.HaveReversible = std::isfinite(r.ReversibleFraction);
    }

    doing.emplace("writing the outputs of " + job.File);
    std::string errors;
    auto record = [&](const std::string& e) {
        if (!e.empty()) errors += (errors.empty() ? "" : "; ") + e;
    };
    auto note = [&](const std::string& e) {
        if (e.empty()) return;
        std::cout << e << std::endl;
        record(e);
    };
    DensityViews views;
    // The outputs are independent of each other and nothing changes the
    // analysis any more: the per-cell file (with --cells), the tables and
    // the diagram are written on threads of their own (one after the other
    // when the system has no thread to give), beside the curves.
    std::string densityError, densityLine;
    auto tables = [&] {
        if (forc) {
            if (automatic) note(WriteSmoothingScoreFiles(a, chosen, job.ID, job.ID, choice));
            const std::string e = MakeDensityViewsButProfiles(a, views);
            if (!e.empty()) {
                note("No density grid for " + job.File + ": " + e);
            } else {
                // The tables on threads of their own beside the diagram,
                // which needs no profiles.
                std::string gridError, profilesError, forcErrors;
                RunTasks(3, [&](unsigned part) {
                    if (part == 0) {
                        forcErrors = WriteForcFigureFiles(a, views, job.ID + ForcsNote(a), job.ID, choice);
                    } else if (part == 1) {
                        gridError = WriteGridFile(a, views, job.ID + "_grid.csv");
                    } else {
                        ProfileViews(views);
                        profilesError = WriteProfilesFile(a, views, job.ID + "_profiles.csv");
                    }
                });
                note(gridError);
                note(profilesError);
                note(forcErrors);
                const DensityProfiles& p = views.Profiles;
                r.PeakHc = p.PeakHc;
                r.PeakHb = p.PeakHb;
                r.MedianHc = p.MedianHc;
                r.HavePeak = std::isfinite(p.PeakHc) && std::isfinite(p.PeakHb);
                r.Integral = p.Integral;
                r.HaveIntegral = std::isfinite(p.Integral);
                RecordWindow(views, r);
                if (hooks.WithViews) hooks.WithViews(a, views, r);
            }
        } else {
            std::cout << "A hysteresis loop has no FORC density: only its curves are drawn" << std::endl;
        }
    };
    RunTasks(forc && o.Cells ? 2 : 1, [&](unsigned part) {
        if (part == 0) tables();
        else {
            // The largest file first on every core: the disk takes its text
            // while the other outputs are made, rather than after them.
            const PoolFirst first;
            densityError = WriteDensityFile(a, &densityLine);
        }
    });
    note(curves.Finish(true));
    // Said after the others: the log's order is not the order the outputs happened to end in.
    if (!densityLine.empty()) std::cout << densityLine << std::endl;
    record(densityError);
    r.Ok = errors.empty();
    r.Error = errors;
    return r;
}

FigureChoice BatchFigureChoice(const BatchOptions& o) { return ChoiceOf(o); }
