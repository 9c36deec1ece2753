// Bar graphs and combs of a sampled function.
#include <gtest/gtest.h>

#include <vector>

#include "display/bar_vertices.h"

namespace {

TEST(BarVertices, BarsSpanNeighbouringSamplesWithSignedBaseline) {
    const float x[] = {0, 10, 30};
    const float y[] = {2, -1, 99};  // the last value has no bar (n = 2)
    std::vector<float> vx(8), vy(8);
    std::vector<uint32_t> idx(12);
    ASSERT_EQ(BuildBarVertices(x, y, 2, 3, vx.data(), vy.data(), idx.data()), 8u);
    const float ex[] = {0, 0, 10, 10, 10, 10, 30, 30};
    const float ey[] = {1e-30f, 2, 2, 1e-30f, -1e-30f, -1, -1, -1e-30f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(vx[i], ex[i]) << i;
        EXPECT_FLOAT_EQ(vy[i], ey[i]) << i;
    }
    const uint32_t ei[] = {0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(idx[i], ei[i]) << i;
}

TEST(BarVertices, CombOfThreeNodesHasOneToothAroundTheMiddle) {
    // n = 1: one tooth at x[1], half width 0.1 * (x[2] - x[1]).
    const float x[] = {0, 10, 20};
    const float y[] = {5, -3, 7};
    std::vector<float> vx(4), vy(4);
    std::vector<uint32_t> idx(6);
    ASSERT_EQ(BuildBarVertices(x, y, 1, 4, vx.data(), vy.data(), idx.data()), 4u);
    EXPECT_FLOAT_EQ(vx[0], 9);
    EXPECT_FLOAT_EQ(vx[2], 11);
    EXPECT_FLOAT_EQ(vy[1], -3);
    EXPECT_FLOAT_EQ(vy[0], -1e-30f);
}

}  // namespace
