// The set's passes over the files (each file in its own process, as every
// batch run) and the analysis across them in the batch's own process.
#include "driver/batch_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "datafiles/csv_format.h"
#include "datafiles/grid_writer.h"
#include "datafiles/pca_writer.h"
#include "driver/batch.h"
#include "driver/batch_file.h"
#include "driver/batch_sets_options.h"
#include "driver/set_figures.h"
#include "driver/set_payload.h"
#include "driver/set_series.h"
#include "driver/set_stack.h"
#include "engine/agm.h"
#include "engine/common_grid.h"
#include "engine/forc_pca.h"
#include "engine/smoothing.h"
#include "engine/unmixing.h"

namespace {

// ---------------------------------------------------------------- the files' passes

void TakeGrid(const AGM& a, const DensityViews& views, BatchResult& r) {
    // The grid has to leave the file's own process, so it travels as encoded text in Extra, and
    // Members decodes it again in the batch's process. The unit system is narrowed to 1 or 0, so
    // that the comparison in Members sees just two values, shown as T and Oe.
    r.Extra = EncodeSetGrid(a.UnitSystem == 1 ? 1 : 0, views.Grid, views.Window);
}

// Per-file function of the first pass in SetSmoothing, which reads nothing from its result but Ok
// and Smoothing.
BatchResult ScoutFile(const BatchOptions& o, const BatchJob& job) {
    BatchFileHooks h;
    h.ChooseOnly = true;
    return AnalyseBatchFile(o, job, h);
}

// Per-file function of the main --pca pass: the hook hands the finished density views to TakeGrid,
// which fills the result's Extra.
BatchResult PcaFile(const BatchOptions& o, const BatchJob& job) {
    BatchFileHooks h;
    h.WithViews = TakeGrid;
    return AnalyseBatchFile(o, job, h);
}

// The set's smoothing factor: the median of the files' automatic choices.
std::string SetSmoothing(const BatchOptions& o) {
    std::vector<BatchResult> scout;
    BatchPass pass;
    pass.Scout = true;
    pass.Results = &scout;
    RunBatch(o, ScoutFile, pass);
    std::vector<int> sf;
    std::string list;
    for (const BatchResult& r : scout) {
        SmoothingSettings s;
        // A failed file, or one whose smoothing text does not parse, has no say in the median. The
        // others are listed in file order, because the list is built before the sort.
        if (!r.Ok || !ParseSmoothing(r.Smoothing, s).empty()) continue;
        sf.push_back(s.SF);
        list += (list.empty() ? "" : ", ") + std::to_string(s.SF);
    }
    // This return must come before the median: with no entries, size() - 1 would wrap round and
    // index far outside the vector.
    if (sf.empty()) {
        std::cout << "No file gave an automatic smoothing factor: the set is analysed with the exact density (SF 0)"
                  << std::endl;
        return "0";
    }
    std::sort(sf.begin(), sf.end());
    // The lower middle one is taken for an even count, so the result is a factor that some file
    // really chose: 3, 4, 5, 6 gives index (4 - 1) / 2 = 1, that is 4, and not 4.5.
    const int median = sf[(sf.size() - 1) / 2];
    std::cout << "Smoothing factor of the set: " << median << " (the median of the files' automatic choices: " << list
              << ")" << std::endl;
    return std::to_string(median);
}

// ---------------------------------------------------------------- the set on one grid

struct Member {
    std::string File, ID;
    SetGrid Grid;
};

// Takes a fraction, not a percentage: 0.4567 becomes "45.67 %".
std::string Percent(double f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f %%", 100 * f);
    return buf;
}

// Puts the separator in only when both sides have text, so errors can be gathered from an empty
// start.
std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "; " + b; }

// The members that gave a grid, of the first one's unit system; the others named with the reason.
std::vector<Member> Members(const std::vector<BatchJob>& jobs, const std::vector<BatchResult>& results) {
    std::vector<Member> m;
    // -1 means no member accepted yet. The first file that succeeds and decodes sets the unit
    // system, so the order of the files decides which system the set has.
    int units = -1;
    // Results and jobs are paired by position: result k must belong to job k, or a member would
    // carry another file's ID.
    for (std::size_t k = 0; k < results.size() && k < jobs.size(); ++k) {
        const BatchResult& r = results[k];
        Member one{r.File, jobs[k].ID, {}};
        std::string why;
        // The order of the tests matters: Extra is decoded only for a file that succeeded, and the
        // units are compared only once one.Grid has been filled.
        if (!r.Ok) why = "its analysis failed";
        else if (!DecodeSetGrid(r.Extra, one.Grid)) why = "it has no density grid";
        else if (units >= 0 && one.Grid.UnitSystem != units)
            why = std::string("its fields are in ") + (one.Grid.UnitSystem == 1 ? "T" : "Oe") + ", the set's in " +
                  (units == 1 ? "T" : "Oe");
        if (!why.empty()) {
            std::cout << "Left out of the set: " << r.File << ": " << why << std::endl;
            continue;
        }
        if (units < 0) units = one.Grid.UnitSystem;
        m.push_back(std::move(one));
    }
    return m;
}

