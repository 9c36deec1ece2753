// The smoothed density on the screen: pictures of the density plot with
// each smoothing setting, and key G pressed in a live window as a user
// would, on the bundled measurement and on a generated file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/image.h"
#include "e2e/live_support.h"
#include "support/test_support.h"

namespace {

// The density plot of the bundled measurement on a background of its own
// colour, so that a cell drawn in any colour shows.
const std::string kPlot =
    "OpenGL Setup\n"
    "WindowH 0 0.4 0.4 0 0\n"
    "Subwin Preis_Type Density 1 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n"
    "SetGlobal Color ClearCol 0.2 0.4 0.6 0.2 0.4 0.6\n"
    "AGM_Read sample_micromag.agm KEEP_FIRST 0\n"
    "Plot Density Hc Hb Dis ! !\n";

// Pixels of the background colour.
int Background(const Image& img) {
    int n = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            const uint8_t* p = img.At(x, y);
            n += p[0] == 51 && p[1] == 102 && p[2] == 153;
        }
    return n;
}

TEST(SmoothingPictures, EachSettingAndBackToTheExactDensity) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/sample_micromag.agm", ReadFile(SourcePath("examples/sample_micromag.agm")));
    WriteFile(dir + "/pics.scrpt", kPlot +
                                       "SaveImage exact\n"
                                       "SetGlobal Smoothing 5\nSaveImage sf5_\n"
                                       "SetGlobal Smoothing 1\nSaveImage sf1_\n"
                                       "SetGlobal Smoothing 0\nSaveImage back\n"
                                       "Quit\n");
    const RunResult r = RunTalvex({"pics.scrpt"}, dir, "", 60);
    ASSERT_EQ(r.status, 1) << r.out;  // Quit with a display open
    EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
    ExpectInOrder(r.out, {"Wrote image exact1.png", "Smoothed density, SF 5: 2850 of 2850 cells defined\n",
                          "Wrote image sf5_1.png", "Smoothed density, SF 1: 0 of 2850 cells defined\n",
                          "Wrote image sf1_1.png", "Starting CalcPlaquettes", "Wrote image back1.png"});
    Image exact, sf5, sf1, back;
    ASSERT_TRUE(ReadPNG(dir + "/exact1.png", exact));
    ASSERT_TRUE(ReadPNG(dir + "/sf5_1.png", sf5));
    ASSERT_TRUE(ReadPNG(dir + "/sf1_1.png", sf1));
    ASSERT_TRUE(ReadPNG(dir + "/back1.png", back));
    // Back at SF 0 the picture is the exact density's, pixel for pixel.
    EXPECT_TRUE(back.RGB == exact.RGB);
    EXPECT_FALSE(sf5.RGB == exact.RGB);
    // Every cell of the exact density is drawn; at SF 1 none is defined, and
    // none is drawn: all but the frame and the axis is background.
    const int all = exact.Width * exact.Height;
    EXPECT_LT(Background(exact), 0.9 * all);
    EXPECT_GT(Background(sf1), 0.97 * all);
    EXPECT_GT(Background(sf1), Background(exact) + 0.05 * all);
}

int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

struct LiveCase {
    const char* name;
    bool generated;  // a forcgen file, else the bundled measurement
};

void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

class SmoothingKeyLive : public ::testing::TestWithParam<LiveCase> {};

// Shift+G in the window: the next frame shows the smoothed map, the title
// says so; U shows the significance; G goes back to the exact density.
TEST_P(SmoothingKeyLive, ShiftGShowsTheSmoothedMap) {
    const LiveCase& c = GetParam();
    const std::string dir = MakeTempDir();
    std::string data = "sample_micromag.agm";
    if (c.generated) {
        if (!RequireTool("python3")) return;
        data = "generated.frc";
        const std::string cmd = "python3 -B " + SourcePath("tools/forcgen.py") +
                                " --kind micromag --points 5000 --seed 9 -o " + dir + "/" + data + " > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    } else {
        WriteFile(dir + "/" + data, ReadFile(SourcePath("examples/sample_micromag.agm")));
    }
    std::string script = kPlot;
    script.replace(script.find("sample_micromag.agm"), 19, data);
    WriteFile(dir + "/live.scrpt", script +
                                       "SaveImage exact\n"
                                       "LoopWhile Forever\nDisplayFrame\n! endLoop\n"
                                       "SaveImage smoothed\n"
                                       "LoopWhile Forever\nDisplayFrame\n! endLoop\n"
                                       "SaveImage after\n"
                                       "Quit\n");
    auto printed = [&](const std::string& what) {
        return ReadFile(dir + "/.stdout").find(what) != std::string::npos;
    };
    std::string smoothTitle, significanceTitle, plainTitle;
    const live::LiveResult lr = live::RunLive({"live.scrpt"}, dir, "live", [&](const std::string& w) {
        live::Keys(w, "shift+g");
        live::WaitFor([&] { return printed("Smoothed density, SF 2: "); }, 10);
        live::WaitFor([&] {
            return !(smoothTitle = live::FirstLine("xdotool search --name 'live - smoothed density, SF 2$' "
                                                   "2>/dev/null")).empty();
        }, 10);
        live::Keys(w, "u");
        live::WaitFor([&] {
            return !(significanceTitle = live::FirstLine("xdotool search --name 'live - significance "
                                                         "\\(smoothed value / standard error\\), SF 2$' 2>/dev/null"))
                        .empty();
        }, 10);
        live::Keys(w, "u");
        live::WaitFor([&] { return Count(ReadFile(dir + "/.stdout"), "Showing the smoothed density, SF 2\n") == 2; },
                      10);
        live::Keys(w, "Escape");  // the picture of the smoothed map
        live::WaitFor([&] { return printed("Wrote image smoothed1.png"); }, 10);
        live::Keys(w, "g");
        live::WaitFor([&] { return printed("Smoothing factor now 0\n"); }, 10);
        live::WaitFor([&] { return !(plainTitle = live::FirstLine("xdotool search --name '^Talvex v1\\.83: live$' "
                                                                  "2>/dev/null")).empty(); },
                      10);
    });
    ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
    EXPECT_EQ(lr.run.status, 1) << lr.run.out;
    ExpectInOrder(lr.run.out, {"Smoothing factor now 2\nShowing the smoothed density, SF 2\n",
                               "Smoothed density, SF 2: ",
                               "Showing the significance (smoothed value / standard error), SF 2\n",
                               "Wrote image smoothed1.png", "Smoothing factor now 0\nShowing the exact density\n",
                               "Starting CalcPlaquettes", "Wrote image after1.png"});
    EXPECT_EQ(smoothTitle, lr.window);
    EXPECT_EQ(significanceTitle, lr.window);
    EXPECT_EQ(plainTitle, lr.window);
    Image exact, smoothed, after;
    ASSERT_TRUE(ReadPNG(dir + "/exact1.png", exact));
    ASSERT_TRUE(ReadPNG(dir + "/smoothed1.png", smoothed));
    ASSERT_TRUE(ReadPNG(dir + "/after1.png", after));
    EXPECT_FALSE(smoothed.RGB == exact.RGB);
    EXPECT_TRUE(after.RGB == exact.RGB);
}

INSTANTIATE_TEST_SUITE_P(Data, SmoothingKeyLive,
                         ::testing::Values(LiveCase{"BundledMeasurement", false}, LiveCase{"GeneratedFile", true}),
                         [](const ::testing::TestParamInfo<LiveCase>& i) { return std::string(i.param.name); });

}  // namespace
