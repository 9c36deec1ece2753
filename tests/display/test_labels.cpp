// The labels of the live view, laid out without GL: tic numbers stand at
// their tics, nothing overlaps, the colour bar spans the colour saturation,
// and with Labels off the plots keep their whole panels.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <sstream>
#include <string>

#include "core/script.h"
#include "display/label_layout.h"
#include "display/axis_vertices.h"
#include "display/labelled_plots.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

// The default script's layout (a graph under the FORCs and the density) on
// a 1000 x 1000 screen, the axes scaled by hand as the refresh would.
Window& LaidOutWindow(bool labels, int unitSystem) {
    ResetScriptSettings();
    FreshAGM();
    FreshHeadlessDisplay();
    TheScript->runID = "run7";
    Window& w = HeadlessLaidOutWindow(kLabelledBlock);
    PlotAndScale(w, unitSystem);
    Disp->Labels = labels;
    Disp->LayOutPanels();
    return w;
}

struct Measure {
    cairo_surface_t* Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* Cr = cairo_create(Surface);
    Canvas C;
    Measure() { C.Cr = Cr; }
    ~Measure() {
        cairo_destroy(Cr);
        cairo_surface_destroy(Surface);
    }
};

bool Overlap(const LabelText& a, const LabelText& b) {
    return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

// Pixel of a printed value along an axis of thing t: the plot's own mapping.
double XPixel(const Window& w, const Thing& t, const Axis& a, double shown, double scale) {
    const double ndc = t.CenterX + t.HalfWid * (shown / scale - a.pc) / a.ph;
    return (ndc + 1) / 2 * w.Wid;
}
double YPixel(const Window& w, const Thing& t, const Axis& a, double shown, double scale) {
    const double ndc = t.CenterY + t.HalfHt * (shown / scale - a.pc) / a.ph;
    return (1 - ndc) / 2 * w.Ht;
}

TEST(Labels, OffKeepsEveryPlotItsWholePanel) {
    Window& w = LaidOutWindow(false, 0);
    for (const Thing& t : w.Things) {
        EXPECT_EQ(t.CenterX, t.PanelCX) << t.Name;
        EXPECT_EQ(t.CenterY, t.PanelCY) << t.Name;
        EXPECT_EQ(t.HalfWid, t.PanelHW) << t.Name;
        EXPECT_EQ(t.HalfHt, t.PanelHH) << t.Name;
    }
}

struct UnitCase {
    const char* name;
    int unitSystem;
    double fieldScale;
    const char* hc;  // the density plot's x name
    const char* m;   // the FORC plot's y name
};

void PrintTo(const UnitCase& c, std::ostream* os) { *os << c.name; }

class LabelsOn : public ::testing::TestWithParam<UnitCase> {};

TEST_P(LabelsOn, NumbersStandAtTheirTicsAndNothingOverlaps) {
    const UnitCase& u = GetParam();
    Window& w = LaidOutWindow(true, u.unitSystem);
    Measure m;
    const WindowLabels labels = LayOutLabels(m.C, *Disp, w, *TheAGM);
    ASSERT_FALSE(labels.Texts.empty());
    for (const Thing& t : w.Things) {
        // The plot sits inside its panel.
        EXPECT_LT(t.HalfWid, t.PanelHW) << t.Name;
        EXPECT_LT(t.HalfHt, t.PanelHH) << t.Name;
        EXPECT_GE(t.CenterX - t.HalfWid, t.PanelCX - t.PanelHW) << t.Name;
        EXPECT_LE(t.CenterY + t.HalfHt, t.PanelCY + t.PanelHH) << t.Name;
    }
    int numbers = 0;
    for (const LabelText& a : labels.Texts) {
        EXPECT_GE(a.X0, 0) << a.Text;
        EXPECT_LE(a.X1, w.Wid) << a.Text;
        EXPECT_GE(a.Y0, 0) << a.Text;
        EXPECT_LE(a.Y1, w.Ht) << a.Text;
        for (const LabelText& b : labels.Texts) {
            if (&a >= &b) continue;
            EXPECT_FALSE(Overlap(a, b)) << "\"" << a.Text << "\" and \"" << b.Text << "\"";
        }
        numbers += a.TicNumber;
    }
    EXPECT_GT(numbers, 10);

    // Along the FORC plot's axes, each number stands centred at its tic, at
    // a field printed in the file's units.
    const Thing& forcs = Disp->FindThing("FORCs");
    const double x0 = (forcs.CenterX - forcs.HalfWid + 1) / 2 * w.Wid;
    const double yBottom = (1 - (forcs.CenterY - forcs.HalfHt)) / 2 * w.Ht;
    int across = 0, up = 0;
    for (const LabelText& t : labels.Texts) {
        if (!t.TicNumber || t.X0 < x0 - 60 || t.X1 > x0 + forcs.HalfWid * w.Wid + 1 || t.Y0 > yBottom + 30 ||
            t.Y1 < (1 - (forcs.CenterY + forcs.HalfHt)) / 2 * w.Ht)
            continue;
        if (t.Y0 > yBottom) {  // below the frame: the field
            ++across;
            EXPECT_NEAR((t.X0 + t.X1) / 2, XPixel(w, forcs, forcs.iAxis, t.Value, u.fieldScale), 0.5) << t.Text;
        } else if (t.X1 < x0) {  // left of it: the moment
            ++up;
            EXPECT_NEAR((t.Y0 + t.Y1) / 2, YPixel(w, forcs, forcs.Curvs.front().dAxis, t.Value, 1), 0.5) << t.Text;
        }
    }
    EXPECT_GE(across, 3);
    EXPECT_LE(across, 8);
    EXPECT_GE(up, 3);
    EXPECT_LE(up, 8);

    auto named = [&](const std::string& s) {
        for (const LabelText& t : labels.Texts)
            if (t.Text.rfind(s, 0) == 0) return true;
        return false;
    };
    EXPECT_TRUE(named(u.hc));
    EXPECT_TRUE(named(u.m));
    EXPECT_TRUE(named("run7  FORC exact density"));

    // One colour bar, beside the density plot, from -SatDens to +SatDens.
    ASSERT_EQ(labels.Bars.size(), 1u);
    const LabelBar& bar = labels.Bars.front();
    const Thing& dens = Disp->FindThing("Density");
    EXPECT_GT(bar.X0, (dens.CenterX + dens.HalfWid + 1) / 2 * w.Wid);
    EXPECT_DOUBLE_EQ(bar.Max, static_cast<double>(TheAGM->SatDens));
    EXPECT_DOUBLE_EQ(bar.Min, -static_cast<double>(TheAGM->SatDens));
    float top[3], bottom[3], middle[3];
    BarColor(bar, 1, top);
    BarColor(bar, -1, bottom);
    BarColor(bar, 0, middle);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(middle[k], Disp->Colors[ClearCol][Disp->CS][k]);
        EXPECT_FLOAT_EQ(top[k], std::fmin(1.0f, Disp->Colors[ClearCol][0][k] + Disp->Colors[PosCol][0][k]));
        EXPECT_FLOAT_EQ(bottom[k], std::fmin(1.0f, Disp->Colors[ClearCol][0][k] + Disp->Colors[NegCol][0][k]));
    }
    // Its numbers stand at their values along the bar (0 at the middle).
    for (const LabelText& t : labels.Texts) {
        if (!t.TicNumber || t.X0 < bar.X1 || t.Y0 > bar.Y1) continue;
        const double at = bar.Y1 - (t.Value - bar.Min) / (bar.Max - bar.Min) * (bar.Y1 - bar.Y0);
        EXPECT_NEAR((t.Y0 + t.Y1) / 2, at, 0.5) << t.Text;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, LabelsOn,
                         ::testing::Values(UnitCase{"Cgs", 0, 1, "Hc (Oe)", "M (emu)"},
                                           UnitCase{"SI", 1, 1000, "Bc (mT)", "M (Am\xC2\xB2)"}),
                         [](const ::testing::TestParamInfo<UnitCase>& i) { return std::string(i.param.name); });

TEST(Labels, ASmallPanelKeepsItsWholeSize) {
    Thing t(HM_Type, "T", 0, 0, 1, 1);
    t.PanelCX = 0;
    t.PanelCY = 0;
    t.PanelHW = 1;
    t.PanelHH = 1;
    float cx, cy, hw, hh;
    PlotInPanel(t, true, false, 120, 90, cx, cy, hw, hh);  // margins would take more than half
    EXPECT_EQ(hw, 1);
    EXPECT_EQ(hh, 1);
    PlotInPanel(t, true, true, 800, 600, cx, cy, hw, hh);
    const LabelMargins m;
    EXPECT_FLOAT_EQ(hw * 800, 800 - m.Left - m.BarRight);
    EXPECT_FLOAT_EQ(hh * 600, 600 - m.Top - m.Bottom);
}

}  // namespace

