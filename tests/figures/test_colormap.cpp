// The density's colour map and the scan of cells into pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "figures/cell_raster.h"
#include "figures/colormap.h"

namespace {

// CIE L* of an sRGB colour: how light it looks.
double Lightness(const Rgb& c) {
    auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const double y = 0.2126 * lin(c.R) + 0.7152 * lin(c.G) + 0.0722 * lin(c.B);
    return y > 0.008856 ? 116 * std::cbrt(y) - 16 : 903.3 * y;
}

}  // namespace

TEST(Colormap, WhiteAtZeroWarmAboveCoolBelowAlikeInLightness) {
    const Rgb zero = DensityColor(0, 5);
    EXPECT_EQ(zero.R, 1);
    EXPECT_EQ(zero.G, 1);
    EXPECT_EQ(zero.B, 1);
    for (double t = 0.05; t <= 1.0001; t += 0.05) {
        const Rgb warm = DensityColor(5 * t, 5), cool = DensityColor(-5 * t, 5);
        EXPECT_GT(warm.R, warm.G) << t;
        EXPECT_GT(warm.R, warm.B) << t;
        EXPECT_GT(cool.B, cool.G) << t;
        EXPECT_GT(cool.B, cool.R) << t;
        EXPECT_NEAR(Lightness(warm), Lightness(cool), 3) << t;
        // Darker with the magnitude on both sides.
        EXPECT_LT(Lightness(warm), Lightness(DensityColor(5 * (t - 0.05), 5)) + 1e-9) << t;
    }
    // Beyond the saturation the end colours; nothing for NaN or no saturation.
    const Rgb end = DensityColor(5, 5), beyond = DensityColor(1e30, 5);
    EXPECT_EQ(end.R, beyond.R);
    EXPECT_EQ(end.B, beyond.B);
    EXPECT_EQ(DensityColor(-INFINITY, 5).B, DensityColor(-5, 5).B);
    EXPECT_EQ(DensityColor(NAN, 5).G, 1);
    EXPECT_EQ(DensityColor(1, 0).G, 1);
}

namespace {

struct Canvas8 {
    std::vector<uint32_t> px;
    CellImage im;
    Canvas8(int w, int h, double hcMax, double hbMax) : px(static_cast<std::size_t>(w) * h, 0) {
        im.Pixels = px.data();
        im.Width = w;
        im.Height = h;
        im.Stride = w;
        im.HcMin = 0;
        im.HcMax = hcMax;
        im.HbMin = 0;
        im.HbMax = hbMax;
    }
    uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * im.Width + x]; }
};

// Levels -1, 0, 1 as the colours 1, 2, 3.
const std::vector<uint32_t> ThreeLevels = {1, 2, 3};

FigureCell Quad(std::vector<float> hc, std::vector<float> hb, float v) {
    FigureCell c;
    for (int k = 0; k < 4; ++k) {
        c.Hc[k] = hc[k];
        c.Hb[k] = hb[k];
    }
    c.Value = v;
    return c;
}

}  // namespace

TEST(CellScan, CellsThatTileLeaveNoPixelOutAndNoneTwice) {
    // Thin slanted cells of uneven widths, narrower than a pixel, tiling the
    // parallelogram between Hb = Hc + 0.25 and Hb = Hc + 8.25 for Hc 0 .. 16
    // (no pixel centre on its edges), in both windings.
    Canvas8 c(16, 24, 16, 24);
    std::vector<FigureCell> cells;
    float x = 0;
    int k = 0;
    for (float w : {0.3f, 1.7f, 0.05f, 2.5f, 0.9f, 3.3f, 0.25f, 7.0f}) {
        const float x1 = x + w;
        FigureCell q = Quad({x, x1, x1, x}, {x + 0.25f, x1 + 0.25f, x1 + 8.25f, x + 8.25f}, k % 2 ? 1.0f : -1.0f);
        if (k % 3 == 0) {  // the other winding
            std::swap(q.Hc[1], q.Hc[3]);
            std::swap(q.Hb[1], q.Hb[3]);
        }
        cells.push_back(q);
        x = x1;
        ++k;
    }
    ScanCells(cells, 1, ThreeLevels, c.im);
    for (int py = 0; py < 24; ++py)
        for (int px = 0; px < 16; ++px) {
            const double hc = px + 0.5, hb = 24 - (py + 0.5);
            const bool inside = hb > hc + 0.25 && hb < hc + 8.25;
            if (inside) EXPECT_NE(c.At(px, py), 0u) << px << "," << py;
            else EXPECT_EQ(c.At(px, py), 0u) << px << "," << py;
        }
}

TEST(CellScan, ValuesToLevelsAndCellsLeftOut) {
    Canvas8 c(4, 1, 4, 1);
    const std::vector<FigureCell> cells = {
        Quad({0, 1, 1, 0}, {0, 0, 1, 1}, -7),    // beyond the saturation: the end level
        Quad({1, 2, 2, 1}, {0, 0, 1, 1}, 0.2f),  // nearest level: zero
        Quad({2, 3, 3, 2}, {0, 0, 1, 1}, NAN),   // undefined: not drawn
        Quad({3, 4, 4, 3}, {0, 0, NAN, 1}, 1),   // a corner that is no number
    };
    ScanCells(cells, 1, ThreeLevels, c.im);
    EXPECT_EQ(c.px, (std::vector<uint32_t>{1, 2, 0, 0}));
}
