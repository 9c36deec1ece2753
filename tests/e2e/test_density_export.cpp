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
    a.Cells.Exact = {1.2345678e-7f};
    std::ostringstream out;
    EXPECT_EQ(WriteDensityRows(a, out), 1u);
    const std::vector<std::string> lines = SplitLines(out.str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "H1 (T),H2 (T),HRf (T),HRg (T),Hc (T),Hb (T),Dens (Am2/T^2)");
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

// ---- The density without a display ----
// The same data and settings once with a window and a density plot, once with
// no display at all and no X server to reach: the files are the same, byte
// for byte (and so is the point list).

// Children started in this scope find no X server.
class NoXForChildren {
public:
    NoXForChildren() {
        if (const char* d = std::getenv("DISPLAY")) saved_ = d, had_ = true;
        unsetenv("DISPLAY");
    }
    ~NoXForChildren() {
        if (had_) setenv("DISPLAY", saved_.c_str(), 1);
    }

private:
    std::string saved_;
    bool had_ = false;
};

// A MicroMag FORC file on a regular grid of step 50 from 1000 down to -1000:
// three hysterons on a reversible tanh, and a calibration moment that drifts
// from FORC to FORC, so that the drift correction has something to remove.
std::string SyntheticGrid() {
    struct Hysteron {
        float down, up, m;
    };
    const Hysteron hs[] = {{-300, 200, 1}, {-100, 400, 0.5f}, {-600, -150, 0.25f}};
    std::ostringstream points;
    points.precision(9);
    int nForc = 0, nPoints = 0;
    for (float HR = 1000; HR >= -1000; HR -= 50, ++nForc) {
        points << "+1.500000E+03," << 2.0f + 0.002f * nForc << "\n\n";
        for (float H = HR; H <= 1000; H += 50, ++nPoints) {
            float M = 0.3f * std::tanh(H / 400);
            for (const Hysteron& h : hs) M += (HR < h.down && H <= h.up) ? -h.m : h.m;
            points << H << "," << M << "\n";
        }
        points << "\n";
    }
    std::ostringstream f;
    f << "MicroMag 2900/3900 Data File (Series 0016)\n"
         "Direct moment vs. field; First-order reversal curves\n"
         "Configuration: AGM\n\n"
         "INSTRUMENT\nConfiguration       AGM\nHardware version    0003\nUnits of measure    cgs\n"
         "Temperature in      Celsius\n\n"
         "PROCESSING\nBackground subtraction  No\n\n"
         "SETTINGS\nField range         +1.500000E+03\nMoment range        +5.000000E+00\n\n"
         "VIEWPORT\nLeft                -1.000000E+03\nRight               +1.000000E+03\n"
         "Bottom              -2.000000E+00\nTop                 +2.000000E+00\nShow X-axis?        Yes\n\n"
         "SCRIPT\nAveraging time      +1.000000E-01\nHb1                 -1.000000E+03\n"
         "Hb2                 +1.000000E+03\nHc1                 +0.000000E+00\n"
         "Hc2                 +1.000000E+03\nHCal                +1.500000E+03\n"
         "HNcr                +5.000000E+01\nHSat                +1.500000E+03\n"
      << "NForc               " << nForc << "\n"
      << "Number of data      " << nPoints + nForc << "\n"
      << "Number of segments  " << 2 * nForc << "\n"
      << "Includes Msi(H)?    No\nIncludes hysteresis loop?  No\nIncludes magnetization?  No\n"
         "PauseCal            +1.000000E+00\n\n"
         "      Field          Moment\n       (Oe)           (emu)   \n"
      << points.str() << "MicroMag 2900/3900 Data File ends\n";
    return f.str();
}

struct HeadlessCase {
    const char* name;
    bool measured;         // the bundled measurement, else the synthetic grid
    std::string read;      // the AGM_Read options: the first point, points dropped at the right
    std::string settings;  // SetGlobal lines
};

void PrintTo(const HeadlessCase& c, std::ostream* os) { *os << c.name; }

class HeadlessDensity : public ::testing::TestWithParam<HeadlessCase> {};

// The run in dir; its density file and point list.
struct Written {
    RunResult run;
    std::string dens, list;
};

