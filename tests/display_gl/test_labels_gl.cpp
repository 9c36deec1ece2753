// The label picture as GL shows it (Xvfb, Mesa): the ink of the numbers and
// names lies in the boxes the layout gave them, every tic number is there,
// and the colour bar runs from the positive to the negative colour.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "core/script.h"
#include "display/image.h"
#include "display/label_layout.h"
#include "display/labelled_plots.h"
#include "display/model.h"
#include "engine/analysis.h"
#include "support/test_support.h"

namespace {

// Draws the labels of one window with GL, reads the pixels back and compares them with a second
// layout computed here from the same display, window and model. Three checks use that picture: ink
// in each tic number's box, no ink outside the padded boxes, lines and bars, and bar colours that
// agree with BarColor on three rows. The window's context must be current and the panels laid out
// before the labels are drawn.
TEST(LabelsDrawn, InkLiesInTheLaidOutBoxesAndTheBarShowsTheColours) {
    ResetScriptSettings();
    FreshAGM();
    TheAnalysis->Reset();
    TheScript->runID = "run7";
    Disp = new Display();
    std::istringstream block(kLabelledBlock);
    CaptureOut([&] {
        Disp->InitGLFW();
        Disp->ReadWindow(block);
        EXPECT_EQ(Disp->GLEW_Setup(), 0);
    });
    Window& w = Disp->Windows.front();
    glfwMakeContextCurrent(w.Handle);
    PlotAndScale(w, 0);
    Disp->Labels = true;
    Disp->LayOutPanels();

    // glClear respects the scissor box, so the scissor goes off first; plot pixels left standing
    // would count as stray ink.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w.Wid, w.Ht);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    CaptureOut([&] { Disp->DrawLabels(w); });
    const Image px = GrabWindow(w);

    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(s);
    Canvas measure;
    measure.Cr = cr;
    const WindowLabels labels = LayOutLabels(measure, *Disp, w, *TheAGM);
    cairo_destroy(cr);
    cairo_surface_destroy(s);

    // The limit is on the sum of the channels: a faint 15, 15, 15 gives 45 and is no ink, 30, 30,
    // 30 gives 90 and is.
    auto ink = [&](int x, int y) {
        const uint8_t* p = px.At(x, y);
        return p[0] + p[1] + p[2] > 60;
    };
    // Antialiasing and the letters below the baseline ("(", "p") reach a few
    // pixels past a box drawn at the height of the digits.
    const double slack = 4;
    std::vector<uint8_t> covered(static_cast<size_t>(px.Width) * px.Height, 0);
    auto cover = [&](double x0, double y0, double x1, double y1) {
        // A box from 10.5 to 20.2 covers pixels 6 to 24, the last one included through the + 1.
        // Clamping to the picture keeps the index inside the vector.
        for (int y = std::max(0, static_cast<int>(y0 - slack)); y < std::min(px.Height, static_cast<int>(y1 + slack) + 1); ++y)
            for (int x = std::max(0, static_cast<int>(x0 - slack)); x < std::min(px.Width, static_cast<int>(x1 + slack) + 1); ++x)
                covered[static_cast<size_t>(y) * px.Width + x] = 1;
    };
    for (const LabelText& t : labels.Texts) {
        cover(t.X0, t.Y0, t.X1, t.Y1);
        if (!t.TicNumber) continue;
        int n = 0;
        for (int y = static_cast<int>(t.Y0); y <= static_cast<int>(t.Y1); ++y)
            for (int x = static_cast<int>(t.X0); x <= static_cast<int>(t.X1); ++x) n += ink(x, y);
        EXPECT_GT(n, 3) << "no ink in the box of the number " << t.Text;
    }
    // A line may run either way; without min and max a reversed one would cover nothing.
    for (const LabelLine& l : labels.Lines) cover(std::min(l.X0, l.X1), std::min(l.Y0, l.Y1), std::max(l.X0, l.X1), std::max(l.Y0, l.Y1));
    for (const LabelBar& b : labels.Bars) cover(b.X0, b.Y0, b.X1, b.Y1);
    int stray = 0;
    for (int y = 0; y < px.Height; ++y)
        for (int x = 0; x < px.Width; ++x) stray += ink(x, y) && !covered[static_cast<size_t>(y) * px.Width + x];
    EXPECT_EQ(stray, 0) << "pixels drawn outside every laid-out item";

    ASSERT_EQ(labels.Bars.size(), 1u);
    const LabelBar& b = labels.Bars.front();
    const int mx = static_cast<int>((b.X0 + b.X1) / 2);
    auto near = [&](int y) {
        float want[3];
        // Rows count downwards, values upwards: in a bar 100 rows high, the row 2 below the top
        // gives 1 - 2 * 2.5 / 100 = 0.95, and the middle about 0.
        BarColor(b, 1 - 2 * (y + 0.5 - static_cast<int>(b.Y0)) / (b.Y1 - b.Y0), want);
        const uint8_t* p = px.At(mx, y);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], want[k] * 255, 3) << "row " << y << " channel " << k;
    };
    for (int y : {static_cast<int>(b.Y0) + 2, static_cast<int>((b.Y0 + b.Y1) / 2), static_cast<int>(b.Y1) - 3}) near(y);
}

}  // namespace
