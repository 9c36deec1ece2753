// Contour lines by marching squares: at the levels asked for, and the
// significance line around the cells whose density passes twice its error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/field_window.h"
#include "engine/grid_means.h"
#include "figures/contours.h"

namespace {

RegularGrid Grid(uint32_t nhc, uint32_t nhb, std::vector<float> dens) {
    RegularGrid g;
    g.Hc0 = 0;
    g.Hb0 = 0;
    g.Step = 1;
    g.NHc = nhc;
    g.NHb = nhb;
    g.Dens = std::move(dens);
    return g;
}

// A FORC-like map on 30 x 24 nodes of step 2: a positive peak of 5 at
// (Hc 30, Hb 0), a negative lobe below it, a ripple of noise, and the
// measured triangle's edge (undefined nodes where Hb < -Hc - 4).
RegularGrid PeakMap() {
    RegularGrid g = Grid(30, 24, {});
    g.Hc0 = 1;
    g.Hb0 = -23;
    g.Step = 2;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            const double hc = g.Hc(i), hb = g.Hb(j);
            const double peak = 5 * std::exp(-((hc - 30) * (hc - 30) + hb * hb) / 200);
            const double lobe = -1.5 * std::exp(-((hc - 20) * (hc - 20) + (hb + 12) * (hb + 12)) / 40);
            const double ripple = 0.05 * std::sin(1.7 * i + 2.3 * j);
            g.Dens.push_back(hb < -hc - 4 ? NAN : static_cast<float>(peak + lobe + ripple));
        }
    return g;
}

}  // namespace

// Every vertex of a contour lies on an edge between two nodes on either side
// of its level, where the straight line between their values meets it; every
// such edge of a square with four defined nodes has one; and each fraction
// of the peak the map crosses draws a line.
TEST(Contours, AtTheFractionsAskedWhereTheGridCrossesThem) {
    const RegularGrid g = PeakMap();
    const std::vector<double> fractions = {0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 0.9};
    const std::vector<double> levels = LevelsAtFractions(g, fractions);
    ASSERT_EQ(levels.size(), fractions.size());
    const float peak = *std::max_element(g.Dens.begin(), g.Dens.end(), [](float a, float b) {
        return std::isnan(a) || (!std::isnan(b) && a < b);
    });
    auto defined = [&](long i, long j) {
        return i >= 0 && j >= 0 && i < long(g.NHc) && j < long(g.NHb) && !std::isnan(g.At(i, j));
    };
    auto squareDefined = [&](long i, long j) {
        return defined(i, j) && defined(i + 1, j) && defined(i, j + 1) && defined(i + 1, j + 1);
    };
    for (std::size_t k = 0; k < levels.size(); ++k) {
        const double level = levels[k];
        SCOPED_TRACE(fractions[k]);
        EXPECT_DOUBLE_EQ(level, fractions[k] * peak);
        const std::vector<FigureSegment> s = ContourSegments(g, {level});
        EXPECT_FALSE(s.empty());
        std::vector<std::pair<double, double>> ends;
        for (const FigureSegment& p : s) ends.push_back({p.Hc0, p.Hb0}), ends.push_back({p.Hc1, p.Hb1});
        for (const auto& [hc, hb] : ends) {
            const double u = (hc - g.Hc0) / g.Step, w = (hb - g.Hb0) / g.Step;
            const bool onColumn = std::fabs(u - std::round(u)) < 1e-9, onRow = std::fabs(w - std::round(w)) < 1e-9;
            ASSERT_TRUE(onColumn || onRow) << hc << ", " << hb << " is on no edge";
            // The edge's nodes a (lower) and b, and where along it the vertex lies.
            const long i0 = onColumn ? std::lround(u) : static_cast<long>(std::floor(u));
            const long j0 = onColumn ? static_cast<long>(std::floor(w)) : std::lround(w);
            const long i1 = onColumn ? i0 : i0 + 1, j1 = onColumn ? j0 + 1 : j0;
            ASSERT_TRUE(defined(i0, j0) && defined(i1, j1)) << hc << ", " << hb;
            const double va = g.At(i0, j0), vb = g.At(i1, j1);
            EXPECT_TRUE((va >= level) != (vb >= level)) << va << " and " << vb << " about " << level;
            const double t = onColumn ? w - j0 : u - i0;
            EXPECT_NEAR(t, (level - va) / (vb - va), 1e-6) << hc << ", " << hb;
        }
        // Each crossed edge of a whole square carries a vertex at its crossing.
        int crossed = 0;
        for (long j = 0; j < long(g.NHb); ++j)
            for (long i = 0; i < long(g.NHc); ++i)
                for (const bool up : {false, true}) {
                    const long i1 = up ? i : i + 1, j1 = up ? j + 1 : j;
                    if (!defined(i, j) || !defined(i1, j1)) continue;
                    const bool whole = up ? squareDefined(i - 1, j) || squareDefined(i, j)
                                          : squareDefined(i, j - 1) || squareDefined(i, j);
                    const double va = g.At(i, j), vb = g.At(i1, j1);
                    if (!whole || (va >= level) == (vb >= level)) continue;
                    ++crossed;
                    const double t = (level - va) / (vb - va);
                    const double hc = g.Hc(i) + (up ? 0 : t * g.Step), hb = g.Hb(j) + (up ? t * g.Step : 0);
                    const bool found = std::any_of(ends.begin(), ends.end(), [&](const std::pair<double, double>& e) {
                        return std::fabs(e.first - hc) < 1e-6 && std::fabs(e.second - hb) < 1e-6;
                    });
                    EXPECT_TRUE(found) << "no vertex at " << hc << ", " << hb;
                }
        EXPECT_GT(crossed, 0);
    }
    // A map with no positive node has no levels.
    EXPECT_TRUE(LevelsAtFractions(Grid(2, 1, {-1, NAN}), fractions).empty());
}

