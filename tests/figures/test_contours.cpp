// Contour lines by marching squares.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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

}  // namespace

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
