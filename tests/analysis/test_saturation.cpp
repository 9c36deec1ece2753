// The automatic colour saturation: the densest plaquettes are counted in
// bins of powers of two below MaxDens until they reach the fraction of the
// vertices asked for; OverSat is 2 to the number of bins that took.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "engine/saturation.h"

namespace {

// Plaquettes of the given densities, six vertices each. Only a plaquette's
// first vertex counts, so the other five carry a value that would land in
// the densest bin if it were counted.
std::vector<float> Plaquettes(const std::vector<std::pair<float, int>>& groups) {
    std::vector<float> v;
    for (const auto& g : groups)
        for (int n = 0; n < g.second; ++n) {
            v.push_back(g.first);
            for (int k = 1; k < 6; ++k) v.push_back(1e9f);
        }
    return v;
}

struct SatCase {
    const char* what;
    std::vector<std::pair<float, int>> groups;  // (density, plaquettes) with MaxDens 1
    float fraction;
    float overSat;
};

TEST(AutoSaturation, BinsOfTheDensestPlaquettesReachTheTarget) {
    const SatCase cases[] = {
        {"nothing asked for", {{0.9f, 10}}, 0, 1},
        // 1000 plaquettes, 6000 vertices: the target is 6.
        {"0.001 of 1000 plaquettes, densest bin short of 6", {{0.9f, 4}, {0.3f, 3}, {0.001f, 993}}, 0.001f, 4},
        {"0.001 of 1000 plaquettes, densest bin holds 6", {{0.9f, 6}, {0.3f, 3}, {0.001f, 991}}, 0.001f, 2},
        {"0.001 of 1000 plaquettes, bins between are empty", {{0.9f, 1}, {0.01f, 5}, {0.001f, 994}}, 0.001f, 128},
        {"negative densities count by their size", {{-0.9f, 6}, {0.001f, 994}}, 0.001f, 2},
        {"a target beyond the plaquettes takes all ten bins", {{0.9f, 10}}, 1, 1024},
        // FracSat takes any float; the target must not overflow its count.
        {"a huge fraction takes all ten bins", {{0.9f, 10}}, 1e30f, 1024},
        {"an infinite fraction takes all ten bins", {{0.9f, 10}}, std::numeric_limits<float>::infinity(), 1024},
        {"a negative fraction asks for nothing", {{0.9f, 10}}, -1e30f, 1},
        {"a NaN fraction asks for nothing", {{0.9f, 10}}, std::numeric_limits<float>::quiet_NaN(), 1},
        // Bin 0 is d >= MaxDens/2; bin 8 starts at MaxDens/512, below is bin 9.
        {"half of MaxDens is the densest bin", {{0.5f, 6}, {0.001f, 994}}, 0.001f, 2},
        {"just below half is the next bin", {{0.4999f, 6}, {0.001f, 994}}, 0.001f, 4},
        {"MaxDens/512 is bin 8", {{1.0f / 512, 6}, {0.0f, 994}}, 0.001f, 512},
        {"below MaxDens/512 is bin 9", {{0.0019f, 6}, {0.0f, 994}}, 0.001f, 1024},
    };
    for (const SatCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> dens = Plaquettes(c.groups);
        EXPECT_EQ(AutoSaturation(dens.data(), static_cast<uint32_t>(dens.size()), 1.0f, c.fraction), c.overSat);
    }
}

TEST(AutoSaturation, TargetBeyondSixteenBitsDoesNotWrap) {
    // 20000 plaquettes, 120000 vertices: 0.6 of them is 72000, past what a
    // 16-bit count holds (it would wrap to 6464, met by the densest bin).
    // The bins count plaquettes, so no number of bins reaches the target.
    const std::vector<float> dens = Plaquettes({{0.9f, 12000}, {0.001f, 8000}});
    EXPECT_EQ(AutoSaturation(dens.data(), static_cast<uint32_t>(dens.size()), 1.0f, 0.6f), 1024);
}

// Cells of the smoothed density whose window held too little are NaN: they
// are not drawn, so they count neither in the bins nor in the target.
TEST(AutoSaturation, UndefinedCellsAreLeftOut) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<std::pair<float, int>> groups;
        float fraction;
        float overSat;
    };
    const Case cases[] = {
        // 10 cells of 1000 defined: the target is 0.1 of their 60 vertices,
        // 6, which the densest two bins reach (of all 6000 vertices it would
        // be 600, and the NaN cells would fill the densest bin).
        {"most cells undefined", {{0.9f, 4}, {0.3f, 6}, {nan, 990}}, 0.1f, 4},
        // The target is 1 of 36 vertices: the NaN cells would have met it in bin 0.
        {"undefined cells do not land in the densest bin", {{nan, 994}, {0.3f, 6}}, 1.0f / 36, 4},
        {"every cell undefined", {{nan, 100}}, 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<float> dens = Plaquettes(c.groups);
        EXPECT_EQ(AutoSaturation(dens.data(), static_cast<uint32_t>(dens.size()), 1.0f, c.fraction), c.overSat);
    }
}

}  // namespace
