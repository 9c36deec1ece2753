// A measured-like data set of about 10^5 points through the corrections,
// the field grid and the plaquettes, as the display refresh runs them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "datafiles/data_file.h"
#include "bench/measured_forcs.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"
#include "test_engine_data.h"

namespace {

// Runs the three computations; returns everything they printed.
std::string RunChain() {
    return CaptureOut([] {
        TheAGM->DriftCor();
        TheAGM->CalcRev();
        TheAGM->CalcPlaquettes();
    });
}

void ExpectQuietAndFinite(const std::string& out) {
    EXPECT_EQ(out.find("Diff too big"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("Bailing out"), std::string::npos) << out.substr(0, 2000);
    EXPECT_EQ(out.find("HIPlaqUse"), std::string::npos);
    const AGM& g = *TheAGM;
    ASSERT_GT(g.PreisNet_Info->NV, 0u);
    for (uint32_t v = 0; v < g.PreisNet_Info->NV; ++v)
        ASSERT_TRUE(std::isfinite(g.PreisNet_Dens[v])) << "vertex " << v;
    for (uint32_t i = 0; i + 1 < g.HNet_Info->NV; ++i) {
        ASSERT_TRUE(std::isfinite(g.Mr[i]) && std::isfinite(g.MrH[i])) << "node " << i;
        if (i > 0) { ASSERT_TRUE(std::isfinite(g.MrH2[i])) << "node " << i; }
    }
}

}  // namespace

TEST(WholeChain, MeasuredLikeDataGiveTheirDensityPeak) {
    const MeasuredForcs data(100000);
    ResetScriptSettings();
    FreshAGM();
    FreshHeadlessDisplay();
    data.Load(*TheAGM);
    Disp->Stale = true;
    StdinFrom keys;
    const std::string out = RunChain();
    ExpectQuietAndFinite(out);
    EXPECT_EQ(out.find("too many plaquettes"), std::string::npos);
    const AGM& g = *TheAGM;
    EXPECT_EQ(g.HNet_Info->NV, g.NForc);  // the top FORC is a single point
    // The largest cell sits at the peak of the ensemble with about its height.
    uint32_t best = 0;
    for (uint32_t v = 0; v < g.PreisNet_Info->NV; v += 6)
        if (g.PreisNet_Dens[v] > g.PreisNet_Dens[best]) best = v;
    const float h = g.HNcr;
    EXPECT_NEAR(g.PreisNet_HI[best], MeasuredForcs::Hc, 3 * h);
    EXPECT_NEAR(g.PreisNet_HR[best], -MeasuredForcs::Hc, 3 * h);
    EXPECT_NEAR(g.MaxDens, MeasuredForcs::Peak(), 0.1 * MeasuredForcs::Peak());
    EXPECT_EQ(keys.Rest(), "");
}

TEST(WholeChain, CorrectionsAndDropsKeepItQuiet) {
    // A slope correction, an interaction field and both point drops change
    // every number but must not upset the walk or the Mr check.
    const MeasuredForcs data(20000, 7);
    ResetScriptSettings();
    FreshAGM();
    FreshHeadlessDisplay();
    data.Load(*TheAGM);
    TheAGM->SlopeCorrection = -5e-7f;
    TheAGM->Interaction = 2000;
    TheAGM->DropFirst = 2;
    TheAGM->DropRight = 2;
    Disp->Stale = true;
    StdinFrom keys;
    ExpectQuietAndFinite(RunChain());
    EXPECT_EQ(keys.Rest(), "");
}

namespace {

// Writes a generated measurement file of the given kind; returns its path.
std::string Generate(const std::string& kind, int points, const std::string& dir) {
    RequireTool("python3");
    const std::string path = dir + "/gen." + kind;
    const std::string cmd = "python3 " + SourcePath("tools/forcgen.py") + " --kind " + kind +
                            " --points " + std::to_string(points) + " -o " + path + " > " + path +
                            ".json";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

}  // namespace

TEST(WholeChain, GeneratedMeasurementFiles) {
    const std::string dir = MakeTempDir();
    for (const char* kind : {"micromag", "vsmcsv"}) {
        SCOPED_TRACE(kind);
        const std::string path = Generate(kind, 100000, dir);
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
        TheScript->AGMFileName = path;
        StdinFrom keys;
        const std::string read = CaptureOut([] {
            ReadDataFile(*TheAGM);
        });
        AGM& g = *TheAGM;
        ASSERT_GT(g.NForc, 100) << read.substr(0, 3000);
        g.AFlags = AF_MR | AF_MRH | AF_MRH2 | AF_HNETM | AF_TMDATA;
        g.TempNet_Info = new NetInfo;
        g.PreisNet_Info = new NetInfo;
        Disp->Stale = true;
        const std::string out = RunChain();
        ExpectQuietAndFinite(out);
        // The reversible part of every point, also of those a little above the grid.
        CaptureOut([] {
            TheAGM->StepFORCMode();
            TheAGM->StepFORCMode();
        });
        EXPECT_EQ(g.FORCMode, 2);
        for (uint32_t j = 0; j < g.iStart[g.NForc]; ++j)
            ASSERT_TRUE(std::isfinite(g.MCor[j])) << "point " << j;
        EXPECT_EQ(keys.Rest(), "");
    }
}
