// Placing a Thing in its window: scissor box and normalized device coordinates.
#include <gtest/gtest.h>

#include "display/model.h"
#include "support/test_support.h"

namespace {

struct SizeCase {
    const char* what;
    uint16_t wid, ht;      // window in pixels
    float nextX, nextY;    // window in layout units
    float x, y, w, h;      // Thing in layout units
    int32_t scisX, scisY, scisWX, scisWY;
    float halfWid, halfHt, centerX, centerY;
};

const SizeCase kSizeCases[] = {
    {"right two thirds, full height", 960, 960, 3, 3, 1, 0, 2, 3,
     320, 0, 640, 960, 2.0f / 3, 1, 1.0f / 3, 0},
    {"left column, upper two thirds", 960, 960, 3, 3, 0, 1, 1, 2,
     0, 320, 320, 640, 1.0f / 3, 2.0f / 3, -2.0f / 3, 1.0f / 3},
    // 1000 / 3 is not whole: floor for the corner, ceiling for the size, so the
    // box reaches its right neighbour's corner (666) and leaves no gap.
    {"uneven pixels", 1000, 600, 3, 1, 1, 0, 1, 1,
     333, 0, 334, 600, 1.0f / 3, 1, 0, 0},
};

TEST(SizeThing, ScissorBoxCentreAndHalfSizes) {
    ResetScriptSettings();
    Display d;
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.what);
        Window win;
        win.Wid = c.wid;
        win.Ht = c.ht;
        Thing t(0, "T", c.x, c.y, c.w, c.h);
        d.SizeThing(t, win, c.nextX, c.nextY);
        EXPECT_EQ(t.WinIt, &win);
        EXPECT_EQ(t.ScisX, c.scisX);
        EXPECT_EQ(t.ScisY, c.scisY);
        EXPECT_EQ(t.ScisWX, c.scisWX);
        EXPECT_EQ(t.ScisWY, c.scisWY);
        EXPECT_FLOAT_EQ(t.HalfWid, c.halfWid);
        EXPECT_FLOAT_EQ(t.HalfHt, c.halfHt);
        EXPECT_NEAR(t.CenterX, c.centerX, 1e-6);
        EXPECT_NEAR(t.CenterY, c.centerY, 1e-6);
    }
}

struct BadBox {
    float x, y, w, h;
    const char* message;
};

TEST(SizeThingDeathTest, BoxOutsideTheWindowOrEmptyStops) {
    const BadBox cases[] = {
        {-1, 0, 1, 1, "ScisX<0"},
        {0, 0, 0, 1, "ScisWX<=0"},
        {0, -1, 1, 1, "ScisY<0"},
        {0, 0, 1, -1, "ScisWY<=0"},
    };
    for (const BadBox& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FATAL(
            {
                Display d;
                Window win;
                win.Wid = 300;
                win.Ht = 300;
                Thing t(0, "T", c.x, c.y, c.w, c.h);
                d.SizeThing(t, win, 3, 3);
            },
            std::string("!Error: ") + c.message + ", press key");
    }
}

}  // namespace
