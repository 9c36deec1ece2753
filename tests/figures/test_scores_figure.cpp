// The smoothing factor's scores figure: the span of its log axis, and an SVG
// that names the regions and the choice.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/figure_file.h"
#include "figures/scores_figure.h"
#include "support/scratch_dir.h"

namespace {

// Row k of excess and row k of error become one line of the figure, so error needs at least as
// many rows as excess. The first line is named "signal region" and each later one "whole map".
ScoresFigure Lines(const std::vector<std::vector<double>>& excess, const std::vector<std::vector<double>>& error) {
    ScoresFigure f;
    for (size_t k = 0; k < excess.size(); ++k) {
        ScoresLine l;
        l.Name = k == 0 ? "signal region" : "whole map";
        l.Excess = excess[k];
        l.Error = error[k];
        f.Lines.push_back(l);
    }
    // The factors run 2, 3, 4 and so on, one per score of the first line. The emptiness test comes
    // first because excess[0] does not exist for a figure without lines.
    for (size_t i = 0; !excess.empty() && i < excess[0].size(); ++i) f.Factor.push_back(2 + double(i));
    return f;
}

TEST(ScoresFigure, LogSpanHoldsEveryExcessAndItsBarInWholeDecades) {
    struct Case {
        const char* name;
        std::vector<std::vector<double>> excess, error;
        double lo, hi;
    };
    // The expected foot is one decade below that of the smallest positive excess: 1e-2 lies at -2,
    // so lo is -3. The top takes in the bar: 3 + 8 = 11 is past 10, so hi is 2.
    const Case cases[] = {
        {"one line", {{0.5, 0, 2e-3, 0.04}}, {{0.01, NAN, 1e-3, 0.02}}, -4, 0},
        {"two lines, bars reaching past a decade", {{0, 0.2}, {3, 0}}, {{NAN, 0.1}, {8, NAN}}, -2, 2},
        {"a bar below zero leaves the foot alone", {{0, 1e-2}}, {{NAN, 5e-2}}, -3, -1},
        {"only the lowest: the default span", {{0}}, {{NAN}}, -3, 0},
        {"no lines at all", {}, {}, -3, 0},
        {"unscored factors are left out", {{NAN, 0, 1e-5}}, {{NAN, NAN, NAN}}, -6, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double lo = 0, hi = 0;
        ScoresLogSpan(Lines(c.excess, c.error), lo, hi);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(hi, c.hi);
    }
}

TEST(ScoresFigure, SvgNamesTheRegionsAndTheChoice) {
    // The factors are 2 to 5, and each line's zero excess sits at its own plateau: 3 for the
    // first, 4 for the second.
    ScoresFigure f = Lines({{0.3, 0, 0.01, 0.2}, {0.8, 0.05, 0, 0.01}}, {{0.05, NAN, 0.02, 0.03}, {0.1, 0.01, NAN, 0.005}});
    f.Lines[0].Plateau = 3;
    f.Lines[1].Plateau = 4;
    f.Chosen = 3;
    f.Title = "run: smoothing factor chosen 3 (plateau of the signal region)";
    f.SF.Label = "SF (field steps)";
    f.Score.Label = "log10 of (score - lowest) / lowest";
    for (int d = -3; d <= 0; ++d) f.Score.Tics.push_back(d);
    ScratchDir dir;
    ASSERT_EQ(WriteScoresFigure(dir / "s.svg", f, FigureSize{}, FigureFormat::Svg), "");
    const std::string svg = ReadFile(dir / "s.svg");
    // The closing bracket and end tag pin each text to a whole element; the bare words "signal
    // region" would also match inside the title.
    for (const char* t : {">signal region</text>", ">whole map</text>", ">chosen: SF 3</text>",
                          ">SF (field steps)</text>", ">log10 of (score - lowest) / lowest</text>"})
        EXPECT_NE(svg.find(t), std::string::npos) << t;
}

}  // namespace
