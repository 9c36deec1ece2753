// Batch runs on the measured window: its options, the log without reader
// marks, the grid and figure cut to the window, the summary's statistics
// against the grid export, and last points off the field grid.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch_log.h"
#include "driver/batch_options.h"
#include "support/summary_rows.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

struct GridNode {
    double Hc, Hb, Dens;  // Dens NaN: undefined
};

std::vector<GridNode> GridNodes(const std::string& csv) {
    std::stringstream ss(csv);
    std::string line;
    std::getline(ss, line);  // the header
    std::vector<GridNode> nodes;
    while (std::getline(ss, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() < 3) continue;
        nodes.push_back({std::atof(f[0].c_str()), std::atof(f[1].c_str()), f[2].empty() ? NAN : std::atof(f[2].c_str())});
    }
    return nodes;
}

bool Generate(const std::string& dir, const std::string& name, const std::string& extra) {
    const std::string cmd = "python3 -B " + SourcePath("tools/forcgen.py") + " --kind micromag --points 20000 --seed 4 " +
                            extra + " -o " + dir + "/" + name + " > /dev/null";
    return std::system(cmd.c_str()) == 0;
}

struct OptionCase {
    std::vector<std::string> args;
    std::string error;  // "" = accepted
};

}  // namespace

TEST(BatchWindowOptions, AcceptedOrNamed) {
    const OptionCase cases[] = {
        {{"--range", "0:200,-100:100", "--full-range", "--equal-axes", "--half-density", "--significance",
          "--normalise", "--colours", "forcinel", "--saturate", "99.5", "--end-point", "drop", "a.frc"},
         ""},
        {{"--range=0:100mT,-50:50mT", "a.frc"}, ""},
        {{"--range", "0:200", "a.frc"},
         "--range: give HC1:HC2,HB1:HB2 in the file's field units or with a unit (Oe, kOe, mT, T), not '0:200'"},
        {{"--end-point", "trim", "a.frc"}, "--end-point: give extrapolate, drop or keep, not 'trim'"},
        {{"--colours", "jet", "a.frc"}, "--colours: give diverging, pmagpy or forcinel, not 'jet'"},
        {{"--saturate", "0", "a.frc"}, "--saturate: give a percentile above 0 and at most 100, not '0'"},
        {{"--contours=0.1,2", "a.frc"},
         "--contours: give fractions of the peak above 0 and at most 1, joined by commas, not '0.1,2'"},
    };
    for (const OptionCase& c : cases) {
        BatchOptions o;
        EXPECT_EQ(ParseBatchOptions(c.args, o), c.error) << c.args[0];
    }
    // --contours takes a list that follows it, but never a file.
    BatchOptions o;
    ASSERT_EQ(ParseBatchOptions({"--contours", "0.1,0.5", "a.frc"}, o), "");
    EXPECT_EQ(o.ContourFractions, (std::vector<double>{0.1f, 0.5}));
    EXPECT_EQ(o.Files, std::vector<std::string>{"a.frc"});
    BatchOptions d;
    ASSERT_EQ(ParseBatchOptions({"--contours", "a.frc"}, d), "");
    EXPECT_EQ(d.ContourFractions.size(), 7u);
    EXPECT_EQ(d.Files, std::vector<std::string>{"a.frc"});
    EXPECT_EQ(d.EndPoints, EndPointMode::Extrapolate);  // the batch's default
    EXPECT_FALSE(d.FullRange);
}

TEST(BatchLog, WithoutReaderMarksOrKeyWaits) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"ABCDRead 4 FORCs, Found 20 points\n", "Read 4 FORCs, Found 20 points\n"},
        {"ABCRead 3 FORCs, fewer than NForc = 5 promised!\nRead 3 FORCs, \n",
         "Read 3 FORCs, fewer than NForc = 5 promised!\nRead 3 FORCs, \n"},
        {"Hysteresis mode NOT recently debugged, press key\n", "Hysteresis mode NOT recently debugged\n"},
        {"!Error: Bad file, press key\n", "!Error: Bad file\n"},
        // Text that only looks like marks stays.
        {"ABRead 3 FORCs\n", "ABRead 3 FORCs\n"},
        {"A hysteresis loop has no FORC density\n", "A hysteresis loop has no FORC density\n"},
        {"no line end, press key", "no line end"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanBatchLog(c.in), c.out) << c.in;
}