TEST(Contours, LevelCrossingsOnTheEdges) {
    // density = Hc on 3 x 2 nodes: the level 1.5 is the line Hc = 1.5.
    const std::vector<FigureSegment> s = ContourSegments(Grid(3, 2, {0, 1, 2, 0, 1, 2}), {1.5});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_DOUBLE_EQ(s[0].Hc0, 1.5);
    EXPECT_DOUBLE_EQ(s[0].Hc1, 1.5);
    EXPECT_DOUBLE_EQ(std::fabs(s[0].Hb1 - s[0].Hb0), 1);
}

TEST(Contours, UndefinedCornersAndSaddles) {
    // A square with an undefined corner gets no piece.
    EXPECT_TRUE(ContourSegments(Grid(2, 2, {0, 2, NAN, 2}), {1}).empty());
    // Saddle: corners 0 and 2 high. A high mean joins them: the pieces cut
    // off the low corners 1 (lower right) and 3 (upper left).
    struct Case {
        float high;
        bool joined;
    };
    for (const Case& c : {Case{3, true}, Case{1.2f, false}}) {
        const std::vector<FigureSegment> s = ContourSegments(Grid(2, 2, {c.high, 0, 0, c.high}), {1});
        ASSERT_EQ(s.size(), 2u);
        for (const FigureSegment& p : s) {
            const double mhc = (p.Hc0 + p.Hc1) / 2, mhb = (p.Hb0 + p.Hb1) / 2;
            // Around a low corner, (1, 0) or (0, 1), when joined; else around a high one.
            const bool nearLow = std::fabs(mhc - mhb) > 0.5;
            EXPECT_EQ(nearLow, c.joined) << "piece at " << mhc << ", " << mhb;
        }
    }
    EXPECT_EQ(ContourLevels(4, 3), (std::vector<double>{-3, -2, -1, 1, 2, 3}));
    EXPECT_TRUE(ContourLevels(0, 3).empty());
}

namespace {

// Whether (hc, hb) lies inside the closed lines of the pieces: a ray
// towards higher Hc crosses them an odd number of times.
bool Inside(const std::vector<FigureSegment>& pieces, double hc, double hb) {
    bool in = false;
    for (const FigureSegment& p : pieces) {
        if ((p.Hb0 > hb) == (p.Hb1 > hb)) continue;
        const double at = p.Hc0 + (hb - p.Hb0) / (p.Hb1 - p.Hb0) * (p.Hc1 - p.Hc0);
        if (at > hc) in = !in;
    }
    return in;
}

double DistanceToPieces(const std::vector<FigureSegment>& pieces, double hc, double hb) {
    double best = INFINITY;
    for (const FigureSegment& p : pieces) {
        const double dx = p.Hc1 - p.Hc0, dy = p.Hb1 - p.Hb0, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((hc - p.Hc0) * dx + (hb - p.Hb0) * dy) / len2, 0.0, 1.0) : 0;
        best = std::min(best, std::hypot(hc - p.Hc0 - t * dx, hb - p.Hb0 - t * dy));
    }
    return best;
}

}  // namespace

// The significance line as the batch draws it: the cells' smoothed density
// and standard error on the grid, cut to the window, the contour at 2. A
// cell whose density passes twice its error lies inside the line, one below
// outside, but for cells within three quarters of a field step of the line.
TEST(SignificanceLine, EnclosesTheCellsAboveTwiceTheirError) {
    // FORCs from HR = 0 down to -200 in steps of 5, measured up to H = 200;
    // a smooth peak at Hc 60, Hb 0 with an error that grows with Hb, so the
    // line is no level of the density alone.
    const double step = 5;
    std::vector<DensityCell> density, error;
    for (double hrf = 0; hrf > -200; hrf -= step)
        for (double h = hrf; h < 200; h += step) {
            const double hc = (h + step / 2 - (hrf - step / 2)) / 2, hb = (h + step / 2 + hrf - step / 2) / 2;
            const double d = 4 * std::exp(-((hc - 60) * (hc - 60) + hb * hb) / (2 * 30 * 30));
            const double e = 1 + hb / 100;
            const DensityCell c{float(h), float(h + step), float(hrf - step), float(hrf), float(d)};
            density.push_back(c);
            error.push_back({c.H1, c.H2, c.HRg, c.HRf, float(e)});
        }
    RegularGrid sig;
    ASSERT_EQ(SignificanceOnGrid(density, error, step, sig), "");
    FieldWindow w;
    w.HcMin = 0, w.HcMax = 120, w.HbMin = -60, w.HbMax = 60;
    const std::vector<FigureSegment> line = ContourSegments(CropGrid(sig, w), {2.0});
    ASSERT_FALSE(line.empty());
    int above = 0, below = 0;
    for (std::size_t k = 0; k < density.size(); ++k) {
        const DensityCell& c = density[k];
        const double hc = (double(c.H1) + c.H2 - c.HRf - c.HRg) / 4, hb = (double(c.H1) + c.H2 + c.HRf + c.HRg) / 4;
        if (hc < w.HcMin || hc > w.HcMax || hb < w.HbMin || hb > w.HbMax) continue;
        const bool significant = c.Dens > 2 * error[k].Dens;
        (significant ? above : below)++;
        if (Inside(line, hc, hb) == significant) continue;
        EXPECT_LT(DistanceToPieces(line, hc, hb), 0.75 * step)
            << (significant ? "outside" : "inside") << " the line: cell at " << hc << ", " << hb;
    }
    EXPECT_GT(above, 50);
    EXPECT_GT(below, 50);
}