// Falls back on the first and last nodes of the grid when no valid window came with it. A grid
// without nodes gives a default window, since Hc(0) and NHc - 1 would have no meaning there.
FieldWindow WindowOf(const SetGrid& g) {
    if (g.Window.Valid()) return g.Window;
    const RegularGrid& r = g.Grid;
    if (r.NHc == 0 || r.NHb == 0) return {};
    return {r.Hc(0), r.Hc(r.NHc - 1), r.Hb(0), r.Hb(r.NHb - 1)};
}

// A grid of the common nodes with the values v at the defined ones.
RegularGrid OnNodes(const RegularGrid& common, const std::vector<std::size_t>& nodes, const std::vector<double>& v) {
    // The copy brings the axes and the step; its densities are then all blanked, so that a node
    // outside the list reads as undefined and not as zero. v[k] belongs to nodes[k]: nodes {2, 5}
    // with v {0.1, 0.4} set Dens[2] and Dens[5] and leave the rest NAN.
    RegularGrid g = common;
    std::fill(g.Dens.begin(), g.Dens.end(), NAN);
    for (std::size_t k = 0; k < nodes.size(); ++k) g.Dens[nodes[k]] = static_cast<float>(v[k]);
    return g;
}

// The end-member items resolved: their points in the first K-1
// components, their names, and for file end-members the member's index.
struct EndMembers {
    // One point per end-member, in the order of the items; Names runs parallel to it. Both are
    // complete only when Error is empty.
    std::vector<std::vector<double>> Vertices;
    std::vector<std::string> Names;
    std::string Error;
};

