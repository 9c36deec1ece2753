// Last points off the field grid: which are found, how they are put back on
// the grid or left out, and the arrays that must follow.
#include <gtest/gtest.h>

#include "engine/end_points.h"
#include "test_engine_data.h"

namespace {

// Four FORCs of step 10 on M = H / 1000: the first ends on the grid, the
// second a long step past it, the third a step 0.15 short, the fourth has
// three points only (too few to judge).
std::vector<Curve> Curves() {
    auto line = [](std::vector<float> h) {
        Curve c;
        for (float x : h) c.push_back({x, x / 1000});
        return c;
    };
    return {line({70, 80, 90, 100}), line({50, 60, 70, 80, 104}), line({30, 40, 50, 60, 68.5f}),
            line({20, 30, 45})};
}

}  // namespace

TEST(EndPoints, OffTheGridByLengthOrPlace) {
    struct Case {
        double last, median;
        bool off;
    } cases[] = {{10, 10, false}, {10.9, 10, false}, {11.5, 10, true}, {12.5, 10, true},
                 {8.5, 10, true},  {10, 0, false},    {NAN, 10, false}};
    for (const Case& c : cases) EXPECT_EQ(LastStepOffGrid(c.last, c.median), c.off) << c.last << " of " << c.median;
}

TEST(EndPoints, ExtrapolatedDroppedOrKept) {
    struct Case {
        EndPointMode mode;
        std::vector<uint32_t> starts;
        float last1, last2;  // the last fields of FORCs 1 and 2 after
    } cases[] = {
        {EndPointMode::Keep, {0, 4, 9, 14, 17}, 104, 68.5f},
        {EndPointMode::Extrapolate, {0, 4, 9, 14, 17}, 90, 70},
        {EndPointMode::Drop, {0, 4, 8, 12, 15}, 80, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EndPointModeName(c.mode));
        LoadFORCs(Curves());
        AGM& a = *TheAGM;
        EXPECT_EQ(TreatEndPoints(a, c.mode), 2u);
        EXPECT_EQ(std::vector<uint32_t>(a.iStart, a.iStart + 5), c.starts);
        EXPECT_EQ(a.HData[a.iStart[2] - 1], c.last1);
        EXPECT_EQ(a.HData[a.iStart[3] - 1], c.last2);
        // Every point still on the line: the extrapolated moments too.
        for (uint32_t j = 0; j < a.iStart[4]; ++j) EXPECT_NEAR(a.MData[j], a.HData[j] / 1000, 1e-6) << j;
        EXPECT_EQ(a.FORCNet_Info->NV, c.starts[4]);
        EXPECT_EQ(a.HData[a.iStart[3]], 20);  // the short FORC untouched, moved down
    }
}

TEST(EndPoints, NamesOfTheModes) {
    EndPointMode m = EndPointMode::Keep;
    EXPECT_TRUE(EndPointModeFromName("Extrapolate", m));
    EXPECT_EQ(m, EndPointMode::Extrapolate);
    EXPECT_TRUE(EndPointModeFromName("drop", m));
    EXPECT_EQ(m, EndPointMode::Drop);
    EXPECT_FALSE(EndPointModeFromName("trim", m));
    EXPECT_EQ(EndPointLine(0, 4, EndPointMode::Drop), "End points: 0 of 4 FORCs end off the field grid");
    EXPECT_EQ(EndPointLine(2, 4, EndPointMode::Drop),
              "End points: 2 of 4 FORCs end off the field grid; their last points were left out");
}
