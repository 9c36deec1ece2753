// The key O, live: the frame drawn after the key writes every window to a
// PNG file named after the run, once.
#include <gtest/gtest.h>

#include <string>

#include "display/image.h"
#include "e2e/live_support.h"
#include "support/test_support.h"

namespace {

// Two windows, each with an empty plot, shown until Escape.
const char* const kTwoWindows =
    "OpenGL Setup\n"
    "WindowH 0 0.2 0.2 0 0\n"
    "Subwin HM_Type First 1 1\n"
    "EndStripe\n"
    "!\n"
    "WindowH 0 0.3 0.15 0.5 0\n"
    "Subwin HM_Type Second 2 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n"
    "LoopWhile Forever\n"
    "DisplayFrame\n"
    "! endLoop\n"
    "Quit\n";

int Occurrences(const std::string& s, const std::string& what) {
    int n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

// Reads the picture of the first window's centre: 0 black, 765 white.
int CentreBrightness(const std::string& path) {
    Image img;
    if (!ReadPNG(path, img) || img.Width == 0) return -1;
    const uint8_t* p = img.At(img.Width / 2, img.Height / 2);
    return p[0] + p[1] + p[2];
}

TEST(PictureKey, OWritesEachWindowOfTheNextFrame) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/shots.scrpt", kTwoWindows);
    auto writes = [&] { return Occurrences(ReadFile(dir + "/.stdout"), "Wrote image shots_2.png"); };
    int darkFirst = -1;
    const live::LiveResult lr = live::RunLive({"shots.scrpt"}, dir, "shots", [&](const std::string& w) {
        // O alone: nothing else is stale, the key itself asks for the frame.
        live::Keys(w, "o");
        live::WaitFor([&] { return writes() == 1; }, 30);
        darkFirst = CentreBrightness(dir + "/shots_1.png");
        // The white scheme, then O: the pictures show the frame after both keys.
        live::Keys(w, "w o");
        live::WaitFor([&] { return writes() == 2; }, 30);
        // More frames follow; none of them writes again.
        live::Keys(w, "w w");
        live::WaitFor([&] { return Occurrences(ReadFile(dir + "/.stdout"), "Toggled color scheme") == 3; }, 30);
    });
    ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
    const std::string& out = lr.run.out;
    EXPECT_EQ(lr.run.status, 1) << out;
    EXPECT_NE(out.find("The next frame writes each window n to shots_<n>.png\n"), std::string::npos) << out;
    EXPECT_EQ(Occurrences(out, "Wrote image shots_1.png\n"), 2) << out;
    EXPECT_EQ(Occurrences(out, "Wrote image shots_2.png\n"), 2) << out;
    EXPECT_EQ(darkFirst, 0);
    EXPECT_EQ(CentreBrightness(dir + "/shots_1.png"), 765) << "not the frame after the key";

    // Window sizes on the 1280 x 1024 test screen.
    Image first, second;
    ASSERT_TRUE(ReadPNG(dir + "/shots_1.png", first)) << out;
    ASSERT_TRUE(ReadPNG(dir + "/shots_2.png", second)) << out;
    EXPECT_EQ(first.Width, 204);
    EXPECT_EQ(first.Height, 204);
    EXPECT_EQ(second.Width, 307);
    EXPECT_EQ(second.Height, 153);
}

}  // namespace
