// Tic numbers, the power of ten, which tics are numbered, and the labels
// of each unit system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/canvas.h"
#include "figures/figure_units.h"
#include "figures/fonts.h"
#include "figures/tic_labels.h"

namespace {

const std::string M = "\xE2\x88\x92";  // the minus sign of the numbers

}  // namespace

TEST(TicLabels, OneNumberOfDecimalsAndACommonPowerOfTen) {
    struct Case {
        std::vector<double> values;
        std::vector<std::string> text;
        int exponent;
    };
    const Case cases[] = {
        {{100, 200, 300}, {"100", "200", "300"}, 0},
        {{0.5, 1, 1.5}, {"0.5", "1.0", "1.5"}, 0},
        {{-0.25, 0.25}, {M + "0.25", "0.25"}, 0},
        // The tic maker's floats: 0.3f, and 0.01 T shown in mT.
        {{double(0.3f), double(0.6f)}, {"0.3", "0.6"}, 0},
        {{double(0.01f) * 1000, double(0.02f) * 1000}, {"10", "20"}, 0},
        // A rounding error at zero prints without a sign.
        {{-0.1, -1e-17, 0.1}, {M + "0.1", "0.0", "0.1"}, 0},
        {{2e-4, 4e-4, -6e-4}, {"2", "4", M + "6"}, -4},
        {{12000, 24000}, {"1.2", "2.4"}, 4},
        {{0.001, 0.002}, {"1", "2"}, -3},
        {{1000, 9999}, {"1000", "9999"}, 0},
        {{0}, {"0"}, 0},
        {{NAN, 1}, {"", "1"}, 0},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        const TicLabels t = FormatTicLabels(c.values);
        EXPECT_EQ(t.Text, c.text);
        EXPECT_EQ(t.Exponent, c.exponent);
    }
    EXPECT_EQ(PowerOfTenNote(-4), "\xC3\x97" "10\xE2\x81\xBB\xE2\x81\xB4");  // ×10⁻⁴
    EXPECT_EQ(PowerOfTenNote(12), "\xC3\x97" "10\xC2\xB9\xC2\xB2");          // ×10¹²
    EXPECT_EQ(PowerOfTenNote(0), "");
}

TEST(NumberedTics, EverySecondOrFifthAtRoundValuesWhenCrowded) {
    std::vector<double> values, positions;
    for (int k = -5; k <= 5; ++k)
        if (k != 0) values.push_back(k);  // the tic maker leaves out zero
    struct Case {
        double spacing;   // pt between neighbouring tics
        double extent;    // pt, each number
        std::vector<double> numbered;
    };
    const Case cases[] = {
        {20, 10, {-5, -4, -3, -2, -1, 1, 2, 3, 4, 5}},
        {20, 25, {-4, -2, 2, 4}},
        {10, 30, {-5, 5}},
    };
    for (const Case& c : cases) {
        positions.clear();
        for (double v : values) positions.push_back(100 - v * c.spacing);  // y runs downwards
        const std::vector<bool> on = NumberedTics(values, positions, std::vector<double>(values.size(), c.extent), 2);
        std::vector<double> got;
        for (std::size_t k = 0; k < values.size(); ++k)
            if (on[k]) got.push_back(values[k]);
        EXPECT_EQ(got, c.numbered) << "spacing " << c.spacing << ", extent " << c.extent;
    }
}

TEST(FigureUnits, OeForCgsMilliteslaForSi) {
    const FigureUnits cgs = FigureUnitsFor(0), si = FigureUnitsFor(1);
    EXPECT_EQ(cgs.FieldScale, 1);
    EXPECT_EQ(cgs.Hc, "Hc (Oe)");
    EXPECT_EQ(cgs.Hb, "Hb (Oe)");
    EXPECT_EQ(cgs.H, "H (Oe)");
    EXPECT_EQ(cgs.M, "M (emu)");
    EXPECT_NE(cgs.Density.find("(emu/Oe\xC2\xB2)"), std::string::npos);
    EXPECT_EQ(si.FieldScale, 1000);
    EXPECT_EQ(si.Hc, "Bc (mT)");
    EXPECT_EQ(si.Hb, "Bu (mT)");
    EXPECT_EQ(si.H, "\xCE\xBC\xE2\x82\x80H (mT)");
    EXPECT_EQ(si.M, "M (Am\xC2\xB2)");
    EXPECT_NE(si.Density.find("(Am\xC2\xB2/T\xC2\xB2)"), std::string::npos);
}

namespace {

// A line of text in the figures' font options at 10 pt, drawn by the face
// set (or, when null, by the one fontconfig finds for the weight).
std::vector<unsigned char> DrawnText(cairo_font_face_t* face, bool bold, cairo_text_extents_t& e) {
    const int w = 400, h = 40;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, o);
    cairo_font_options_destroy(o);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    if (face)
        cairo_set_font_face(cr, face);
    else
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 13.7);
    const char* text = "H\xE2\x82\x90 (mT) \xE2\x88\x92" "0.25 \xC3\x97" "10\xE2\x81\xBB\xE2\x81\xB4 Am\xC2\xB2/T\xC2\xB2";
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, 3.3, 28.6);
    cairo_show_text(cr, text);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    std::vector<unsigned char> pixels(data, data + static_cast<std::size_t>(cairo_image_surface_get_stride(s)) * h);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return pixels;
}

}  // namespace

// The faces read from the font files measure and draw every glyph as the
// face fontconfig gives for the family, so the figures are the same pixels
// whichever of the two a machine uses.
TEST(FigureFonts, TheFilesDrawAsFontconfigsFace) {
    for (bool bold : {false, true}) {
        cairo_font_face_t* face = FigureFontFace(bold);
        ASSERT_NE(face, nullptr) << "fonts-dejavu-core is installed with the build's dependencies";
        cairo_text_extents_t fromFile, found;
        const std::vector<unsigned char> a = DrawnText(face, bold, fromFile);
        const std::vector<unsigned char> b = DrawnText(nullptr, bold, found);
        EXPECT_EQ(fromFile.x_advance, found.x_advance) << "bold " << bold;
        EXPECT_EQ(fromFile.y_bearing, found.y_bearing) << "bold " << bold;
        EXPECT_TRUE(a == b) << "bold " << bold;
    }
    EXPECT_NE(FigureFontFace(false), FigureFontFace(true));
}
