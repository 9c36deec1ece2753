// The analysis pass without a display, in a binary that is not linked
// against the display or GL: what each stale flag makes it recompute, in
// its fixed order, and the data files read and analysed as a run without a
// window does.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "datafiles/density_writer.h"
#include "engine/agm.h"
#include "analysis/curves_fixture.h"
#include "engine/analysis.h"
#include "engine/string_model.h"
#include "support/test_support.h"

namespace {

// A triangle of FORCs on a grid of step 100 from 500 down to -500, whose
// moment is one hysteron (down at -250, up at 150) on a reversible slope.
void LoadHysteronGrid() {
    ResetScriptSettings();
    FreshAGM();
    AGM& g = *TheAGM;
    const int nForc = 11;
    std::vector<float> H, M;
    std::vector<uint32_t> start;
    for (int f = 0; f < nForc; ++f) {
        start.push_back(static_cast<uint32_t>(H.size()));
        const float HR = 500.0f - 100.0f * f;
        float s = HR < -250 ? -1.0f : 1.0f;
        for (float h = HR; h <= 500; h += 100) {
            if (h > 150) s = 1;
            H.push_back(h);
            M.push_back(s + 0.001f * h);
        }
    }
    start.push_back(static_cast<uint32_t>(H.size()));
    PutCurves(g, H, M, start, 100);
    g.HNet_Info->NVNeed = nForc + 2;
    g.AFlags = AF_MR | AF_MRH | AF_MRH2;  // the reversible curves are asked for
}

// Every flag lowered after a first pass, so each case raises its own.
void FirstPassDone() {
    AGM& g = *TheAGM;
    CaptureOut([] { TheAGM->Analyse(); });
    ASSERT_FALSE(PlaquettesStale(g));
    g.FORCNet_Info->BufStale = g.HNet_Info->BufStale = g.PreisNet_Info->BufStale = 0;
    TheAnalysis->Stale = false;
}

struct PassCase {
    const char* what;
    std::function<void()> raise;  // after the first pass
    bool corrections, fieldGrid, plaquettes;
};

void PrintTo(const PassCase& c, std::ostream* os) { *os << c.what; }

class PassFlags : public ::testing::TestWithParam<PassCase> {
protected:
    static void SetUpTestSuite() { StdinFromNull(); }  // a failed self-check waits for a key
};

TEST_P(PassFlags, RecomputesWhatTheFlagsAskInOrder) {
    const PassCase& c = GetParam();
    LoadHysteronGrid();
    FirstPassDone();
    AGM& g = *TheAGM;
    c.raise();
    const std::string out = CaptureOut([] { TheAGM->Analyse(); });
    const std::size_t corr = out.find("Field ranges:");
    const std::size_t grid = out.find("CalcRev got M Ranges:");
    const std::size_t plaq = out.find("Starting CalcPlaquettes");
    EXPECT_EQ(corr != std::string::npos, c.corrections) << out;
    EXPECT_EQ(grid != std::string::npos, c.fieldGrid) << out;
    EXPECT_EQ(plaq != std::string::npos, c.plaquettes) << out;
    if (c.corrections && c.fieldGrid) { EXPECT_LT(corr, grid); }
    if (c.fieldGrid && c.plaquettes) { EXPECT_LT(grid, plaq); }
    // Whatever was recomputed waits to be uploaded; nothing stays stale.
    EXPECT_EQ(g.FORCNet_Info->BufStale, c.corrections ? 1 : 0);
    EXPECT_EQ(g.HNet_Info->BufStale, c.fieldGrid ? 1 : 0);
    EXPECT_EQ(g.PreisNet_Info->BufStale, c.plaquettes ? 1 : 0);
    EXPECT_FALSE(PlaquettesStale(g));
    EXPECT_EQ(g.DriftStale, 0);
    if (c.corrections) { EXPECT_TRUE(TheAnalysis->Stale); }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PassFlags,
    ::testing::Values(
        PassCase{"NothingStale", [] {}, false, false, false},
        PassCase{"NewRawPoints", [] { TheAGM->FORCNet_Info->DataStale = 1; }, true, true, true},
        PassCase{"CorrectionChanged",
                 [] {
                     TheAGM->SlopeCorrection = 1e-4f;
                     TheAGM->DriftStale = 1;
                 },
                 true, true, true},
        // The point-drop keys mark the derived nets, not the corrections.
        PassCase{"PointsDropped",
                 [] {
                     TheAGM->DropRight = 1;
                     TheAGM->PreisNet_Info->DataStale = 1;
                     TheAGM->HNet_Info->DataStale = 1;
                     TheAnalysis->Stale = true;
                 },
                 false, true, true},
        PassCase{"OnlyThePlaquettes",
                 [] {
                     TheAGM->PreisNet_Info->DataStale = 1;
                     TheAnalysis->Stale = true;
                 },
                 false, false, true},
        // Without a reversible curve asked for the field grid is never built.
        PassCase{"NoReversibleCurveAskedFor",
                 [] {
                     TheAGM->AFlags = 0;
                     TheAGM->FORCNet_Info->DataStale = 1;
                 },
                 true, false, true}),
    [](const ::testing::TestParamInfo<PassCase>& i) { return std::string(i.param.what); });

// Which arrays got new contents, by their change stamps: a display uploads
// only those.
struct StampCase {
    const char* what;
    std::function<void()> change;  // after the first pass
    bool fields, moments, corners, density;
};

TEST(AnalysisPassStamps, OnlyTheArraysAChangeWroteAnew) {
    const std::vector<StampCase> cases = {
        {"nothing", [] {}, false, false, false, false},
        // The slope corrects the moments only: fields and cell corners stay.
        {"slope",
         [] {
             TheAGM->SlopeCorrection = 1e-4f;
             TheAGM->DriftStale = 1;
         },
         false, true, false, true},
        // The interaction field moves every point's field.
        {"interaction",
         [] {
             TheAGM->Interaction = 0.1f;
             TheAGM->DriftStale = 1;
         },
         true, true, true, true},
        {"new raw points", [] { TheAGM->FORCNet_Info->DataStale = 1; }, true, true, true, true},
        // A point dropped at each FORC's end changes the cells, not the points.
        {"point dropped",
         [] {
             TheAGM->DropRight = 1;
             TheAGM->PreisNet_Info->DataStale = 1;
             TheAnalysis->Stale = true;
         },
         false, false, true, true},
        // The same walk again: new densities are written, the corners are the same.
        {"plaquettes again",
         [] {
             TheAGM->PreisNet_Info->DataStale = 1;
             TheAnalysis->Stale = true;
         },
         false, false, false, true},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.what);
        LoadHysteronGrid();
        FirstPassDone();
        const ChangeStamps before = TheAnalysis->Stamps;
        c.change();
        CaptureOut([] { TheAGM->Analyse(); });
        const ChangeStamps& after = TheAnalysis->Stamps;
        EXPECT_EQ(after.HCor != before.HCor, c.fields);
        EXPECT_EQ(after.MCor != before.MCor, c.moments);
        EXPECT_EQ(after.CellFields != before.CellFields, c.corners);
        EXPECT_EQ(after.CellDens != before.CellDens, c.density);
    }
    // A new data set never shows the stamps of the one before.
    const ChangeStamps old = TheAnalysis->Stamps;
    TheAnalysis->Reset();
    const ChangeStamps& fresh = TheAnalysis->Stamps;
    for (uint32_t s : {old.HCor, old.MCor, old.CellFields, old.CellM, old.CellDens})
        for (uint32_t t : {fresh.HCor, fresh.MCor, fresh.CellFields, fresh.CellM, fresh.CellDens})
            EXPECT_NE(s, t);
}