Written RunIn(const std::string& dir, const std::string& data, const std::string& script) {
    WriteFile(dir + "/data.agm", data);
    WriteFile(dir + "/run.scrpt", script);
    Written w;
    w.run = RunTalvex({"run.scrpt"}, dir, "", 120);
    w.dens = ReadFile(dir + "/run_dens.csv");
    w.list = ReadFile(dir + "/data.agm.Long");
    return w;
}

TEST_P(HeadlessDensity, FileIsTheWindowedRunsByteForByte) {
    const HeadlessCase& c = GetParam();
    const std::string data = c.measured ? ReadFile(SourcePath("examples/sample_micromag.agm")) : SyntheticGrid();
    const std::string body = "AGM_Read data.agm " + c.read + "\n" + c.settings;
    const Written shown = RunIn(MakeTempDir(), data,
                                std::string(kWindow) + body + "Plot Density Hc Hb Dis ! !\nwriteDensity\nAGM_Long\nQuit\n");
    Written headless;
    {
        NoXForChildren noX;
        headless = RunIn(MakeTempDir(), data, body + "writeDensity\nAGM_Long\nQuit\n");
    }
    ASSERT_EQ(shown.run.status, 1) << shown.run.out;  // Quit with a display
    EXPECT_EQ(headless.run.status, 0) << headless.run.out;
    for (const Written* w : {&shown, static_cast<const Written*>(&headless)}) {
        EXPECT_EQ(w->run.out.find("!Error"), std::string::npos) << w->run.out;
        EXPECT_NE(w->run.out.find(" plaquettes to run_dens.csv\n"), std::string::npos) << w->run.out;
    }
    EXPECT_EQ(headless.run.out.find("Video Mode"), std::string::npos) << headless.run.out;
    ASSERT_GT(SplitLines(shown.dens).size(), 100u);
    // With a smoothing factor the header names it and two columns follow.
    const bool smoothed = c.settings.find("Smoothing") != std::string::npos;
    EXPECT_EQ(SplitLines(shown.dens)[0].find(",DensSmooth SF ") != std::string::npos, smoothed);
    EXPECT_TRUE(shown.dens == headless.dens) << "the density files differ";
    EXPECT_TRUE(shown.list == headless.list) << "the point lists differ";
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HeadlessDensity,
    ::testing::Values(
        HeadlessCase{"MeasuredAsRead", true, "KEEP_FIRST 0", ""},
        HeadlessCase{"MeasuredDropFirst", true, "DROP_FIRST 2", ""},
        HeadlessCase{"MeasuredDrift", true, "KEEP_FIRST 0", "SetGlobal Drift 1\n"},
        HeadlessCase{"MeasuredSlope", true, "KEEP_FIRST 0", "SetGlobal Slope -3e-7\n"},
        HeadlessCase{"MeasuredInteraction", true, "KEEP_FIRST 0", "SetGlobal Interaction 2000\n"},
        HeadlessCase{"MeasuredAllCorrections", true, "DROP_FIRST 1",
                     "SetGlobal Drift 0.5\nSetGlobal Slope -3e-7\nSetGlobal Interaction 2000\n"},
        HeadlessCase{"SyntheticAsRead", false, "KEEP_FIRST 0", ""},
        HeadlessCase{"SyntheticDropFirstDrift", false, "DROP_FIRST 0", "SetGlobal Drift 1\n"},
        HeadlessCase{"SyntheticSlopeInteraction", false, "KEEP_FIRST 0",
                     "SetGlobal Slope 1e-4\nSetGlobal Interaction 20\n"},
        // The smoothed density and its error beside the exact one.
        HeadlessCase{"MeasuredSmoothedHalved", true, "KEEP_FIRST 0",
                     "SetGlobal Smoothing 5\nSetGlobal HalfDensity on\n"},
        HeadlessCase{"SyntheticVariableSmoothingDrift", false, "DROP_FIRST 0",
                     "SetGlobal Drift 1\nSetGlobal Smoothing 6 Vary 2 2 0.1 0.1\n"}),
    [](const ::testing::TestParamInfo<HeadlessCase>& i) { return std::string(i.param.name); });

}  // namespace
