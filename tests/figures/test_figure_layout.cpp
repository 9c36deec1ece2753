// The FORC diagram's layout: tics at round steps with a number each, text
// boxes of the title, labels, numbers, colour bar and caption that never
// meet and stay on the page (as the SVG places them), a coarser step where
// the numbers would crowd, and a plot shape that follows the field window.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "engine/density_cells.h"
#include "figures/figure_file.h"
#include "figures/figure_units.h"
#include "figures/forc_figure.h"
#include "figures/label_tics.h"
#include "figures/page.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

struct Box {
    double X0, Y0, X1, Y1;
    std::string Text;
};

bool Meet(const Box& a, const Box& b) {
    const double e = 0.05;  // pt: boxes that touch are apart
    return a.X0 < b.X1 - e && b.X0 < a.X1 - e && a.Y0 < b.Y1 - e && b.Y0 < a.Y1 - e;
}

std::string Unescaped(std::string s) {
    for (auto [from, to] : {std::pair<std::string, std::string>{"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}}) {
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) s.replace(at, from.size(), to);
    }
    return s;
}

// The ink box of every <text> of an SVG page, with the font's metrics.
std::vector<Box> TextBoxes(const std::string& svg, Canvas& c) {
    static const std::regex text(
        "<text x=\"([^\"]+)\" y=\"([^\"]+)\" font-size=\"([^\"]+)\" text-anchor=\"(\\w+)\""
        "( font-weight=\"bold\")?( transform=\"rotate[^\"]*\")?>([^<]*)</text>");
    std::vector<Box> boxes;
    for (std::sregex_iterator m(svg.begin(), svg.end(), text), end; m != end; ++m) {
        const double x = std::stod((*m)[1]), y = std::stod((*m)[2]), size = std::stod((*m)[3]);
        const std::string anchor = (*m)[4];
        const bool bold = (*m)[5].matched, vertical = (*m)[6].matched;
        const std::string s = Unescaped((*m)[7]);
        UseFont(c, size, bold);
        cairo_text_extents_t e;
        cairo_text_extents(c.Cr, s.c_str(), &e);
        const double a = anchor == "start" ? 0 : anchor == "end" ? 1 : 0.5;
        const double dx0 = -a * e.x_advance + e.x_bearing, dx1 = dx0 + e.width;
        const double dy0 = e.y_bearing, dy1 = e.y_bearing + e.height;
        if (vertical) boxes.push_back({x + dy0, y - dx1, x + dy1, y - dx0, s});
        else boxes.push_back({x + dx0, y + dy0, x + dx1, y + dy1, s});
    }
    return boxes;
}

// A diagram of one cell over the window, its axes numbered as the batch
// numbers them: round steps in the printed unit.
ForcFigure WindowFigure(int unitSystem, double hcMax, double hbHalf, double peak, const std::string& title) {
    const FigureUnits u = FigureUnitsFor(unitSystem);
    ForcFigure f;
    f.Title = title;
    auto axis = [](const std::string& label, double lo, double hi, double scale, int most) {
        FigureAxis a{label, lo, hi, scale, {}};
        for (double t : LabelTicValues(lo * scale, hi * scale, most)) a.Tics.push_back(t / scale);
        return a;
    };
    f.Hc = axis(u.Hc, 0, hcMax, u.FieldScale, 8);
    f.Hb = axis(u.Hb, -hbHalf, hbHalf, u.FieldScale, 8);
    const float h = static_cast<float>(hcMax / 4);
    f.Cells = FigureCellsOf({DensityCell{h, 2 * h, -2 * h, -h, static_cast<float>(peak)}});
    f.Saturation = peak;
    f.Bar = axis(u.Density, -peak, peak, 1, 7);
    f.AspectLimit = 2;
    f.Caption = "contours at 5, 10, 20, 30, 50, 70, 90 % of the peak; dashed: density twice its standard error";
    return f;
}

}  // namespace

