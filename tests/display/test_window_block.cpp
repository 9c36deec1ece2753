// The Window block read and fitted to a screen without GLFW: the Things'
// layout, the block's echo and messages, the window's pixel size and
// placement, and the blocks that stop.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "display/worked_layout.h"
#include "support/test_support.h"

namespace {

// Feeds Window blocks as text to Display::ReadWindowBlock and plain numbers to FitWindow, so
// layout and pixel size are checked with no window open. ReadWindowBlock fills the Window's Things
// and returns a WindowBlock whose NextX and NextY give the extent of the layout. FitWindow takes
// such a block and a screen size in pixels and yields scale, size and position. The two steps are
// tested apart: the fit cases write their WindowBlock by hand instead of reading one.
struct Placed {
    const char* name;
    uint32_t type;
    float x, y, w, h;
};

// The entries of things follow the order of the Subwin lines, because the test walks them and
// Window::Things in step.
struct LayoutCase {
    const char* what;
    std::string block;
    float nextX, nextY;
    std::vector<Placed> things;
};

// WindowV sets stripes side by side and stacks the Things within a stripe; WindowH does the
// reverse. In the worked body the first stripe is 1 wide and 1 + 2 = 3 high under V, so C starts
// at x = 1 and the extent is 3 x 3. Under H that stripe is 1 + 1 = 2 wide and 2 high, so C starts
// at y = 2 and the extent is 2 x 5.
TEST(WindowLayout, StripesGiveThingPositionsAndWindowSize) {
    const LayoutCase cases[] = {
        {"vertical, worked layout", std::string("WindowV 0 0.5 0.9 -1 -1\n") + kWorkedBody, 3, 3,
         {{"A", 0, 0, 0, 1, 1}, {"B", 1, 0, 1, 1, 2}, {"C", 2, 1, 0, 2, 3}}},
        {"horizontal, same body", std::string("WindowH 0 0.5 0.9 -1 -1\n") + kWorkedBody, 2, 5,
         {{"A", 0, 0, 0, 1, 1}, {"B", 1, 1, 0, 1, 2}, {"C", 2, 0, 2, 2, 3}}},
        // An open last stripe adds its width but not its length.
        {"vertical, last stripe open",
         "WindowV 0 2.0 2.0 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\nSubwin HM_Type C 2 3\n!\n", 3, 1,
         {{"A", 0, 0, 0, 1, 1}, {"C", 0, 1, 0, 2, 3}}},
        {"remarks, comments and a stray line",
         "WindowV 0 1 1 0 0 header remark\n# remark\n/* comment\n still */ rest\n"
         "subwin HM_Type X 5 5\nSubwin HM_Type A 1 1 trailing\nEndStripe\n!\n", 1, 1,
         {{"A", 0, 0, 0, 1, 1}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        ResetScriptSettings();
        Display d;
        Window w;
        std::istringstream is(c.block);
        WindowBlock b;
        CaptureOut([&] { b = d.ReadWindowBlock(is, w); });
        EXPECT_FLOAT_EQ(b.NextX, c.nextX);
        EXPECT_FLOAT_EQ(b.NextY, c.nextY);
        // Must stop on a mismatch: the loop below advances t once per expected Thing and would run
        // past the end of a shorter list.
        ASSERT_EQ(w.Things.size(), c.things.size());
        auto t = w.Things.begin();
        for (const Placed& p : c.things) {
            EXPECT_EQ(t->Name, p.name);
            EXPECT_EQ(t->Type, p.type);
            // At this stage CenterX and CenterY hold the Thing's corner, and HalfWid and HalfHt
            // its full width and height, all in layout units.
            EXPECT_FLOAT_EQ(t->CenterX, p.x);
            EXPECT_FLOAT_EQ(t->CenterY, p.y);
            EXPECT_FLOAT_EQ(t->HalfWid, p.w);
            EXPECT_FLOAT_EQ(t->HalfHt, p.h);
            ++t;
        }
        // The closing line is left for the command's own line ending.
        EXPECT_EQ(is.peek(), '!');
    }
}

TEST(WindowLayout, BlockEchoAndMessages) {
    ResetScriptSettings();
    Display d;
    Window w;
    std::istringstream is("WindowV 1 0.5 2 0.25 -1\n# r\nsubwin x\nSubwin HM_Type A 1 2\nEndStripe\n!\n");
    std::string out = CaptureOut([&] { d.ReadWindowBlock(is, w); });
    // The lower-case s starts no Subwin line: its character code, 115, is reported and reading
    // goes on. WinLength is still 0 at the Subwin line because a stripe's length, here 2, counts
    // only once EndStripe closes the stripe.
    EXPECT_EQ(out,
              "Read iMonitor=1, MaxFrac=0.5, 2, fPos=0.25, -1\n"
              "%#"
              "%sunrecognized character in Window block:s#115\n"
              "%SWidStrip=1, WinLength=0\n"
              "%E"
              "%!");
}

// x and y mean nothing when place is false, and the test then skips them.
struct FitCase {
    const char* what;
    WindowBlock block;
    int W, H;
    float f;
    uint16_t wid, ht;
    bool place;
    int x, y;
};

// The scale f is the smaller of fraction * screen / extent over the two directions. In the worked
// layout that is min(0.5 * 960 / 3, 0.9 * 720 / 3) = min(160, 216) = 160, giving 480 x 480 pixels.
// The position is a fraction of the screen, with x moved right by one screen width per monitor
// number: 800 + 0.1 * 800 = 880 on monitor 1. Only two negative fractions together leave the
// window unplaced.
TEST(WindowLayout, FitToScreenAndPlacement) {
    const FitCase cases[] = {
        {"worked layout", {0, 0.5f, 0.9f, -1, -1, 3, 3}, 960, 720, 160, 480, 480, false, 0, 0},
        {"height limits", {0, 1, 0.5f, 0, 0, 2, 1}, 1000, 600, 300, 600, 300, true, 0, 0},
        {"twice the screen", {0, 2, 2, 0.5f, 0.5f, 1, 1}, 800, 600, 1200, 1200, 1200, true, 400, 300},
        {"truncated pixels", {0, 1, 1, 0.1f, 0.25f, 3, 1}, 1000, 1000, 1000.0f / 3, 1000, 333, true, 100, 250},
        {"one coordinate places", {0, 1, 1, -1, 0.2f, 1, 1}, 1000, 500, 500, 500, 500, true, -1000, 100},
        {"second monitor", {1, 1, 1, 0.1f, 0, 1, 1}, 800, 600, 600, 600, 600, true, 880, 0},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        WindowFit fit = FitWindow(c.block, c.W, c.H);
        EXPECT_FLOAT_EQ(fit.f, c.f);
        EXPECT_EQ(fit.Wid, c.wid);
        EXPECT_EQ(fit.Ht, c.ht);
        EXPECT_EQ(fit.Place, c.place);
        if (c.place) {
            EXPECT_EQ(fit.PosX, c.x);
            EXPECT_EQ(fit.PosY, c.y);
        }
    }
}

struct BadBlock {
    std::string block;
    std::string message;  // regular expression
};

// A size fraction of 0 is refused, and so is 2.5, while the layout cases above pass with 2. In the
// last case no EndStripe closes the row, so its width is never counted and the extent stays 0 x 1.
TEST(WindowLayoutDeathTest, BadBlocksStop) {
    // A valid body, so that in the cases using it only the header or the absent closing line can
    // cause the stop.
    const std::string thing = "Subwin HM_Type A 1 1\nEndStripe\n";
    const BadBlock cases[] = {
        {"WindowX 0 1 1 0 0\n" + thing + "!\n", "CheckScript: begins WindowX, should be WindowH"},
        {"Windowv 0 1 1 0 0\n" + thing + "!\n", "CheckScript: begins Windowv, should be WindowH"},
        {"WindowV 0 0 1 0 0\n" + thing + "!\n",
         "Bad window width in script file before Subwin HM_Type A 1 1, press key"},
        {"WindowV 0 1 2.5 0 0\n" + thing + "!\n", "Bad window height in script file before Subwin"},
        {"WindowV 0 abc 1 0 0\n" + thing + "!\n", "Read error after WindowV, press key"},
        {"WindowV 0 1 1 0 0\nSubwi HM_Type A 1 1\n!\n", "CheckScript: begins Subwi, should be Subwin"},
        {"WindowV 0 1 1 0 0\nSubwin HM A 1 1\n!\n", "HM is not legal Thing type"},
        {"WindowV 0 1 1 0 0\nSubwin HM_Type A 1 x\n!\n", "Read error after"},
        {"WindowV 0 1 1 0 0\nSubwin HM_Type A 1 1\nEndStrip\n!\n", "should be EndStripe"},
        {"WindowV 0 1 1 0 0\n/ comment\n!\n", "read / but not \\*"},
        {"WindowV 0 1 1 0 0\n" + thing, "Read error after"},
        {"WindowV 0 1 1 0 0\n# nothing to show\n!\n", "Window block WindowV has no Subwin line"},
        {"WindowH 0 1 1 0 0\nSubwin HM_Type A 1 1\n!\n",
         "Window block WindowH is 0 x 1 layout units: width and height must be positive"},
    };
    for (const BadBlock& c : cases) {
        SCOPED_TRACE(c.block);
        EXPECT_FATAL(
            {
                Display d;
                Window w;
                std::istringstream is(c.block);
                d.ReadWindowBlock(is, w);
            },
            c.message);
    }
}

}  // namespace