namespace {

// The percentile saturation over the cells (six vertices each), undefined
// cells left out.
TEST(Labels, DensityPercentileOfTheDefinedCells) {
    ResetScriptSettings();
    FreshAGM();
    AGM& a = *TheAGM;
    const float nan = std::nanf("");
    const std::vector<float> cells = {1, -9, 3, nan, 2, 100, -4, 5, 6, 7, 8};
    std::vector<float> dens;
    for (float c : cells) dens.insert(dens.end(), 6, c);
    if (!a.PreisNet_Info) a.PreisNet_Info = new NetInfo;
    a.PreisNet_Info->NV = static_cast<uint32_t>(dens.size());
    a.PreisNet_Dens = dens.data();
    const struct {
        float p, want;
    // Ten defined magnitudes 1 2 3 4 5 6 7 8 9 100: the 50th lies at
    // index 4.5, rounded to 5.
    } cases[] = {{0, 1}, {50, 6}, {90, 9}, {100, 100}};
    for (const auto& c : cases) EXPECT_EQ(DensityPercentile(a, c.p), c.want) << c.p;
    a.PreisNet_Info->NV = 0;
    EXPECT_EQ(DensityPercentile(a, 99), 0);
    a.PreisNet_Dens = nullptr;
}

}  // namespace
