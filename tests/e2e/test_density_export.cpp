// The density export: the plaquettes as a comma-separated file, always of
// the data as they are when the command runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/density_writer.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

const char* const kWindow =
    "OpenGL Setup\n"
    "WindowH 0 0.3 0.3 -1 -1\n"
    "Subwin Preis_Type Density 1 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n";

const char* const kGrid = "AllocateGrid -1000 1000 100 1000 1000\n";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);) lines.push_back(line);
    return lines;
}

std::vector<double> Numbers(const std::string& row) {
    std::vector<double> v;
    std::istringstream is(row);
    for (std::string cell; std::getline(is, cell, ',');) v.push_back(std::strtod(cell.c_str(), nullptr));
    return v;
}

struct Cell {
    double H1, H2, HRf, HRg, dens;
};

struct ExportCase {
    const char* name;
    std::string script;  // after the window and the grid
    Cell cell;           // the one plaquette with a density
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

class DensityExport : public ::testing::TestWithParam<ExportCase> {};

// A hysteron switching down at Hlo and up at Hhi, of moment 1, on a grid of
// step 100: its density 2 / (100 x 100) lies in the one cell between the
// FORCs around Hlo and the columns around Hhi; every other cell is 0.
TEST_P(DensityExport, OneCellHoldsTheHysteron) {
    const ExportCase& c = GetParam();
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/dens.scrpt", std::string(kWindow) + kGrid + c.script + "Quit\n");
    const RunResult r = RunTalvex({"dens.scrpt"}, dir, "", 60);
    ASSERT_EQ(r.status, 1) << r.out;  // Quit with a display
    ASSERT_EQ(r.out.find("!Error:"), std::string::npos) << r.out;
    ASSERT_NE(r.out.find("plaquettes to dens_dens.csv\n"), std::string::npos) << r.out;

    const std::vector<std::string> lines = SplitLines(ReadFile(dir + "/dens_dens.csv"));
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens (emu/Oe^2)");
    int lit = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::vector<double> v = Numbers(lines[i]);
        ASSERT_EQ(v.size(), 7u) << lines[i];
        // Every plaquette lies between two neighbouring FORCs and two columns.
        EXPECT_NEAR(v[3], v[2] - 100, 1e-3) << lines[i];
        EXPECT_GT(v[1], v[0]) << lines[i];
        const double H = (v[0] + v[1]) / 2, HR = (v[2] + v[3]) / 2;
        EXPECT_NEAR(v[4], (H - HR) / 2, 1e-3) << lines[i];
        EXPECT_NEAR(v[5], (H + HR) / 2, 1e-3) << lines[i];
        if (v[6] == 0) continue;
        ++lit;
        EXPECT_NEAR(v[0], c.cell.H1, 1e-3) << lines[i];
        EXPECT_NEAR(v[1], c.cell.H2, 1e-3) << lines[i];
        EXPECT_NEAR(v[2], c.cell.HRf, 1e-3) << lines[i];
        EXPECT_NEAR(v[3], c.cell.HRg, 1e-3) << lines[i];
        EXPECT_NEAR(v[6], c.cell.dens, 1e-9) << lines[i];
    }
    EXPECT_EQ(lit, 1) << ReadFile(dir + "/dens_dens.csv");
}

INSTANTIATE_TEST_SUITE_P(
    Plaquettes, DensityExport,
    ::testing::Values(
        // Never drawn before: the command computes the plaquettes itself.
        ExportCase{"BeforeAnyFrame",
                   "Synthesize\nHysteron -300 200 1\n!\nPlot Density H HR Dis ! !\nwriteDensity\n",
                   {200, 300, -300, -400, 2e-4}},
        // Drawn, then new moments: the file holds the new density, not the
        // one shown last. Stepping is on, and the command must not wait for a key.
        ExportCase{"NewDataAfterAFrame",
                   "Synthesize\nHysteron -300 200 1\n!\nPlot Density H HR Dis ! !\nDisplayFrame\n"
                   "Synthesize\nHysteron 100 400 -1\n!\nPause\nwriteDensity\n",
                   {400, 500, 100, 0, -2e-4}},
        // Hyster0 inside a loop: each pass writes the density of that pass;
        // the file is of the last pass (Hb0 = 100: switching at -200 and 300).
        ExportCase{"LastPassOfALoop",
                   "Plot Density H HR Dis ! !\nLSet Hb0 0\nLoopWhile Hb0 < 200 100\n"
                   "Synthesize\nHyster0 250 -50 1\n! done\nwriteDensity\n! endLoop\n",
                   {300, 400, -200, -300, 2e-4}}),
    [](const ::testing::TestParamInfo<ExportCase>& i) { return std::string(i.param.name); });

