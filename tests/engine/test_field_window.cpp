// The measured window: from a header, from the defined nodes, the nodes cut
// to it, and the window text of --range and SetGlobal FigureRange.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/field_window.h"

namespace {

// A grid of step 10 whose defined nodes fill the measured triangle of a
// FORC set: Hb - Hc >= hrMin and Hb + Hc <= hMax.
RegularGrid Triangle(double hMax, double hrMin) {
    RegularGrid g;
    g.Step = 10;
    g.Hc0 = 5;
    g.Hb0 = hrMin;
    g.NHc = static_cast<uint32_t>((hMax - hrMin) / 20);
    g.NHb = static_cast<uint32_t>((hMax - hrMin) / 10) + 1;
    for (uint32_t j = 0; j < g.NHb; ++j)
        for (uint32_t i = 0; i < g.NHc; ++i) {
            const bool in = g.Hb(j) - g.Hc(i) >= hrMin && g.Hb(j) + g.Hc(i) <= hMax;
            g.Dens.push_back(in ? 1.0f : NAN);
        }
    return g;
}

}  // namespace

TEST(FieldWindow, FromTheHeaderWhenItHasOne) {
    const FieldWindow w = WindowOfHeader(HeaderLimits{0, 200, -100, 100});
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.HcMax, 200);
    EXPECT_EQ(w.HbMin, -100);
    EXPECT_FALSE(WindowOfHeader(HeaderLimits{}).Valid());
    EXPECT_FALSE(WindowOfHeader(HeaderLimits{0, 200, 100, -100}).Valid());  // limits the wrong way
    EXPECT_EQ(MeasuredWindow(HeaderLimits{0, 200, -100, 100}, Triangle(1000, -1000)).HcMax, 200);
}

TEST(FieldWindow, FromTheDefinedNodesSymmetricInHb) {
    struct Case {
        double hMax, hrMin;
        double hbLo, hbHi, hcHi;
    } cases[] = {
        // Column Hc spans Hb from hrMin + Hc to hMax - Hc: B = min(hMax,
        // -hrMin), and Hc reaches hMax + B (or B - hrMin) at the band's edge.
        {1000, -1000, -1000, 1000, 1000},
        {300, -1800, -300, 300, 600},
        {1800, -300, -300, 300, 600},
    };
    for (const Case& c : cases) {
        const FieldWindow w = WindowOfGrid(Triangle(c.hMax, c.hrMin));
        ASSERT_TRUE(w.Valid()) << c.hMax;
        EXPECT_NEAR(w.HbMin, c.hbLo, 10) << c.hMax;
        EXPECT_NEAR(w.HbMax, c.hbHi, 10) << c.hMax;
        EXPECT_EQ(w.HcMin, 0);
        EXPECT_NEAR(w.HcMax, c.hcHi, 10) << c.hMax;
    }
    EXPECT_FALSE(WindowOfGrid(RegularGrid{}).Valid());
    // Every node above zero: their whole extent.
    const FieldWindow above = WindowOfGrid(Triangle(1000, 100));
    EXPECT_NEAR(above.HbMin, 100, 10);
    EXPECT_NEAR(above.HbMax, 1000, 10);
}

TEST(FieldWindow, CropKeepsTheNodesInside) {
    const RegularGrid g = Triangle(300, -1800);
    FieldWindow w;
    w.HcMin = 0, w.HcMax = 200, w.HbMin = -100, w.HbMax = 100;
    const RegularGrid c = CropGrid(g, w);
    EXPECT_EQ(c.Hc0, 5);
    EXPECT_EQ(c.Hc(c.NHc - 1), 195);
    EXPECT_EQ(c.Hb0, -100);
    EXPECT_EQ(c.Hb(c.NHb - 1), 100);
    ASSERT_EQ(c.Dens.size(), std::size_t(c.NHc) * c.NHb);
    EXPECT_EQ(c.At(3, 2), g.At(3, static_cast<uint32_t>((-80 - g.Hb0) / 10)));
    w.HcMin = 5000, w.HcMax = 6000;  // beyond every node
    EXPECT_EQ(CropGrid(g, w).NHc, 0u);
    EXPECT_EQ(CropGrid(g, FieldWindow{}).NHc, g.NHc);  // no window: every node
}

TEST(FieldWindow, TextInTheFilesUnitsOrWithAUnit) {
    struct Case {
        const char* text;
        int unitSystem;
        double hc1, hc2, hb1, hb2;
        bool ok;
    } cases[] = {
        {"0:200,-100:100", 0, 0, 200, -100, 100, true},
        {"0:100mT,-50:50mT", 0, 0, 1000, -500, 500, true},  // 1 mT is 10 Oe
        {"0:100mT,-50:50mT", 1, 0, 0.1, -0.05, 0.05, true},
        {"0:1kOe,-0.5:0.5", 0, 0, 1000, -0.5, 0.5, true},
        {"0mT:100,-50:50", 1, 0, 100, -50, 50, true},  // a unit on the first number only is its own
        {"0:200", 0, 0, 0, 0, 0, false},
        {"200:0,-1:1", 0, 0, 0, 0, 0, false},
        {"0:200,-1:1G", 0, 0, 0, 0, 0, false},
        {"a:b,c:d", 0, 0, 0, 0, 0, false},
        {"0:1:2,-1:1", 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        FieldWindow w;
        const std::string e = ParseFieldWindow(c.text, c.unitSystem, w);
        EXPECT_EQ(e.empty(), c.ok) << c.text << ": " << e;
        if (!c.ok) {
            EXPECT_NE(e.find(c.text), std::string::npos) << e;
            continue;
        }
        EXPECT_NEAR(w.HcMin, c.hc1, 1e-9) << c.text;
        EXPECT_NEAR(w.HcMax, c.hc2, 1e-9) << c.text;
        EXPECT_NEAR(w.HbMin, c.hb1, 1e-9) << c.text;
        EXPECT_NEAR(w.HbMax, c.hb2, 1e-9) << c.text;
    }
}