namespace {

// The quantile q of a coercivity distribution on bins of width step
// centred at its keys, linear within the bin.
double Quantile(const std::map<double, double>& cd, double step, double q) {
    double total = 0;
    for (const auto& [hc, v] : cd) total += v * step;
    double run = 0;
    for (const auto& [hc, v] : cd) {
        if (v > 0 && run + v * step >= total * q) return hc - step / 2 + step * (total * q - run) / (v * step);
        run += v * step;
    }
    return NAN;
}

}  // namespace

TEST(BatchWindow, GridFigureAndSummaryInsideTheWindow) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(Generate(dir, "g.frc", ""));
    // A window given, and the whole extent of the points.
    for (const std::vector<std::string>& window :
         {std::vector<std::string>{"--range", "0:400,-200:200"}, std::vector<std::string>{"--full-range"}}) {
        SCOPED_TRACE(window[0]);
        const bool given = window.size() == 2;
        const std::string out = dir + (given ? "/w" : "/f");
        std::vector<std::string> args = {"--batch", "--quiet", "--out", out, "--format", "svg"};
        args.insert(args.end(), window.begin(), window.end());
        args.push_back("g.frc");
        const RunResult r = RunTalvex(args, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto rows = SummaryTable(ReadFile(out + "/summary.csv"));
        ASSERT_EQ(rows.size(), 1u);
        const auto& row = rows[0];
        const std::vector<GridNode> nodes = GridNodes(ReadFile(out + "/g_grid.csv"));
        ASSERT_FALSE(nodes.empty());
        double step = INFINITY;
        for (const GridNode& n : nodes)
            if (n.Hc != nodes[0].Hc) step = std::min(step, std::fabs(n.Hc - nodes[0].Hc));
        if (given) {
            EXPECT_EQ(SummaryNumber(row, "window_Hc_max"), 400);
            EXPECT_EQ(SummaryNumber(row, "window_Hb_min"), -200);
            // Every node of the grid export inside the window.
            for (const GridNode& n : nodes)
                EXPECT_TRUE(n.Hc >= 0 && n.Hc <= 400 && n.Hb >= -200 && n.Hb <= 200) << n.Hc << ", " << n.Hb;
            // The diagram's axes end at the window: no tic number past it.
            const std::string svg = ReadFile(out + "/g_forc.svg");
            EXPECT_NE(svg.find(">400</text>"), std::string::npos);
            EXPECT_EQ(svg.find(">600</text>"), std::string::npos);
            EXPECT_EQ(svg.find(">\xE2\x88\x92" "400</text>"), std::string::npos);
        }
        // The integral and the distribution's statistics from the grid export, node by node.
        std::map<double, double> cd;
        double integral = 0;
        for (const GridNode& n : nodes) {
            if (std::isnan(n.Dens)) continue;
            cd[n.Hc] += n.Dens * step;
            integral += 2 * n.Dens * step * step;  // dH dHR = 2 dHc dHb
        }
        double peak = NAN, most = -INFINITY;
        for (const auto& [hc, v] : cd)
            if (v > most) most = v, peak = hc;
        // The summary integrates the cells whose centre lies in the window,
        // the grid's nodes the squares about them: they differ by the cells
        // cut by the window's edges. (Nodes that took the value of the cell
        // at their centre saw every second cell only: the sum of this noisy
        // exact density stood 12 % high in the window, 16 % over the whole
        // extent.)
        EXPECT_NEAR(SummaryNumber(row, "integrated_density"), integral, 0.015 * std::fabs(integral));
        const struct {
            const char* column;
            double q;
        } quantiles[] = {{"cd_q1_Hc", 0.25}, {"median_Hc", 0.5}, {"cd_q3_Hc", 0.75}};
        for (const auto& c : quantiles) {
            const double want = Quantile(cd, step, c.q);
            EXPECT_NEAR(SummaryNumber(row, c.column), want, 0.01 * want) << c.column;
        }
        EXPECT_NEAR(SummaryNumber(row, "cd_peak_Hc"), peak, 1e-3 * step);
        EXPECT_NEAR(SummaryNumber(row, "cd_iqr_Hc"), SummaryNumber(row, "cd_q3_Hc") - SummaryNumber(row, "cd_q1_Hc"), 1e-3);
        const double noise = SummaryNumber(row, "noise_fraction");
        EXPECT_TRUE(noise >= 0 && noise < 0.5) << noise;
        EXPECT_EQ(row.at("half_density"), "off");
    }
}