// "data/a.frc" gives "a.frc"; a path without a slash is returned whole.
std::string BaseName(const std::string& p) {
    const std::size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// Two preconditions: items is not empty, or dims would wrap round, and members is the list the
// decomposition was made from, because the index found here also selects the row of pca.Scores.
EndMembers ResolveEndMembers(const std::vector<std::string>& items, const std::vector<Member>& members, const ForcPca& pca) {
    EndMembers e;
    const std::size_t dims = items.size() - 1;
    // The decomposition may hold fewer components than were asked for, so the check of the options
    // alone is not enough: 4 end-members need 3 components here, whatever --pca said.
    if (dims > pca.Components.size()) {
        e.Error = std::to_string(items.size()) + " end-members need " + std::to_string(dims) + " components; the set has " +
                  std::to_string(pca.Components.size());
        return e;
    }
    for (const std::string& item : items) {
        std::vector<double> c;
        // Points are tried first, so a text that reads as a point is not looked up among the
        // files.
        if (EndMemberPoint(item, c)) {
            e.Vertices.push_back(c);
            e.Names.push_back(item);
            continue;
        }
        // A file may be named by its path as given, its identifier or its base name. The first
        // member that matches wins when two share a base name or an identifier.
        std::size_t k = 0;
        while (k < members.size() && item != members[k].File && item != members[k].ID && item != BaseName(members[k].File)) ++k;
        if (k == members.size()) {
            e.Error = "the end-member " + item + " is no file of the set";
            return e;
        }
        // Only the leading K-1 scores are taken, so file end-members and typed points have the
        // same number of coordinates.
        e.Vertices.emplace_back(pca.Scores[k].begin(), pca.Scores[k].begin() + static_cast<long>(dims));
        e.Names.push_back(members[k].ID);
    }
    // The points are judged together, once all are known; the proportions in AnalyseSet are worked
    // out only if this finds nothing wrong.
    const std::string bad = CheckSimplex(e.Vertices);
    if (!bad.empty()) e.Error = bad;
    return e;
}

// Root mean square; an empty vector gives 0 instead of a division by zero. {3, 4} gives sqrt(25 /
// 2), about 3.54.
double Rms(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x * x;
    return v.empty() ? 0 : std::sqrt(s / v.size());
}

// Gathers what went wrong while writing. A file that cannot be written is printed and remembered,
// but the remaining outputs are still attempted; RunPca turns a non-empty Errors into exit status
// 1.
struct SetOutputs {
    std::string Errors;
    SeriesMixture Mixture;  // the proportions, for the series
    void Note(const std::string& e) {
        if (e.empty()) return;
        std::cout << e << std::endl;
        Errors = Join(Errors, e);
    }
};

// The analysis across the members; "" or why it could not be done.
std::string AnalyseSet(const BatchOptions& o, const std::vector<Member>& members, SetOutputs& out) {
    if (members.size() < 3) return "the set needs three files with a density grid; it has " + std::to_string(members.size());
    std::vector<FieldWindow> windows;
    for (const Member& m : members) windows.push_back(WindowOf(m.Grid));
    // Kept and Why are indexed like windows, which is filled in the order of members, so k means
    // the same file in all of them.
    const CommonWindow cw = ChooseCommonWindow(windows);
    std::vector<const Member*> kept;
    double step = INFINITY;
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (!cw.Kept[k]) {
            std::cout << "Left out of the set: " << members[k].File << ": " << cw.Why[k] << std::endl;
            continue;
        }
        kept.push_back(&members[k]);
        // The finest step of the kept files is used for the common grid: steps of 2, 1 and 1.5
        // give 1. Files left out do not influence it.
        step = std::min(step, members[k].Grid.Grid.Step);
    }
    // Counted again, because the choice of the window may have dropped files after the first
    // check.
    if (kept.size() < 3) return "fewer than three files share a field window";
    RegularGrid common;
    std::string e = GridOverWindow(cw.Window, step, common);
    if (!e.empty()) return e;
    // Every member on the common nodes; the nodes defined in all of them enter the vectors.
    std::vector<RegularGrid> on(kept.size(), common);
    // Starts all true and is and-ed file by file, so one undefined value in one file removes that
    // node for the whole set.
    std::vector<bool> defined(common.Dens.size(), true);
    for (std::size_t k = 0; k < kept.size(); ++k) {
        ResampleOnto(kept[k]->Grid.Grid, on[k]);
        for (std::size_t n = 0; n < defined.size(); ++n) defined[n] = defined[n] && !std::isnan(on[k].Dens[n]);
    }
    std::vector<std::size_t> nodes;
    for (std::size_t n = 0; n < defined.size(); ++n)
        if (defined[n]) nodes.push_back(n);
    // One row per file and one column per shared node, in the order of nodes. OnNodes needs that
    // same order to put means, components and end-members back on the grid.
    std::vector<std::vector<float>> rows(kept.size(), std::vector<float>(nodes.size()));
    for (std::size_t k = 0; k < kept.size(); ++k)
        for (std::size_t n = 0; n < nodes.size(); ++n) rows[k][n] = on[k].Dens[nodes[n]];
    const int units = kept[0]->Grid.UnitSystem;
    const std::string fu = units == 1 ? "T" : "Oe";
    std::cout << "Set of " << kept.size() << " files on one grid: Hc " << cw.Window.HcMin << " to " << cw.Window.HcMax
              << ", Hb " << cw.Window.HbMin << " to " << cw.Window.HbMax << " " << fu << ", step " << step << " " << fu
              << ", " << nodes.size() << " of " << common.Dens.size() << " nodes defined in every file" << std::endl;
    const ForcPca pca = DecomposeSet(rows, static_cast<unsigned>(o.Pca));
    if (!pca.Error.empty()) return pca.Error;
    std::string line = "Variance explained:";
    for (std::size_t k = 0; k < pca.Components.size(); ++k)
        line += (k ? ", PC" : " PC") + std::to_string(k + 1) + " " + Percent(pca.Explained[k]);
    std::cout << line << std::endl;

    std::vector<std::string> files, ids;
    for (const Member* m : kept) files.push_back(m->File), ids.push_back(m->ID);
    // Copies of the kept members alone, in the order of the rows, so that ResolveEndMembers can
    // use a member's index as a row of the scores.
    std::vector<Member> keptMembers;
    for (const Member* m : kept) keptMembers.push_back(*m);
    const FigureChoice choice = BatchFigureChoice(o);
    const FigureUnits fig = FigureUnitsFor(units, o.HalfDensity);
    CsvUnits csv = CsvUnitsFor(units);
    csv.Half = o.HalfDensity;
    // Common start of the output names: with "out" as the directory and "lava" as the set's name
    // it is "out/lava_pca_".
    const std::string stem = o.OutDir + "/" + SetName(o) + "_pca_";
    out.Note(WritePcaExplained(stem + "explained.csv", pca));
    out.Note(WritePcaScores(stem + "scores.csv", files, pca));
    out.Note(WriteGridCsv(stem + "mean_grid.csv", OnNodes(common, nodes, pca.Mean), csv));
    out.Note(WriteGridFigureFiles(OnNodes(common, nodes, pca.Mean), "mean of the set", stem + "mean", fig, fig.Density, choice));
    for (std::size_t k = 0; k < pca.Components.size(); ++k) {
        const std::string pc = "pc" + std::to_string(k + 1), PC = "PC" + std::to_string(k + 1);
        const RegularGrid g = OnNodes(common, nodes, pca.Components[k]);
        out.Note(WriteGridCsv(stem + pc + "_grid.csv", g, csv, PC + " (unit vector)"));
        out.Note(WriteGridFigureFiles(g, PC + ", " + Percent(pca.Explained[k]) + " of the variance", stem + pc, fig,
                                      PC + " (unit vector)", choice));
    }

    PcaScoresFigure sf;
    sf.Title = "Scores of " + std::to_string(kept.size()) + " files";
    // The first component is read here and below without a test, so a decomposition that reports
    // no error must hold at least one.
    sf.X.Label = "PC1 (" + Percent(pca.Explained[0]) + ")";
    sf.Y.Label = pca.Components.size() > 1 ? "PC2 (" + Percent(pca.Explained[1]) + ")" : "PC2 (not kept)";
    for (std::size_t k = 0; k < kept.size(); ++k) {
        sf.Px.push_back(pca.Scores[k][0]);
        // With a single component the files are drawn on the line y = 0.
        sf.Py.push_back(pca.Scores[k].size() > 1 ? pca.Scores[k][1] : 0);
        sf.Labels.push_back(ids[k]);
    }
    std::string error;
    if (o.EndMembers.empty()) {
        // The files at the hull's vertices, on PC1 and PC2 (on PC1 alone
        // when only one component is kept), proposed as end-members.
        std::vector<double> y = pca.Components.size() > 1 ? sf.Py : std::vector<double>(sf.Px.size(), 0.0);
        std::vector<std::size_t> hull = HullVertices(sf.Px, y);
        // On one component all y are 0 and the points lie on a line, which two ends are enough to
        // span; a longer list is cut to its first and last entries.
        if (pca.Components.size() == 1 && hull.size() > 2) hull = {hull.front(), hull.back()};
        std::string names;
        for (std::size_t v : hull) {
            // Identifiers joined by commas without spaces, the form in which --endmembers takes
            // them back.
            names += (names.empty() ? "" : ",") + ids[v];
            // The labels are empty because each file already has its own in sf.Labels; an entry is
            // still pushed to keep the three vertex lists the same length.
            sf.Vx.push_back(sf.Px[v]), sf.Vy.push_back(sf.Py[v]), sf.VertexLabels.push_back("");
        }
        std::cout << "End-members proposed (the files at the vertices of the hull of the scores"
                  << (pca.Components.size() > 1 ? " on PC1 and PC2" : " on PC1") << "): " << names << std::endl;
    } else {
        const EndMembers em = ResolveEndMembers(o.EndMembers, keptMembers, pca);
        if (!em.Error.empty()) {
            // Kept for the end instead of returned at once, so that the figure of the scores is
            // still written when the end-members cannot be resolved.
            error = "--endmembers: " + em.Error;
        } else {
            std::vector<Mixture> mix;
            std::vector<double> residual;
            std::vector<std::vector<double>> dens;
            for (const auto& v : em.Vertices) dens.push_back(Reconstruct(pca, v));
            for (std::size_t k = 0; k < kept.size(); ++k) {
                // ResolveEndMembers has made sure that this many components exist, so the range
                // stays inside the scores.
                const std::vector<double> p(pca.Scores[k].begin(), pca.Scores[k].begin() + static_cast<long>(em.Vertices.size() - 1));
                mix.push_back(MixtureOf(em.Vertices, p));
                std::vector<double> x(rows[k].begin(), rows[k].end()), d(x.size());
                for (std::size_t n = 0; n < x.size(); ++n) {
                    double m = 0;
                    // The file rebuilt from its proportions: shares of 0.25 and 0.75 with
                    // densities 4 and 8 at a node give 1 + 6 = 7, and a measured 7.5 leaves 0.5 in
                    // d.
                    for (std::size_t v = 0; v < dens.size(); ++v) m += mix[k].Proportions[v] * dens[v][n];
                    d[n] = x[n] - m;
                }
                // The misfit relative to the file's own size, so that strong and weak specimens
                // compare; a file that is zero everywhere gets 0 instead of a division by zero.
                residual.push_back(Rms(x) > 0 ? Rms(d) / Rms(x) : 0);
            }
            out.Note(WritePcaProportions(stem + "proportions.csv", files, em.Names, mix, residual));
            // Filled only when the end-members were resolved; otherwise the series is written with
            // an empty mixture.
            out.Mixture.EndMembers = em.Names;
            out.Mixture.Files = files;
            for (const Mixture& m : mix) out.Mixture.Proportions.push_back(m.Proportions);
            for (std::size_t v = 0; v < em.Vertices.size(); ++v) {
                const std::string name = "em" + std::to_string(v + 1);
                const RegularGrid g = OnNodes(common, nodes, dens[v]);
                out.Note(WriteGridCsv(stem + name + "_grid.csv", g, csv));
                out.Note(WriteGridFigureFiles(g, "end-member " + std::to_string(v + 1) + ": " + em.Names[v], stem + name, fig,
                                              fig.Density, choice));
                sf.Vx.push_back(em.Vertices[v][0]);
                sf.Vy.push_back(em.Vertices[v].size() > 1 ? em.Vertices[v][1] : 0);
                sf.VertexLabels.push_back(em.Names[v]);
            }
            std::cout << "Proportions of " << em.Vertices.size() << " end-members in " << stem << "proportions.csv"
                      << std::endl;
        }
    }
    // Numbered axes over the points and the simplex, a margin for the labels.
    auto axis = [](const std::string& label, const std::vector<double>& a, const std::vector<double>& b) {
        double lo = INFINITY, hi = -INFINITY;
        for (const auto* v : {&a, &b})
            for (double x : *v) lo = std::min(lo, x), hi = std::max(hi, x);
        // The margin is 8 % of the span: points from 0 to 10 give an axis from -0.8 to 10.8. When
        // all values are equal it is their size, so 5 gives 0 to 10, and the floor of 1e-30 keeps
        // an axis at zero from having no width.
        const double m = hi > lo ? 0.08 * (hi - lo) : std::max(1e-30, std::fabs(hi));
        return NumberedAxis(label, lo - m, hi + m, 1, 7);
    };
    // NumberedAxis makes a whole new axis, so the label set earlier is handed through it.
    sf.X = axis(sf.X.Label, sf.Px, sf.Vx);
    sf.Y = axis(sf.Y.Label, sf.Py, sf.Vy);
    out.Note(WritePcaScoresFigureFiles(sf, stem + "scores", choice));
    return error;
}

