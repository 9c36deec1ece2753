// The whole chain on screen, judged from the pictures the program writes of
// its windows (SaveImage writes the back buffer just before it is shown).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "display/image.h"
#include "support/test_support.h"

namespace {

struct Rgb {
    int r, g, b;
};

bool Near(const uint8_t* p, Rgb c, int tol = 6) {
    return std::abs(p[0] - c.r) <= tol && std::abs(p[1] - c.g) <= tol && std::abs(p[2] - c.b) <= tol;
}

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 128, 0}, kOrange{255, 128, 0};

int CountIn(const Image& img, int x0, int x1, int y0, int y1, Rgb c) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (Near(img.At(x, y), c)) ++n;
    return n;
}

// Two plots side by side in a 640 x 320 window on the 1280 x 1024 test
// screen (f = 320 pixels per layout unit), and a third plot that no Plot
// line prepares: it stays hidden and draws nothing.
const char* kWindow =
    "OpenGL Setup\n"
    "WindowH 0 0.5 0.5 -1 -1\n"
    "Subwin HM_Type FORCs 1 1\n"
    "Subwin Preis_Type Density 1 1\n"
    "EndStripe\n"
    "Subwin Graph_Type Unused 2 0.5\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n";

// One hysteron switching down at -300 and up at 200, on a grid of step 100.
const char* kHysteron =
    "AllocateGrid -1000 1000 100 1000 1000\n"
    "Synthesize\n"
    "Hysteron -300 200 1\n"
    "!\n";

struct Shot {
    RunResult run;
    Image img;
};

// Runs the script (which ends with "SaveImage shot" and "Quit") in a fresh
// directory and reads the picture of the first window.
Shot RunShot(const std::string& script) {
    Shot s;
    std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", script);
    s.run = RunTalvex({"test.scrpt"}, dir);
    EXPECT_EQ(s.run.status, 1) << s.run.out;  // "Quit" with a display
    EXPECT_EQ(s.run.out.find("!Error:"), std::string::npos) << s.run.out;
    EXPECT_NE(s.run.out.find("Wrote image shot1.png"), std::string::npos) << s.run.out;
    EXPECT_TRUE(ReadPNG(dir + "/shot1.png", s.img));
    return s;
}

// Rows of the two plots in the picture (the unused plot fills the top 160 rows).
constexpr int kTop = 160, kBottom = 480, kMid = 320;

TEST(DisplayChain, SingleHysteronLightsOneCellAtSaturation) {
    Shot s = RunShot(std::string(kWindow) + kHysteron +
                 "Plot FORCs H M Dis ! !\n"
                 "Plot Density H HR Dis ! !\n"
                 "SaveImage shot\nQuit\n");
    const Image& img = s.img;
    ASSERT_EQ(img.Width, 640);
    ASSERT_EQ(img.Height, 480);
    // The density plot is lit in PosCol in one region of about one cell
    // (100 x 100 field units at about 0.15 pixels per unit), black elsewhere.
    int x0 = 640, x1 = 0, y0 = 480, y1 = 0, lit = 0;
    for (int y = kTop; y < kBottom; ++y)
        for (int x = kMid; x < 640; ++x)
            if (Near(img.At(x, y), kOrange)) {
                ++lit;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    EXPECT_GT(lit, 50);
    EXPECT_LT(x1 - x0, 25);
    EXPECT_LT(y1 - y0, 25);
    // The cell lies right of H = 0 (up-switching at 200) and below HR = 0
    // (down-switching at -300): the right half and the lower half of the plot.
    EXPECT_GT(x0, kMid + 160);
    EXPECT_GT(y0, kTop + 160);
    // Away from axes, frames and the cell the plot shows the background.
    EXPECT_TRUE(Near(img.At(kMid + 40, kTop + 40), kBlack));
    EXPECT_EQ(CountIn(img, kMid + 10, 630, kTop + 10, kBottom - 10, kRed), 0);
}

TEST(DisplayChain, FramesMarqueeForcLinesAndHiddenPlot) {
    Shot s = RunShot(std::string(kWindow) + kHysteron +
                 "Plot Density H HR Dis ! !\n"
                 "Plot FORCs H M Dis ! !\n"
                 "SaveImage shot\nQuit\n");
    const Image& img = s.img;
    ASSERT_EQ(img.Width, 640);
    // FORCs was prepared last and is selected: its frame and marquee are red
    // (two lines inside its left edge), the density plot's frame is BoxCol.
    const int row = 400;
    EXPECT_GE(CountIn(img, 0, 8, row, row + 1, kRed), 2);
    EXPECT_EQ(CountIn(img, 0, 8, row, row + 1, kGreen), 0);
    EXPECT_GE(CountIn(img, 632, 640, row, row + 1, kGreen), 1);
    EXPECT_EQ(CountIn(img, 632, 640, row, row + 1, kRed), 0);
    // FORC lines in FORCCol.
    EXPECT_GT(CountIn(img, 10, 310, kTop + 10, kBottom - 10, kWhite), 200);
    // The plot without a Plot line is hidden: nothing at all is drawn there.
    EXPECT_EQ(CountIn(img, 0, 640, 0, kTop - 1, kBlack), 640 * (kTop - 1));
}

TEST(DisplayChain, LightSchemeColoursFromTheScript) {
    // ClearCol of scheme 0 set to white: the background follows.
    Shot s = RunShot(std::string(kWindow) + "SetGlobal Color ClearCol 1 1 1 1 1 1\n" + kHysteron +
                 "Plot FORCs H M Dis ! !\nSaveImage shot\nQuit\n");
    EXPECT_TRUE(Near(s.img.At(100, 20), kWhite));
    EXPECT_TRUE(Near(s.img.At(400, 300), kWhite));
}

TEST(DisplayChain, EveryWindowIsClearedInTheSchemeColour) {
    // Clear state belongs to each window's own context: the second window
    // must be cleared too, and in the colour of the scheme.
    std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", std::string(kWindow) +
                                       "WindowV 0 0.2 0.2 0.5 0.5\nSubwin HM_Type Second 1 1\nEndStripe\n!\n"
                                       "SetGlobal Color ClearCol 1 1 1 1 1 1\n" + kHysteron +
                                       "Plot FORCs H M Dis ! !\nPlot Second H M Dis ! !\n"
                                       "DisplayFrame\nDisplayFrame\nSaveImage shot\nQuit\n");
    RunResult r = RunTalvex({"test.scrpt"}, dir);
    EXPECT_EQ(r.status, 1) << r.out;
    Image first, second;
    ASSERT_TRUE(ReadPNG(dir + "/shot1.png", first)) << r.out;
    ASSERT_TRUE(ReadPNG(dir + "/shot2.png", second)) << r.out;
    EXPECT_TRUE(Near(first.At(100, 20), kWhite));
    EXPECT_TRUE(Near(second.At(20, second.Height / 2 + 7), kWhite));
    EXPECT_TRUE(Near(second.At(second.Width / 3, 20), kWhite));
}