TEST(BatchWindow, DefaultWindowIsTheHeadersAndFullRangeKeepsEveryPoint) {
    const std::string dir = MakeTempDir();
    const std::string sample = SourcePath("examples/sample_micromag.agm");
    const std::string lakeshore = SourcePath("examples/sample_lakeshore.txt");
    ASSERT_EQ(RunTalvex({"--batch", "--quiet", "--out", dir + "/m", sample, lakeshore}, dir).status, 0);
    ASSERT_EQ(RunTalvex({"--batch", "--quiet", "--out", dir + "/f", "--full-range", sample}, dir).status, 0);
    const auto m = SummaryTable(ReadFile(dir + "/m/summary.csv"));
    const auto f = SummaryTable(ReadFile(dir + "/f/summary.csv"));
    ASSERT_EQ(m.size(), 2u);
    ASSERT_EQ(f.size(), 1u);
    // The header's Hc1, Hc2, Hb1, Hb2; Lake Shore's 0, Max Hc, Min Hu, Max Hu in T.
    EXPECT_FLOAT_EQ(SummaryNumber(m[0], "window_Hc_max"), 999.4f);
    EXPECT_FLOAT_EQ(SummaryNumber(m[0], "window_Hb_min"), -998.8f);
    EXPECT_FLOAT_EQ(SummaryNumber(m[1], "window_Hc_max"), 0.10005f);
    EXPECT_FLOAT_EQ(SummaryNumber(m[1], "window_Hb_min"), -0.1001f);
    // The whole extent: the grid's own nodes, not the header's box.
    EXPECT_NE(SummaryNumber(f[0], "window_Hb_min"), SummaryNumber(m[0], "window_Hb_min"));
}

TEST(BatchWindow, LastPointsOffTheGridChangeNothingOnceTreated) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(Generate(dir, "on.frc", ""));
    ASSERT_TRUE(Generate(dir, "off.frc", "--off-grid-last 0.5"));
    std::map<std::string, std::map<std::string, std::string>> by;
    for (const char* mode : {"extrapolate", "drop", "keep"}) {
        const std::string out = dir + "/" + mode;
        const RunResult r = RunTalvex({"--batch", "--quiet", "--out", out, "--end-point", mode, "on.frc", "off.frc"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto rows = SummaryTable(ReadFile(out + "/summary.csv"));
        ASSERT_EQ(rows.size(), 2u);
        SCOPED_TRACE(mode);
        EXPECT_EQ(rows[0].at("end_points_off_grid"), "0");
        EXPECT_EQ(rows[1].at("end_points_off_grid"), "197");  // every FORC of four points or more
        EXPECT_NE(ReadFile(out + "/off.log").find("End points: 197 of 200 FORCs end off the field grid"),
                  std::string::npos);
        const double i0 = SummaryNumber(rows[0], "integrated_density"), i1 = SummaryNumber(rows[1], "integrated_density");
        const double m0 = SummaryNumber(rows[0], "median_Hc"), m1 = SummaryNumber(rows[1], "median_Hc");
        EXPECT_NEAR(i1, i0, 0.01 * i0);
        EXPECT_NEAR(m1, m0, 0.01 * m0);
        by[mode] = rows[1];
    }
    // Drop gives fewer points; the log of a batch carries no reader marks.
    EXPECT_EQ(std::atol(by["drop"].at("points").c_str()) + 197, std::atol(by["keep"].at("points").c_str()));
    EXPECT_EQ(ReadFile(dir + "/keep/off.log").find("ABCDEFG"), std::string::npos);
}

TEST(BatchWindow, SignificanceLineNeedsTheSmoothing) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    ASSERT_TRUE(Generate(dir, "g.frc", ""));
    struct Case {
        std::vector<std::string> smoothing;
        bool dashed;
    } cases[] = {{{"--smoothing", "3"}, true}, {{"--smoothing", "0"}, false}};
    for (const Case& c : cases) {
        const std::string out = dir + (c.dashed ? "/s" : "/e");
        std::vector<std::string> args = {"--batch", "--quiet", "--out", out, "--format", "svg", "--significance"};
        args.insert(args.end(), c.smoothing.begin(), c.smoothing.end());
        args.push_back("g.frc");
        ASSERT_EQ(RunTalvex(args, dir).status, 0);
        const std::string svg = ReadFile(out + "/g_forc.svg");
        EXPECT_EQ(svg.find("stroke-dasharray") != std::string::npos, c.dashed);
        EXPECT_EQ(svg.find(">dashed: density twice its standard error</text>") != std::string::npos, c.dashed);
        EXPECT_EQ(ReadFile(out + "/g.log").find("No significance line: it needs the smoothed density") ==
                      std::string::npos,
                  c.dashed);
    }
}
