// Keys as a user presses them: the program runs a live display, and key
// events reach its window through the X server (the test runs under Xvfb).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "display/image.h"
#include "live_support.h"
#include "support/test_support.h"

namespace {

using live::FirstLine;
using live::WaitFor;

bool IsColor(const Image& img, int x, int y, int value) {
    const uint8_t* p = img.At(x, y);
    return p[0] == value && p[1] == value && p[2] == value;
}

// One window with an empty plot, shown until Escape. A picture of the window
// is taken before the loop (dark scheme) and after it.
const char* const kLiveScript =
    "OpenGL Setup\n"
    "WindowH 0 0.3 0.3 0 0\n"
    "Subwin HM_Type FORCs 1 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n"
    "SaveImage before\n"
    "LoopWhile Forever\n"
    "DisplayFrame\n"
    "! endLoop\n"
    "SaveImage after\n"
    "Quit\n";

TEST(KeysLive, WTurnsTheBackgroundWhiteAndEscapeEndsTheLoop) {
    if (!RequireTool("xdotool")) return;
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/live.scrpt", kLiveScript);
    RunResult r;
    std::thread run([&] { r = RunTalvex({"live.scrpt"}, dir, "", 60); });

    // The title is the banner and the run id, the script's name.
    std::string id;
    WaitFor([&] { return !(id = FirstLine("xdotool search --name '^Talvex v1\\.83: live$' 2>/dev/null")).empty(); },
            20);
    if (!id.empty()) {
        // Let the loop start polling before the first key.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        (void)std::system(("xdotool key --window " + id + " w").c_str());
        WaitFor([&] { return ReadFile(dir + "/.stdout").find("Toggled color scheme to #1") != std::string::npos; },
                10);
        (void)std::system(("xdotool key --window " + id + " Escape").c_str());
    }
    run.join();
    ASSERT_FALSE(id.empty()) << "no window appeared\n" << r.out << r.err;

    EXPECT_EQ(r.status, 1) << r.out;  // Quit with a display open
    EXPECT_NE(r.out.find("Toggled color scheme to #1\n\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Q;"), std::string::npos) << "the loop did not end\n" << r.out;

    Image before, after;
    ASSERT_TRUE(ReadPNG(dir + "/before1.png", before)) << r.out;
    ASSERT_TRUE(ReadPNG(dir + "/after1.png", after)) << r.out;
    ASSERT_GT(after.Width, 0);
    const int cx = after.Width / 2, cy = after.Height / 2;
    EXPECT_TRUE(IsColor(before, 0, 0, 0) && IsColor(before, cx, cy, 0));
    EXPECT_TRUE(IsColor(after, 0, 0, 255) && IsColor(after, cx, cy, 255));
}

}  // namespace
