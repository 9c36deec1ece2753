// A hysteron swept by a script loop, as examples/sweep_hysteron.scrpt does:
// the frame of each pass shows the density of that pass, not of the one
// before, and not both.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "display/image.h"
#include "support/test_support.h"

namespace {

// One density plot in the (Hc, Hb) plane, 512 x 512 pixels on the test
// screen. Each pass synthesizes the hysteron at Hb = Hb0, draws its frame,
// then takes a picture.
std::string SweepScript(int passes) {
    return "OpenGL Setup\n"
           "WindowH 0 0.5 0.5 -1 -1\n"
           "Subwin Preis_Type Density 1 1\n"
           "EndStripe\n"
           "!\n"
           "GL..Finish\n"
           "AllocateGrid -1000 1000 100 1000 1000\n"
           "Plot Density Hc Hb Dis ! !\n"
           "Verbose on\n"
           "LSet Hb0 -200\n"
           "LoopWhile Hb0 < " + std::to_string(-200 + 400 * (passes - 1) + 1) + " 400\n"
           "Synthesize\n"
           "Hyster0 300 0 1\n"
           "! next\n"
           "DisplayFrame\n"
           "SaveImage pass\n"
           "! endLoop\n"
           "Quit\n";
}

bool Lit(const uint8_t* p) { return p[0] > 150 && p[1] > 60 && p[1] < 200 && p[2] < 60; }

struct Box {
    int x0 = 1 << 20, x1 = -1, y0 = 1 << 20, y1 = -1, n = 0;
    double cx() const { return (x0 + x1) / 2.0; }
    double cy() const { return (y0 + y1) / 2.0; }
};

Box LitBox(const Image& img) {
    Box b;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x)
            if (Lit(img.At(x, y))) {
                ++b.n;
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

struct Pass {
    RunResult run;
    Image img;
};

Pass Run(int passes) {
    Pass p;
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/sweep.scrpt", SweepScript(passes));
    p.run = RunTalvex({"sweep.scrpt"}, dir, "", 60);
    EXPECT_EQ(p.run.status, 1) << p.run.out;
    EXPECT_EQ(p.run.out.find("!Error:"), std::string::npos) << p.run.out;
    EXPECT_TRUE(ReadPNG(dir + "/pass1.png", p.img)) << p.run.out;
    return p;
}

// Each run once, shared by the tests.
const Pass& RunPasses(int passes) {
    static const Pass one = Run(1), two = Run(2);
    return passes == 1 ? one : two;
}

TEST(Sweep, EachPassShowsItsOwnDensity) {
    const Pass &one = RunPasses(1), &two = RunPasses(2);
    ASSERT_EQ(one.img.Width, 512);
    ASSERT_EQ(two.img.Width, 512);
    const Box a = LitBox(one.img), b = LitBox(two.img);
    ASSERT_GT(a.n, 20);
    ASSERT_GT(b.n, 20);
    // The cell of 100 x 100 in (H, HR) spans 100 in Hc and in Hb; the plot
    // has equal scales, so its width gives the pixels per field unit.
    const double perUnit = (a.x1 - a.x0 + 1) / 100.0;
    // Hb0 went from -200 to 200: the cell moved up by 400 and not sideways,
    // and only one cell is lit (the first pass's moments were not kept).
    EXPECT_NEAR(a.cy() - b.cy(), 400 * perUnit, 0.2 * 400 * perUnit);
    EXPECT_NEAR(a.cx(), b.cx(), 2);
    EXPECT_NEAR(b.y1 - b.y0, a.y1 - a.y0, 2);
    EXPECT_FALSE(Lit(two.img.At(static_cast<int>(a.cx()), static_cast<int>(a.cy()))));
}

// The frame that DisplayFrame draws in a pass comes after that pass's
// plaquettes were computed; the picture then needs no recomputation.
TEST(Sweep, DisplayFrameDrawsTheNewPlaquettes) {
    const Pass& two = RunPasses(2);
    const std::string& out = two.run.out;
    std::size_t at = 0;
    for (int pass = 1; pass <= 2; ++pass)
        for (const char* step : {"Starting Synth()", "Starting CalcPlaquettes", "Start DisplayAll", "Start DisplayAll",
                                 "Wrote image pass1.png"}) {
            const std::size_t found = out.find(step, at);
            ASSERT_NE(found, std::string::npos) << "pass " << pass << ": missing " << step << "\n" << out;
            if (std::string(step) == "Start DisplayAll" && out.find("Starting CalcPlaquettes", at) < found)
                ADD_FAILURE() << "pass " << pass << ": the picture's frame recomputed the plaquettes";
            at = found + 1;
        }
}

}  // namespace