int RunPca(const BatchOptions& o) {
    // A copy, so that the one factor found for the set replaces "auto" for every file in the main
    // pass. With "auto" the files are therefore run through twice.
    BatchOptions run = o;
    if (o.Smoothing == "auto") run.Smoothing = SetSmoothing(o);
    std::vector<BatchResult> results;
    BatchPass pass;
    pass.Results = &results;
    const int status = RunBatch(run, PcaFile, pass);
    const std::vector<Member> members = Members(BatchJobs(o.Files), results);
    SetOutputs out;
    const std::string e = AnalyseSet(run, members, out);
    if (!e.empty()) std::cout << "talvex --batch --pca: " << e << std::endl;
    // The series stands on the files' own parameters even without the components.
    const bool seriesFailed = !o.Series.empty() && !WriteSeries(run, results, out.Mixture).empty();
    // Any failure across the set gives 1; otherwise the status of the files' own runs is passed
    // on.
    if (!e.empty() || !out.Errors.empty() || seriesFailed) return 1;
    const std::string name = SetName(o);
    std::cout << "Components of the set in " << o.OutDir << "/" << name << "_pca_explained.csv, " << name
              << "_pca_scores.csv and their figures" << std::endl;
    return status;
}

// The files analysed as every batch run, then put in the series' order.
int RunSeries(const BatchOptions& o) {
    std::vector<BatchResult> results;
    BatchPass pass;
    pass.Results = &results;
    // The cast picks the form of AnalyseBatchFile that fits a pass, without the hooks the other
    // passes give it.
    const int status = RunBatch(o, static_cast<BatchFileFn>(AnalyseBatchFile), pass);
    return WriteSeries(o, results, {}).empty() ? status : 1;
}

}  // namespace

bool IsSetBatch(const BatchOptions& o) { return o.Stack || o.Pca > 0 || !o.Series.empty(); }

int RunSetBatch(const BatchOptions& o) {
    // CheckSetOptions refuses --stack together with either of the others, so this order settles
    // nothing for checked options. --pca does go with --series, and RunPca then writes the series
    // itself.
    if (o.Stack) return RunStack(o);
    if (o.Pca > 0) return RunPca(o);
    return RunSeries(o);
}
