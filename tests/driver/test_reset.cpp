// The one reset of the program-wide objects: everything a run changed is back
// at its start, whatever the old objects owned is released, and the loop
// variables name the parameters of whichever data set is current.
#include <gtest/gtest.h>

#include <sstream>

#include "core/script.h"
#include "display/model.h"
#include "driver/loops.h"
#include "driver/reset.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/string_model.h"
#include "support/test_support.h"

namespace {

TEST(Reset, EveryProgramWideObjectStartsAgain) {
    ResetProgramObjects();
    // A run's worth of changes.
    Script& s = *TheScript;
    s.runID = "run7";
    s.MemoryFudge = 3;
    s.Verbose = true;
    s.Stepping = true;
    std::istringstream block(" 1 4\nBiasMax 100 10\n!\n");
    CaptureOut([&] {
        s.StringModel = new StringModel(block);
        s.StringModel->AllocStringModel();
    });
    TheAGM->SlopeCorrection = 0.5f;
    TheAnalysis->V(V_H).Limited = 1;
    TheAnalysis->Stale = false;
    TheAnalysis->KeyFactor = 4;
    FreshHeadlessDisplay();
    MakeLoopVbls();

    ResetProgramObjects();
    EXPECT_EQ(s.runID, "");
    EXPECT_EQ(s.MemoryFudge, 1.0f);
    EXPECT_FALSE(s.Verbose || s.Stepping);
    EXPECT_EQ(s.StringModel, nullptr);
    ASSERT_NE(TheAGM, nullptr);
    EXPECT_EQ(TheAGM->SlopeCorrection, 0);
    EXPECT_EQ(TheAGM->NForc, 0);
    EXPECT_EQ(TheAnalysis->V(V_H).Limited, 0);
    EXPECT_TRUE(TheAnalysis->Stale);
    EXPECT_EQ(TheAnalysis->KeyFactor, 1.0f);
    EXPECT_EQ(TheAnalysis->iCursPt, 0xFFFFFFFFu);
    EXPECT_EQ(Disp, nullptr);
    EXPECT_FALSE(TheAnalysis->ShownByDisplay());  // no plot ranges without a display
    EXPECT_EQ(LoopVbls, nullptr);
}

TEST(Reset, LoopVariablesFollowANewDataSet) {
    ResetProgramObjects();
    MakeLoopVbls();
    RenewDataSet();  // the AGM object is made anew under the list
    std::istringstream is("Hb0 25\n");
    const std::string out = CaptureOut([&] { LSetCommand(is); });
    EXPECT_EQ(TheAGM->Hb0, 25);
    EXPECT_NE(out.find("LSet Hb0=25 @ "), std::string::npos) << out;
    std::ostringstream at;
    at << static_cast<const void*>(&TheAGM->Hb0);
    EXPECT_NE(out.find(at.str()), std::string::npos) << out;
}

}  // namespace