struct RefusalCase {
    const char* name;
    std::string script;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class DensityRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(DensityRefusal, StopsWithAMessage) {
    const RefusalCase& c = GetParam();
    const RunResult r = RunScript(c.script, {}, "", 60);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DensityRefusal,
    ::testing::Values(
        RefusalCase{"NoDisplay", "writeDensity\nQuit\n", "!Error: writeDensity needs a plot of the density"},
        RefusalCase{"NoDensityPlot",
                    "OpenGL Setup\nWindowH 0 0.3 0.3 -1 -1\nSubwin HM_Type FORCs 1 1\nEndStripe\n!\n"
                    "GL..Finish\nAllocateGrid -1000 1000 100 1000 1000\nSynthesize\nHysteron -300 200 1\n!\n"
                    "Plot FORCs H M Dis ! !\nwriteDensity\nQuit\n",
                    "!Error: writeDensity needs a plot of the density"},
        RefusalCase{"NoData", std::string(kWindow) + "Plot Density H HR Dis ! !\nwriteDensity\nQuit\n",
                    "!Error: writeDensity: there is no density yet"},
        // Only the sixth letter selects; the word is then checked in full.
        RefusalCase{"MisspeltWord", "writeDens\nQuit\n", "!Error: CheckScript: begins writeDens, should be writeDensity"},
        RefusalCase{"OtherWordsStillMeanWriteAGM", "writeXYZ\nQuit\n",
                    "!Error: CheckScript: begins writeXYZ, should be writeAGM"}),
    [](const ::testing::TestParamInfo<RefusalCase>& i) { return std::string(i.param.name); });

// The file's text: units of the data's unit system in UTF-8, and numbers
// that read back as the very floats the plaquettes hold.
TEST(DensityRows, UnitsAndDigits) {
    FreshAGM();
    AGM& a = *TheAGM;
    a.UnitSystem = 1;
    a.PreisNet_Info = new NetInfo();
    a.PreisNet_Info->NV = 6;
    const float hi[6] = {0.1f, 0.1f, 0.3f, 0.1f, 0.3f, 0.3f};
    const float hr[6] = {0.2f, -0.1f, -0.1f, 0.2f, 0.2f, -0.1f};
    a.PreisNet_HI = new float[6];
    a.PreisNet_HR = new float[6];
    a.PreisNet_Dens = new float[6];
    for (int i = 0; i < 6; ++i) {
        a.PreisNet_HI[i] = hi[i];
        a.PreisNet_HR[i] = hr[i];
        a.PreisNet_Dens[i] = 1.2345678e-7f;
    }
    std::ostringstream out;
    EXPECT_EQ(WriteDensityRows(a, out), 1u);
    const std::vector<std::string> lines = SplitLines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "H1 (T),H2 (T),HRf (T),HRg (T),Hc (T),Hb (T),Dens (Am\xC2\xB2/T^2)");
    std::vector<float> v;
    std::istringstream row(lines[1]);
    for (std::string cell; std::getline(row, cell, ',');) v.push_back(std::strtof(cell.c_str(), nullptr));
    ASSERT_EQ(v.size(), 7u);
    EXPECT_EQ(v[0], 0.1f);
    EXPECT_EQ(v[1], 0.3f);
    EXPECT_EQ(v[2], 0.2f);
    EXPECT_EQ(v[3], -0.1f);
    EXPECT_EQ(v[6], 1.2345678e-7f);
    // Centre H = 0.2, HR = 0.05.
    EXPECT_NEAR(v[4], 0.075, 1e-7);
    EXPECT_NEAR(v[5], 0.125, 1e-7);
}

}  // namespace
