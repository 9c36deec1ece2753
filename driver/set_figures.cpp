/*
 * Writes the figures of a set in each chosen format: a diagram built from a regular grid, and
 * score and series figures that arrive ready made. The grid is redrawn as square cells around its
 * nodes, so it goes through the same WriteForcFigure as a single file's diagram. EachFormat does
 * the looping for all three and goes on after a failed file, joining the error texts.
 */
#include "driver/set_figures.h"

#include <cmath>

#include "figures/figure_file.h"

namespace {

constexpr int MostFieldNumbers = 8;  // as the files' own diagrams
constexpr int MostBarNumbers = 7;

std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "; " + b; }

// write(path, format) for stem + the extension of each format of choice.
template <class Write>
std::string EachFormat(const std::string& stem, const FigureChoice& choice, const Write& write) {
    std::string errors;
    for (FigureFormat f : {FigureFormat::Png, FigureFormat::Pdf, FigureFormat::Svg})
        if (f == FigureFormat::Png ? choice.Png : f == FigureFormat::Pdf ? choice.Pdf : choice.Svg)
            errors = Join(errors, write(stem + FigureExtension(f), f));
    return errors;
}

}  // namespace

std::string WriteGridFigureFiles(const RegularGrid& g, const std::string& title, const std::string& stem,
                                 const FigureUnits& u, const std::string& barLabel, const FigureChoice& choice) {
    ForcFigure ff;
    ff.Title = title;
    ff.Colours = choice.Colours;
    ff.AspectLimit = choice.AspectLimit;
    double peak = 0;
    // Half a step on each side makes neighbouring squares meet: with a step of 0.002, a node at
    // 0.01 covers 0.009 to 0.011.
    const float h = static_cast<float>(g.Step / 2);
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            const float v = g.At(i, j);
            // A node without a value gets no cell and has no say in the peak, which a NaN must not
            // enter.
            if (std::isnan(v)) continue;
            FigureCell c;
            const float hc = static_cast<float>(g.Hc(i)), hb = static_cast<float>(g.Hb(j));
            // The offsets go round the square, so successive corners are neighbours, as in the
            // cells of result_files.cpp.
            const float dc[4] = {-h, h, h, -h}, db[4] = {-h, -h, h, h};
            for (int k = 0; k < 4; ++k) c.Hc[k] = hc + dc[k], c.Hb[k] = hb + db[k];
            c.Value = v;
            peak = std::max(peak, std::fabs(double(v)));
            ff.Cells.push_back(c);
        }
    // Must come before the axes: with NHc at 0, the unsigned NHc - 1 would wrap round.
    if (ff.Cells.empty() || g.NHc == 0) return "";
    ff.Hc = NumberedAxis(u.Hc, g.Hc(0), g.Hc(g.NHc - 1), u.FieldScale, MostFieldNumbers);
    ff.Hb = NumberedAxis(u.Hb, g.Hb(0), g.Hb(g.NHb - 1), u.FieldScale, MostFieldNumbers);
    // The largest magnitude sets both ends of the bar, so zero stays in the middle: values from -3
    // to 2 give a bar from -3 to 3.
    ff.Saturation = peak;
    ff.Bar = NumberedAxis(barLabel, -peak, peak, 1, MostBarNumbers);
    return EachFormat(stem + "_forc", choice,
                      [&](const std::string& path, FigureFormat f) { return WriteForcFigure(path, ff, choice.Size, f); });
}

std::string WritePcaScoresFigureFiles(const PcaScoresFigure& fig, const std::string& stem, const FigureChoice& choice) {
    return EachFormat(stem, choice,
                      [&](const std::string& path, FigureFormat f) { return WritePcaScoresFigure(path, fig, choice.Size, f); });
}

std::string WriteSeriesFigureFiles(const SeriesFigure& fig, const std::string& stem, const FigureChoice& choice) {
    return EachFormat(stem, choice,
                      [&](const std::string& path, FigureFormat f) { return WriteSeriesFigure(path, fig, choice.Size, f); });
}