struct Counted {
    const char* what;
    int times;
};

int Occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(LazyRefresh, RecomputesOnlyWhatTheFlagsAsk) {
    // Frame 1 computes everything; frame 2 has nothing stale and draws
    // nothing; new moments after Synthesize recompute once for two frames.
    Shot s = RunShot(std::string(kWindow) + "Verbose on\n" + kHysteron +
                 "Plot FORCs H M Dis ! !\n"
                 "Plot Density H HR Dis ! !\n"
                 "DisplayFrame\nDisplayFrame\n"
                 "Synthesize\nHysteron -200 300 1\n!\n"
                 "DisplayFrame\nDisplayFrame\n"
                 "SaveImage shot\nQuit\n");
    const std::string& out = s.run.out;
    const Counted expect[] = {
        {"Field ranges:", 2},                       // corrections: after each new data
        {"Starting CalcPlaquettes", 2},             // plaquettes: likewise
        {"CalcRev got M Ranges:", 0},               // no reversible curve is shown
        {"Loaded FORCNet buffers H,M with bytes", 2},
        {"Start DisplayAll", 3},                    // two real frames and the picture
    };
    for (const Counted& c : expect) EXPECT_EQ(Occurrences(out, c.what), c.times) << c.what << "\n" << out;
}

TEST(LazyRefresh, ReversibleCurvesBuildTheFieldGrid) {
    Shot s = RunShot(std::string(kWindow) + "Verbose on\n" + kHysteron +
                 "Plot FORCs H M Dis ! !\n"
                 "Plot Unused H Mr Dis MrH Dis MrH2 Dis ! !\n"
                 "DisplayFrame\nSaveImage shot\nQuit\n");
    EXPECT_EQ(Occurrences(s.run.out, "CalcRev got M Ranges:"), 1) << s.run.out;
    EXPECT_EQ(Occurrences(s.run.out, "Diff too big"), 0) << s.run.out;
}

// SetGlobal Color in a run with a display: both schemes as given, and the
// colour's name must be exact.
TEST(Colors, SetGlobalColorInAScriptRun) {
    RunResult r = RunScript(
        "OpenGL Setup\n"
        "SetGlobal Color FORCCol 0.5 0.25 0 1 0.75 0.5\n"
        "SetGlobal Color forccol 1 1 1 0 0 0\n"
        "Quit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("Set Color FORCCol[scheme 0] = (0.5, 0.25, 0)\n  , Scheme 1 = (1, 0.75, 0.5)\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("!Error: Couldn't find color named forccol, press key"), std::string::npos) << r.out;
}

}  // namespace
