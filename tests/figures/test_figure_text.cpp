// Tic numbers, the power of ten, which tics are numbered, and the labels
// of each unit system.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "figures/canvas.h"
#include "figures/figure_units.h"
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
