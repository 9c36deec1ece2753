// Batch runs with the automatic smoothing factor on irregular FORCs
// (tools/forcgen.py --kind irforc, MicroMag multiple-segment files): one
// hysteron keeps its peak and its integral, and a noisy ensemble chooses a
// factor in a stated range of the one the same ensemble chooses on a lattice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/summary_rows.h"
#include "support/test_support.h"

namespace {

// Writes dir/name with forcgen and returns its field step (NaN on failure).
double Generate(const std::string& dir, const std::string& name, const std::string& options) {
    const std::string info = dir + "/" + name + ".json";
    const std::string cmd = "python3 -B " + SourcePath("tools/forcgen.py") + " " + options + " -o " + dir + "/" + name +
                            " > " + info;
    if (std::system(cmd.c_str()) != 0) return NAN;
    const std::string json = ReadFile(info);
    std::remove(info.c_str());
    const size_t at = json.find("\"hncr\": ");
    return at == std::string::npos ? NAN : std::atof(json.c_str() + at + 8);
}

// The step of forcgen's irregular FORCs, in field steps, at d field steps
// from the reversal field: 2^k from 3 (2^k - 1) on.
int StepAt(double d) {
    int step = 1;
    while (d >= 3 * (2 * step - 1)) step *= 2;
    return step;
}

}  // namespace

// One hysteron of moment 1e-3 emu, down at -250 Oe and up at 150 Oe: its
// peak at (Hc, Hb) = (200, -50) Oe within one field step, the map's integral
// within 10 % of 2 ms (on a lattice it keeps 2 %: here the windows take
// points 1 to 8 field steps apart), at a factor chosen on interpolated cells.
TEST(BatchIrregular, OneHysteronPeaksAtItsOwnFieldsWithTwiceItsMoment) {
    const std::string dir = MakeTempDir();
    const double h = Generate(dir, "hyst.irforc", "--kind irforc --points 3000 --hysteron -250,150,1e-3");
    ASSERT_TRUE(h > 0);
    const RunResult r = RunTalvex({"--batch", "--quiet", "--smoothing", "auto", "hyst.irforc"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto rows = SummaryTable(ReadFile(dir + "/summary.csv"));
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.at("smoothing_by").rfind("auto: plateau of the ", 0), 0u) << row.at("smoothing_by");
    const double sf = SummaryNumber(row, "smoothing");
    EXPECT_GE(sf, 2);
    EXPECT_NEAR(SummaryNumber(row, "peak_Hc"), 200, h);
    EXPECT_NEAR(SummaryNumber(row, "peak_Hb"), -50, h);
    EXPECT_NEAR(SummaryNumber(row, "integrated_density"), 2e-3, 0.1 * 2e-3);
    const std::string log = ReadFile(dir + "/hyst.log");
    EXPECT_NE(log.find("the lower FORC's moments interpolated at the upper FORC's fields"), std::string::npos) << log;
    EXPECT_NE(log.find("Smoothing factor chosen: " + std::to_string(static_cast<int>(sf)) + " for the "),
              std::string::npos)
        << log;
}

// The same ensemble (seed) measured on irregular FORCs and on a lattice of
// the same field step. The irregular file's steps grow away from the
// reversal fields (forcgen: three of 1 field step, three of 2, of 4, ...),
// and a window must reach over the steps where the signal is, so its factor
// lies from the lattice's to the lattice's plus two of those steps at the
// lattice map's peak. Both maps peak within two field steps of each other
// and integrate to within a quarter of each other (the irregular map leaves
// its coarsest corner undefined).
TEST(BatchIrregular, TheChosenFactorFollowsTheSameEnsembleOnALattice) {
    struct Case {
        int points, seed;
    };
    for (const Case c : {Case{3000, 3}, Case{10000, 5}}) {
        SCOPED_TRACE(std::to_string(c.points) + " points, seed " + std::to_string(c.seed));
        const std::string dir = MakeTempDir();
        const std::string common = " --points " + std::to_string(c.points) + " --seed " + std::to_string(c.seed);
        const double h = Generate(dir, "ir.frc", "--kind irforc" + common);
        ASSERT_TRUE(h > 0);
        ASSERT_EQ(Generate(dir, "lattice.frc", "--kind micromag" + common), h);
        const RunResult r =
            RunTalvex({"--batch", "--quiet", "--jobs", "1", "--smoothing", "auto", "ir.frc", "lattice.frc"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const auto rows = SummaryTable(ReadFile(dir + "/summary.csv"));
        ASSERT_EQ(rows.size(), 2u);
        const auto& ir = rows[0];
        const auto& lattice = rows[1];
        ASSERT_EQ(ir.at("file"), "ir.frc");
        for (const auto* row : {&ir, &lattice})
            EXPECT_EQ(row->at("smoothing_by").rfind("auto: plateau of the ", 0), 0u) << row->at("smoothing_by");
        const double sfIr = SummaryNumber(ir, "smoothing"), sfLattice = SummaryNumber(lattice, "smoothing");
        EXPECT_GE(sfLattice, 2);
        EXPECT_GE(sfIr, sfLattice);
        EXPECT_LE(sfIr, sfLattice + 2 * StepAt(2 * SummaryNumber(lattice, "peak_Hc") / h));
        EXPECT_NEAR(SummaryNumber(ir, "peak_Hc"), SummaryNumber(lattice, "peak_Hc"), 2 * h);
        EXPECT_NEAR(SummaryNumber(ir, "peak_Hb"), SummaryNumber(lattice, "peak_Hb"), 2 * h);
        const double integral = SummaryNumber(lattice, "integrated_density");
        EXPECT_NEAR(SummaryNumber(ir, "integrated_density"), integral, 0.25 * integral);
        // The lattice scores its own cells, the irregular file interpolated ones.
        EXPECT_NE(ReadFile(dir + "/lattice.log").find("exact density of 3 x 3 step cells left out"), std::string::npos);
        EXPECT_NE(ReadFile(dir + "/ir.log").find("interpolated at the upper FORC's fields"), std::string::npos);
    }
}