TEST(AnalysisPassSaturation, FollowsTheNewPlaquettes) {
    LoadHysteronGrid();
    TheAGM->FractionSaturated = 0.5f;
    TheAnalysis->SatStale = true;
    CaptureOut([] { TheAGM->Analyse(); });
    EXPECT_FALSE(TheAnalysis->SatStale);
    EXPECT_GT(TheAGM->OverSat, 1.0f);
}

TEST(AnalysisPassStringModel, ARebuiltModelPutsTheCursorBackOnItsCurves) {
    ResetScriptSettings();
    FreshAGM();
    std::istringstream block(" 1 8\nBiasMax 100 10\nCoercivity0 20 1\n!\n");
    CaptureOut([&] {
        TheScript->StringModel = new StringModel(block);
        TheScript->StringModel->AllocStringModel();
    });
    // A cursor left from a larger data set.
    TheAnalysis->iCursFORC = 40;
    TheAnalysis->iCursPt = 500;
    AnalysisPass pass;
    CaptureOut([&] { pass = TheAGM->Analyse(); });
    EXPECT_TRUE(pass.CursorReset);
    EXPECT_EQ(TheAnalysis->iCursFORC, 4);  // the middle of 9 FORCs
    EXPECT_LT(TheAnalysis->iCursPt, TheAGM->FORCNet_Info->NV);
    EXPECT_EQ(TheScript->StringModel->ModelStale, 0);
    EXPECT_EQ(TheAGM->FORCNet_Info->DataStale, 0);  // corrected at once
    delete TheScript->StringModel;
    TheScript->StringModel = nullptr;
}

// A measurement read and analysed as a run without a window does it: the
// reader puts the cursor on the data and the pass computes the density.
TEST(AnalysisWithoutDisplay, MeasuredFileReadAndAnalysed) {
    ResetScriptSettings();
    FreshAGM();
    TheScript->AGMFileName = SourcePath("examples/sample_micromag.agm");
    AGM& g = *TheAGM;
    CaptureOut([] {
        ReadDataFile(*TheAGM);
    });
    EXPECT_EQ(TheAnalysis->iCursFORC, g.NForc / 2);
    EXPECT_TRUE(TheAnalysis->Stale);
    g.PreisNet_Info = new NetInfo;
    const std::string out = CaptureOut([] { TheAGM->Analyse(); });
    EXPECT_NE(out.find("Field ranges:"), std::string::npos) << out;
    EXPECT_FALSE(PlaquettesStale(g));
    std::ostringstream rows;
    EXPECT_GT(WriteDensityRows(g, rows), 1000u);
    // The ranges of the data are known to the analysis, with no display.
    EXPECT_LT(TheAnalysis->V(V_H).Min, TheAnalysis->V(V_H).Max);
    EXPECT_GT(TheAGM->MaxDens, 0);
    // A second pass has nothing to do.
    EXPECT_EQ(CaptureOut([] { TheAGM->Analyse(); }), "");
}

}  // namespace