TEST(LabelTics, RoundStepsWithinTheLimit) {
    struct Case {
        double lo, hi;
        int most;
        std::vector<double> tics;
    } cases[] = {
        {0, 200, 8, {0, 50, 100, 150, 200}},
        {-1850, 270, 8, {-1500, -1000, -500, 0}},
        {-100, 100, 7, {-100, -50, 0, 50, 100}},
        {0, 1, 8, {0, 0.2, 0.4, 0.6, 0.8, 1}},
        {-3.7e-8, 3.7e-8, 7, {-3e-8, -2e-8, -1e-8, 0, 1e-8, 2e-8, 3e-8}},
        {0.5, 0.9, 8, {0.5, 0.6, 0.7, 0.8, 0.9}},
        {1, 1, 8, {}},
        {0, NAN, 8, {}},
        {5, 1, 8, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> t = LabelTicValues(c.lo, c.hi, c.most);
        ASSERT_EQ(t.size(), c.tics.size()) << c.lo << " .. " << c.hi;
        for (std::size_t k = 0; k < t.size(); ++k) EXPECT_NEAR(t[k], c.tics[k], 1e-9 * std::fabs(c.hi)) << c.lo;
    }
}

TEST(FigureLayout, NoTextMeetsAnotherOverFieldRangesUnitsAndPeaks) {
    struct Case {
        int unitSystem;
        double hcMax, hbHalf, peak;
        const char* title;
    } cases[] = {
        {0, 200, 200, 3.7e-8, "MSM17591_FORC_long_sample_name"},
        {0, 1000, 1850, 1.2e-5, "run7"},
        {1, 0.1, 0.1, 2.5e-2, "lakeshore_basalt_05"},
        {1, 0.02, 0.3, 450, "x"},
        {0, 5000, 100, 1.0, "wide"},
        {0, 50, 50, 8.8e-12, "a_long_title_that_reaches_over_the_colour_bar_of_the_diagram"},
    };
    ScratchDir dir;
    for (const FigureSize size : {FigureSize{}, FigureSize{90, 70, 300}}) {
        MeasuringPage page(size, FigureFormat::Svg);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.title) + ", width " + std::to_string(size.WidthMm));
            const ForcFigure f = WindowFigure(c.unitSystem, c.hcMax, c.hbHalf, c.peak, c.title);
            const std::string path = dir / "f.svg";
            ASSERT_EQ(WriteForcFigure(path, f, size, FigureFormat::Svg), "");
            const std::string svg = ReadFile(path);
            const std::vector<Box> boxes = TextBoxes(svg, page.Canvas());
            ASSERT_GE(boxes.size(), 8u);
            // Every text on the page.
            std::smatch m;
            ASSERT_TRUE(std::regex_search(svg, m, std::regex("width=\"([0-9.]+)pt\" height=\"([0-9.]+)pt\"")));
            const double w = std::stod(m[1]), h = std::stod(m[2]);
            for (const Box& b : boxes)
                EXPECT_TRUE(b.X0 >= 0 && b.Y0 >= 0 && b.X1 <= w && b.Y1 <= h)
                    << "'" << b.Text << "' at " << b.X0 << ".." << b.X1 << ", " << b.Y0 << ".." << b.Y1;
            for (std::size_t i = 0; i < boxes.size(); ++i)
                for (std::size_t j = i + 1; j < boxes.size(); ++j)
                    EXPECT_FALSE(Meet(boxes[i], boxes[j])) << "'" << boxes[i].Text << "' and '" << boxes[j].Text << "'";
        }
    }
}

TEST(FigureLayout, PlotShapeFollowsTheWindowWithinALimit) {
    struct Case {
        double hcMax, hbHalf, limit;
        double heightOverWidth;
    } cases[] = {
        {200, 100, 2, 1.0},   // Hb spans 200 as Hc does
        {200, 400, 2, 2.0},   // 800 over 200, held at 2
        {200, 400, 0, 4.0},   // equal field scales
        {1000, 100, 2, 0.5},
    };
    for (const Case& c : cases) {
        ForcFigure f = WindowFigure(0, c.hcMax, c.hbHalf, 1e-6, "shape");
        f.AspectLimit = c.limit;
        const ForcPlacement p = PlaceForcFigure(f, FigureSize{});
        ASSERT_EQ(p.Error, "");
        EXPECT_NEAR((p.Y1 - p.Y0) / (p.X1 - p.X0), c.heightOverWidth, 0.05) << c.hcMax << " x " << c.hbHalf;
        EXPECT_DOUBLE_EQ(p.HcMax, c.hcMax);
        EXPECT_DOUBLE_EQ(p.HbMin, -c.hbHalf);
    }
}

TEST(FigureLayout, ANarrowPlotTakesACoarserStepForItsNumbers) {
    // Hc 0 .. 1000 in steps of 200 on a plot half as wide as it is high, on
    // a small page: the numbers would crowd, so the step grows to 500 and
    // every tic keeps its number.
    ScratchDir dir;
    const ForcFigure f = WindowFigure(0, 1000, 1850, 1e-6, "narrow");
    ASSERT_EQ(f.Hc.Tics.size(), 6u);
    const ForcPlacement p = PlaceForcFigure(f, FigureSize{90, 70, 300});
    ASSERT_EQ(p.Error, "");
    EXPECT_EQ(p.HcTics, (std::vector<double>{0, 500, 1000}));
    const std::string path = dir / "n.svg";
    ASSERT_EQ(WriteForcFigure(path, f, FigureSize{90, 70, 300}, FigureFormat::Svg), "");
    const std::string svg = ReadFile(path);
    for (const char* number : {">0</text>", ">500</text>", ">1000</text>"}) EXPECT_NE(svg.find(number), std::string::npos) << number;
    // The wide default page keeps the finer step.
    EXPECT_EQ(PlaceForcFigure(f, FigureSize{}).HcTics.size(), 6u);
}
