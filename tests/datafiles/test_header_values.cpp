// A number from a data file's header by its keyword, in the header forms
// of each kind; where the header ends and what is no value.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/header_values.h"
#include "support/test_support.h"

namespace {

// One lookup of key in header. The value is compared only when the number is found, and unitOrWhy
// is held against a different member of the result in each case.
struct HeaderCase {
    const char* what;
    std::string header;
    std::string key;
    bool found;
    double value;
    std::string unitOrWhy;  // the unit when found, else the reason
};

}  // namespace

TEST(HeaderValues, EachKindsForm) {
    // Temperature stands here three times: the 'in' line gives only the unit, 'Temperature
    // control' is another keyword, and the last line has the number, so the lookup must join the
    // first and the third into 25 degC.
    const std::string block = "MicroMag 2900/3900 Data File (Series 0016.002)\nINSTRUMENT\nTemperature in      Celsius\n"
                              "SETTINGS\nField range         +1.500000E+03\nTemperature control No\n"
                              "Temperature         +25.00000E+00\n\n+1.000000E+03,+2.496951E-03\n";
    // Depth stands after the first data line, where it must no longer be found.
    const std::string keyword = ";Quantum Design VSM FORC\nUnits of measure: cgs\nTemperature in: Kelvin\n"
                                "Temperature = 300\nNData = 6\n\n0,0,300\nDepth = 5\n";
    const std::string lakeshore = "#SAMPLE SETTINGS\nID: core 12\nMass: 1.25000 g\n#DATA: 1\nDepth: 3\n";
    // An INFO row has its value before its name, the other row its key first; of the two values
    // after FILEOPENTIME the first is taken.
    const std::string csv = "[Header]\nINFO,2.5 memu,SAMPLE_MASS\nFILEOPENTIME,1458000000.000,3/14/2016\n[Data]\n";
    // Keys match whatever their case, as "field RANGE" and "sample_mass" show, but only as a
    // whole: "Field" does not match "Field range". A hex escape in a string runs on while hex
    // digits follow, so the letter after \xB7 matters when this text is edited.
    const HeaderCase cases[] = {
        {"block form, the unit from 'in'", block, "Temperature", true, 25, "degC"},
        {"block form, words of the key", block, "field RANGE", true, 1500, ""},
        {"a longer keyword is not the key", block, "Field", false, 0, "its header has no Field"},
        {"keyword form, the unit from 'in'", keyword, "temperature", true, 300, "K"},
        {"the header ends at the data", keyword, "Depth", false, 0, "its header has no Depth"},
        {"Lake Shore, the unit after the value", lakeshore, "Mass", true, 1.25, "g"},
        {"Lake Shore, a word is no number", lakeshore, "ID", false, 0, "its header's ID is 'core 12', no number"},
        {"Lake Shore, the header ends at #DATA", lakeshore, "Depth", false, 0, "its header has no Depth"},
        {"VSM csv INFO by its name", csv, "sample_mass", true, 2.5, "memu"},
        {"VSM csv KEY,value", csv, "FILEOPENTIME", true, 1458000000, ""},
        {"N/A is no number", "Temperature = N/A\n", "Temperature", false, 0, "its header's Temperature is 'N/A', no number"},
        {"a column heading gives the unit", "Temperature = 4\nField (Oe),Moment (emu),Temperature (K)\n1,2,3\n",
         "Temperature", true, 4, "K"},
        {"a unit that is no printable word is left out", "Moment X calibration value: -0.0854 A\xB7m\xB2/volt\n",
         "Moment X calibration value", true, -0.0854, ""},
    };
    for (const HeaderCase& c : cases) {
        const HeaderNumber h = FindHeaderNumberIn(c.header, c.key);
        EXPECT_EQ(h.Found, c.found) << c.what;
        // Unit and Why are each checked only on their own side, so a row says nothing about the
        // other one.
        if (c.found) {
            EXPECT_DOUBLE_EQ(h.Value, c.value) << c.what;
            EXPECT_EQ(h.Unit, c.unitOrWhy) << c.what;
        } else {
            EXPECT_EQ(h.Why, c.unitOrWhy) << c.what;
        }
    }
}

// A header line without an end is read to its first characters only, and
// a file that cannot be opened is named as such.
TEST(HeaderValues, LongLinesAndMissingFiles) {
    // The x's alone are three times the longest line kept, so the line is cut inside them, after
    // its number. The second Depth tells the outcomes apart: 7 means the long line was used, 8
    // would mean it was passed over.
    const std::string longLine = "Depth = 7 " + std::string(3 * MaxHeaderLine, 'x') + "\nDepth = 8\n";
    const HeaderNumber h = FindHeaderNumberIn(longLine, "Depth");
    EXPECT_TRUE(h.Found);
    EXPECT_EQ(h.Value, 7);
    const std::string dir = MakeTempDir();
    // The folder is newly made and nothing is written into it, so opening the file fails; the
    // reason must carry the system's own text for a missing file.
    const HeaderNumber none = FindHeaderNumber(dir + "/absent.frc", "Temperature");
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.Why, "it cannot be read: No such file or directory");
}
