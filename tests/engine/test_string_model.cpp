// The string model: its block, its modes, and the FORCs the chain produces.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/string_model.h"
#include "support/test_support.h"

namespace {

struct Pt {
    float H, M;
};

class StringModelTest : public ::testing::Test {
protected:
    // A failing self-check waits for a key; it must never block the tests.
    static void SetUpTestSuite() {
        StdinFromNull();
    }
    void SetUp() override {
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
    }

    // What the "StringModel" command does with the text after its word.
    // Death tests call it directly, so their output reaches the matcher.
    static StringModel* Build(const std::string& block) {
        std::istringstream is(block);
        StringModel* m = new StringModel(is);
        TheScript->StringModel = m;
        m->AllocStringModel();
        return m;
    }
    static StringModel* Make(const std::string& block, std::string* out = nullptr) {
        StringModel* m = nullptr;
        std::string text = CaptureOut([&] { m = Build(block); });
        if (out) *out = text;
        return m;
    }
    static StringModel* Computed(const std::string& block, std::string* out = nullptr) {
        StringModel* m = Make(block);
        std::string text = CaptureOut([&] { m->CalcFORCs(); });
        if (out) *out = text;
        return m;
    }
    static std::vector<std::vector<Pt>> Forcs() {
        const AGM& a = *TheAGM;
        std::vector<std::vector<Pt>> all(a.NForc);
        for (uint16_t f = 0; f < a.NForc; f++)
            for (uint32_t p = a.iStart[f]; p < a.iStart[f + 1]; p++)
                all[f].push_back({a.HData[p], a.MData[p]});
        return all;
    }
};

// ---- block reader ----

TEST_F(StringModelTest, BlockMakesEveryModeKindInSlotOrder) {
    std::string out;
    std::istringstream is(
        " 2.5 4 rest of the line\n"
        "# a remark\n"
        "AspectRatio 1.5 0.1\n"
        "BiasMax 100 10\n"
        "/* a comment\n over two lines */ \n"
        "Coercivity0 10 1\n"
        "Coercivity2 0.001 0.0005\n"
        "EndWeight 0.25 0.05\n"
        "MeanField 3 0.5\n"
        "  Fudge 0.5 0.1 trailing words\n"
        "ReversibleLinear 0.2 0.01\n"
        "ReversibleCubic 0.3 0.02\n"
        "! end\n"
        "next");
    StringModel* m = nullptr;
    out = CaptureOut([&] { m = new StringModel(is); });
    EXPECT_FLOAT_EQ(m->Ms, 2.5f);
    EXPECT_EQ(m->nElt, 4);
    EXPECT_EQ(m->ModelStale, 1);
    EXPECT_EQ(m->IntFudge, 0.0f);

    struct Want {
        uint32_t Type;
        const char* Name;
        int32_t Context;
        float Value, Inc;
    };
    const Want want[] = {
        {0, "Aspect", 0, 1.5f, 0.1f},        {1, "Bias", 1, 100, 10},
        {2, "ConstCoer", 2, 10, 1},          {3, "QuadCoer", 2, 0.001f, 0.0005f},
        {4, "EndWeight", 3, 0.25f, 0.05f},   {5, "MeanField", 4, 3, 0.5f},
        {6, "IntFudge", 5, 0.5f, 0.1f},      {7, "RevLinear", 6, 0.2f, 0.01f},
        {8, "RevCubic", 6, 0.3f, 0.02f},
    };
    ASSERT_EQ(TheAGM->NModes, 9);
    for (uint16_t i = 0; i < 9; i++) {
        SCOPED_TRACE(want[i].Name);
        const Mode* md = TheAGM->Modes[i + 1];
        ASSERT_NE(md, nullptr);
        EXPECT_EQ(md->Type, want[i].Type);
        EXPECT_EQ(md->Name, want[i].Name);
        EXPECT_EQ(md->Context, want[i].Context);
        EXPECT_FLOAT_EQ(md->Value, want[i].Value);
        EXPECT_FLOAT_EQ(md->Inc, want[i].Inc);
        EXPECT_EQ(md->Index, i);
    }
    EXPECT_EQ(out.find("Constructing StringModel\nRead Ms=2.5, nElt=4\n~#~A"), 0u) << out;
    EXPECT_NE(out.find("~ACreated Mode 30: Aspect, Val=1.5, Inc=0.1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("~/~C"), std::string::npos) << out;
    EXPECT_NE(out.find("Created Mode 38: RevCubic, Val=0.3, Inc=0.02\n~!Found ! to end StringModel\n"),
              std::string::npos)
        << out;
    // The '!' line is left for the command's own end-of-line step.
    EXPECT_EQ(is.peek(), '!');
}

// A block inside a loop body comes from the body's text, not from the script
// file; its mode numbers must come from the same place.
TEST_F(StringModelTest, ModeNumbersComeFromTheBlocksOwnStream) {
    RunResult r = RunScript(
        "LSet Hc0 0\n"
        "LoopWhile Hc0 < 0.5 1\n"
        "StringModel 2 4\n"
        "Coercivity0 10 1\n"
        "! end of model\n"
        "! endLoop\n"
        "Quit\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Created Mode 30: ConstCoer, Val=10, Inc=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Exiting DoLoop"), std::string::npos) << r.out;
}

TEST_F(StringModelTest, ZeroMagnetizationIsOnlyAWarning) {
    std::string out;
    StringModel* m = Make(" 0 4\nBiasMax 100 10\n!\n", &out);
    EXPECT_NE(out.find("Have zero magnetization?\n"), std::string::npos) << out;
    CaptureOut([&] { m->CalcFORCs(); });
    EXPECT_EQ(m->ModelStale, 0);
}

TEST_F(StringModelTest, BrokenBlocksStop) {
    struct Case {
        const char* Block;
        const char* Message;
    };
    const Case cases[] = {
        {" 1 4\nCoercivity5 1 1\n!\n", "!Error: Unrecognized line in stringModel:Coercivity5,"},
        {" 1 4\nCoerc 1 1\n!\n", "!Error: Unrecognized line in stringModel:Coerc,"},
        {" 1 4\nReversibleQuad 1 1\n!\n", "!Error: Unrecognized line in stringModel:ReversibleQuad,"},
        {" 1 4\nXtra 1 1\n!\n", "!Error: In StringModel, unrecognized 1st char:X,"},
        {" 1 4\nBiasMx 1 1\n!\n", "!Error: CheckScript: begins BiasMx, should be BiasMax"},
        {" 1 4\nCoercxvity0 1 1\n!\n", "!Error: CheckScript: begins Coercxvity0, should be Coercivity0"},
        {" 1 4\nBiasMax abc 1\n!\n", "!Error: Read error after BiasMax,"},
        {" 1 4\nBiasMax 100\n!\n", "!Error: Read error after BiasMax,"},
        {" 1 four\n!\n", "!Error: Read error after StringModel,"},
        {" 1 -3\n!\n", "!Error: Read error after StringModel,"},  // not taken as 65533 cells
        {" 1 70000\n!\n", "!Error: Read error after StringModel,"},
        {" 1 4\n/ not a comment\n!\n", "!Error: read / but not \\*"},
        {" 1 4\nBiasMax 100 10\n", "!Error: StringModel: the script ends before the \"!\" line"},
        {" 1 4\n/* never closed\n!\n", "!Error: The comment opened at line 2 of the loop body is never closed, press key"},
        {" 1 0\n!\n", "Can't have zero elements\n.*!Error: StringModel needs at least one cell, nElt=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Block);
        EXPECT_FATAL(Build(c.Block), c.Message);
    }
}

TEST_F(StringModelTest, EleventhModeLineIsRefused) {
    std::string block = " 1 4\n";
    for (int i = 0; i < 10; i++) block += "MeanField 1 1\n";
    Make(block + "!\n");
    EXPECT_EQ(TheAGM->NModes, 10);
    FreshAGM();
    EXPECT_FATAL(Build(block + "Fudge 1 1\n!\n"), "at most ten modes are allowed, no slot for Fudge");
}

// A count that does not fit the 16-bit FORC count ends the run at once, with
// no "!Error" prefix and no key wait.
TEST_F(StringModelTest, TooManyElementsEndsWithoutKeyWait) {
    RunResult r = RunScript("StringModel 1 65535\n!\nQuit\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("# elements is too big:65536, max=65535\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("press key"), std::string::npos) << r.out;
}

// ---- FORC geometry ----

TEST_F(StringModelTest, FourCellsMakeFiveForcsOfTwentyPoints) {
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\n!\n");
    const AGM& a = *TheAGM;
    EXPECT_EQ(m->nElt1, 5);
    ASSERT_EQ(a.NForc, 5);
    const uint32_t starts[] = {0, 2, 5, 9, 14, 20};
    for (int f = 0; f <= 5; f++) EXPECT_EQ(a.iStart[f], starts[f]) << f;
    EXPECT_EQ(a.FORCNet_Info->NV, 20u);
    EXPECT_EQ(a.FORCNet_Info->NBytes, 80);
    EXPECT_EQ(a.FORCNet_Info->Resized, 1);
    EXPECT_FLOAT_EQ(a.HNcr, 50.0f);
    EXPECT_EQ(a.HNet_Info->NVNeed, 10u);
    EXPECT_EQ(m->ModelStale, 0);
    // Fields rise along each FORC, which starts at its reversal point.
    for (const auto& forc : Forcs())
        for (size_t p = 1; p < forc.size(); p++) EXPECT_GE(forc[p].H, forc[p - 1].H);
}

// What the keyboard's cell-count key does: the model is rebuilt after
// DeAllocate with a new number of cells.
TEST_F(StringModelTest, RebuildsAfterDeAllocateWithFewerCells) {
    StringModel* m = Computed(" 2 5\nBiasMax 100 10\n!\n");
    EXPECT_EQ(TheAGM->FORCNet_Info->NV, 27u);
    CaptureOut([&] {
        TheAGM->DeAllocate();
        m->nElt = 3;
        m->AllocStringModel();
    });
    EXPECT_EQ(m->ModelStale, 1);
    CaptureOut([&] { m->CalcFORCs(); });
    const AGM& a = *TheAGM;
    ASSERT_EQ(a.NForc, 4);
    const uint32_t starts[] = {0, 2, 5, 9, 14};
    for (int f = 0; f <= 4; f++) EXPECT_EQ(a.iStart[f], starts[f]) << f;
    EXPECT_EQ(a.FORCNet_Info->NV_, 14u);
    EXPECT_EQ(a.FORCNet_Info->NV, 14u);
    EXPECT_EQ(a.HNet_Info->NV_, 8u);
    EXPECT_FLOAT_EQ(a.HNcr, 200.0f / 3);
}

TEST_F(StringModelTest, CapacityOtherThanThePointCountStops) {
    // Larger: a bigger data set was sized before the model.
    TheAGM->FORCNet_Info->NVNeed = 100;
    TheAGM->ReallocFORCNet();
    StringModel* m = Make(" 2 4\nBiasMax 100 10\n!\n");
    EXPECT_FATAL(m->CalcFORCs(), "StringModel estimated 100 points, found 20\n!Error: StringModel: the curves of 4 elements have 20 "
                                   "points, not the 100 the point arrays were made for, press key");
    // Smaller: stops before writing past the point arrays.
    TheAGM->FORCNet_Info->NV_ = 10;
    EXPECT_FATAL(m->CalcFORCs(), "StringModel estimated 10 points, found 20\n!Error: StringModel: the curves of 4 elements have 20 "
                                   "points, not the 10 the point arrays were made for, press key");
}

TEST_F(StringModelTest, ZeroBiasStops) {
    StringModel* m = Make(" 2 4\nCoercivity0 10 1\n!\n");
    EXPECT_FATAL(m->CalcFORCs(), "BiasMax must be a nonzero number, have 0");
}

TEST_F(StringModelTest, CalcFORCsRunsOnlyWhenStale) {
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\n!\n");
    TheAGM->HData[0] = 12345;
    CaptureOut([&] { m->CalcFORCs(); });
    EXPECT_EQ(TheAGM->HData[0], 12345);
}

// ---- moment profile and coercivity ----

TEST_F(StringModelTest, ProfileRunsFromPlusToMinusMs) {
    struct Case {
        const char* Weight;
        float Profile[5];  // MM at x = 100, 50, 0, -50, -100, in units of Ms
    };
    const Case cases[] = {
        {"EndWeight 0 0.1\n", {1, 0.5f, 0, -0.5f, -1}},
        {"EndWeight 1 0.1\n", {1, 0.125f, 0, -0.125f, -1}},
        {"EndWeight 0.5 0.1\n", {1, 0.3125f, 0, -0.3125f, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Weight);
        FreshAGM();
        StringModel* m = Computed(std::string(" 2 4\nBiasMax 100 10\n") + c.Weight + "!\n");
        for (int i = 0; i <= 4; i++) EXPECT_NEAR(m->MM[i], 2 * c.Profile[i], 1e-5f) << i;
        // Each element step carries half of the profile's drop across it.
        for (int i = 0; i < 4; i++)
            EXPECT_NEAR(m->EltM[i], (c.Profile[i] - c.Profile[i + 1]), 1e-5f) << i;
    }
    // Linear profile: equal steps of Ms/nElt.
    FreshAGM();
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\n!\n");
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(m->EltM[i], 0.5f);
}

TEST_F(StringModelTest, CoercivityModesAddUp) {
    struct Case {
        const char* Lines;
        float Hc[5];  // at x = 100, 50, 0, -50, -100
    };
    const Case cases[] = {
        {"", {0, 0, 0, 0, 0}},
        {"Coercivity0 10 1\n", {10, 10, 10, 10, 10}},
        {"Coercivity2 0.001 0.0005\n", {10, 2.5f, 0, 2.5f, 10}},
        {"Coercivity0 10 1\nCoercivity2 0.001 0.0005\n", {20, 12.5f, 10, 12.5f, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Lines);
        FreshAGM();
        StringModel* m = Computed(std::string(" 2 4\nBiasMax 100 10\n") + c.Lines + "!\n");
        for (int i = 0; i <= 4; i++) {
            const float x = 100 - 50 * i;
            EXPECT_NEAR(m->HDn[i], x - c.Hc[i], 1e-4f) << i;
            EXPECT_NEAR(m->HUp[i], x + c.Hc[i], 1e-4f) << i;
        }
        EXPECT_NEAR(m->HUpMax, 100 + c.Hc[0], 1e-4f);
    }
}

// Without interaction FORC f reverses at element f's down field and climbs
// through the up fields of elements f .. 0, the moment stepping back to Ms.
TEST_F(StringModelTest, NonInteractingChainFollowsTheElementFields) {
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\nCoercivity0 10 1\n!\n");
    auto forcs = Forcs();
    ASSERT_EQ(forcs.size(), 5u);
    for (int f = 0; f <= 4; f++) {
        SCOPED_TRACE(f);
        ASSERT_EQ(forcs[f].size(), size_t(f + 2));
        EXPECT_NEAR(forcs[f][0].H, 100 - 50 * f - 10, 1e-4f);
        EXPECT_NEAR(forcs[f][0].M, m->MM[f], 1e-6f);
        for (int p = 1; p <= f + 1; p++) {
            const int j = f + 1 - p;
            EXPECT_NEAR(forcs[f][p].H, 100 - 50 * j + 10, 1e-4f) << p;
            EXPECT_NEAR(forcs[f][p].M, m->MM[j], 1e-6f) << p;
        }
        EXPECT_FLOAT_EQ(forcs[f].back().M, 2.0f);
    }
}

TEST_F(StringModelTest, ReversibleModesAddToTheMoment) {
    struct Case {
        const char* Line;
        float AtHUpMax, AtHalf;  // reversible moment at H = HUpMax and HUpMax/2
    };
    const Case cases[] = {
        {"ReversibleLinear 2 1\n", 2, 1},
        {"ReversibleCubic 2 1\n", 2, 1.375f},
        {"ReversibleLinear 2 1\nReversibleCubic 2 1\n", 4, 2.375f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        FreshAGM();
        StringModel* m = Computed(std::string(" 2 4\nBiasMax 100 10\n") + c.Line + "!\n");
        auto forcs = Forcs();
        EXPECT_NEAR(forcs[0][0].M, m->MM[0] + c.AtHUpMax, 1e-5f);  // H = 100
        EXPECT_NEAR(forcs[1][0].M, m->MM[1] + c.AtHalf, 1e-5f);    // H = 50
        EXPECT_NEAR(forcs[4][0].M, m->MM[4] - c.AtHUpMax, 1e-5f);  // odd in H
    }
}

// ---- interaction ----

TEST_F(StringModelTest, MeanFieldLinesAddToEveryKernelEntry) {
    const std::string base = " 2 8\nBiasMax 100 10\nFudge 0.5 0.1\nAspectRatio 2 0.1\n";
    StringModel* plain = Computed(base + "!\n");
    std::vector<float> kern(plain->Kern, plain->Kern + 8);
    FreshAGM();
    StringModel* m = Computed(base + "MeanField 3 1\nMeanField 0.5 1\n!\n");
    for (int i = 0; i < 8; i++) EXPECT_NEAR(m->Kern[i] - kern[i], 3.5f, 1e-4f) << i;
}

// A constant kernel makes the interaction field proportional to the net
// moment: elements before f are down, the rest up.
TEST_F(StringModelTest, MeanFieldShiftsEachForcByItsNetMoment) {
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\nMeanField 1 1\n!\n");
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(m->Kern[i], 1.0f) << i;
    auto forcs = Forcs();
    for (int f = 0; f <= 4; f++) {
        const float F = 2 * 1.0f * 0.5f * (4 - 2 * f);  // sum of sigma * EltM * (K + K)
        EXPECT_NEAR(forcs[f][0].H, m->HDn[f] - F, 1e-4f) << f;
        EXPECT_NEAR(m->HRev[f], m->HUp[f] - F, 1e-4f) << f;
    }
}

// The kernel by element distance is the sum over all periodic images of the
// chain; seven are summed and the rest is a logarithmic tail.
TEST_F(StringModelTest, KernelMatchesTheFullImageSum) {
    const int nElt = 8;
    StringModel* m = Computed(" 2 8\nBiasMax 100 10\nFudge 0.5 0.1\nAspectRatio 2 0.1\n!\n");
    const double c = 0.5 * nElt * 2 * 0.25 / 3.14159265358979;
    double sumOthers = 0;
    for (int i = 1; i < nElt; i++) {
        double S = 0;
        for (long t = -200000; t <= 200000; t++) {
            const double n = i + 2.0 * t * nElt;
            S -= 1 / ((n + 1) * n);
        }
        // The tail (about 0.011 here) is an integral for the sum over the far
        // images, good to about 1% of its size.
        EXPECT_NEAR(m->Kern[i], nElt * c * S, 2e-4) << i;
        sumOthers += m->Kern[i];
    }
    EXPECT_NEAR(m->Kern[0], -0.5f * nElt * 0.5f - sumOthers, 1e-5);
}

// Interaction field at each reversal, summed over the kernel by the distance
// of element k to f and to its mirror image beyond the chain's end.
TEST_F(StringModelTest, InteractionFieldUsesDirectAndMirrorDistances) {
    const int N = 6;
    StringModel* m = Computed(" 2 6\nBiasMax 100 10\nFudge 1 0.1\nAspectRatio 3 0.1\nEndWeight 0.4 0.1\n!\n");
    for (int f = 0; f <= N; f++) {
        double F = 0;
        for (int k = 0; k < N; k++) {
            const double sigma = k < f ? -1 : 1;
            const int i2 = int(std::fabs(f - (k + 0.5)) - 0.5);
            double r = std::fabs(k + 0.5 + f);
            if (r > N) r = 2 * N - r;
            const int i1 = int(r - 0.5);
            F += sigma * m->EltM[k] * (m->Kern[i1] + m->Kern[i2]);
        }
        EXPECT_NEAR(m->HUp[f] - m->HRev[f], F, 1e-4 * (1 + std::fabs(F))) << f;
        EXPECT_NEAR(TheAGM->HData[TheAGM->iStart[f]], m->HDn[f] - F, 1e-4 * (1 + std::fabs(F))) << f;
    }
}

// ---- self-check ----

TEST_F(StringModelTest, ProfileCheckReportsAndGoesOn) {
    std::string out;
    // Ms / BiasMax overflows: the profile's ends are no longer +-Ms.
    StringModel* m = Computed(" 1e38 4\nBiasMax 0.1 0.01\n!\n", &out);
    EXPECT_NE(out.find("Diff too big at MM[N]=-Ms in CalcFORCs, "), std::string::npos) << out;
    EXPECT_NE(out.find("Diff too big at MM[0]=+Ms in CalcFORCs, "), std::string::npos) << out;
    EXPECT_EQ(m->ModelStale, 0);
    EXPECT_EQ(TheAGM->FORCNet_Info->NV, 20u);
}

// ---- modes and keys ----

TEST_F(StringModelTest, DigitKeyStepsItsModeAndTheModelFollows) {
    StringModel* m =
        Computed(" 2 4\nBiasMax 100 10\nCoercivity0 10 1\nCoercivity2 0.001 0.0005\n!\n");
    Disp->KeyFactor = 2;
    Disp->Stale = false;
    std::string out = CaptureOut([] { TheAGM->ModeKey(3, true); });
    EXPECT_EQ(out, "Increasing value of mode[2] = QuadCoer, to 0.002\n\n");
    EXPECT_FLOAT_EQ(TheAGM->Modes[3]->Value, 0.002f);
    EXPECT_EQ(m->ModelStale, 1);
    EXPECT_TRUE(Disp->Stale);
    CaptureOut([&] { m->CalcFORCs(); });
    EXPECT_NEAR(m->HUp[0] - m->HDn[0], 2 * (10 + 0.002f * 100 * 100), 1e-3f);

    out = CaptureOut([] { TheAGM->ModeKey(2, false); });
    EXPECT_EQ(out, "Decreasing value of mode[1] = ConstCoer, to 8\n\n");
}

TEST_F(StringModelTest, DigitKeyWithoutModeChangesNothing) {
    StringModel* m = Computed(" 2 4\nBiasMax 100 10\nCoercivity0 10 1\n!\n");
    for (int key : {3, 9}) {
        std::string out = CaptureOut([&] { TheAGM->ModeKey(key, true); });
        EXPECT_EQ(out, "Wrong key, there is no mode " + std::to_string(key) + "\n");
    }
    EXPECT_EQ(m->ModelStale, 0);
    EXPECT_FLOAT_EQ(TheAGM->Modes[2]->Value, 10.0f);
}

// Modes are never dropped: a second block's modes follow the first's, and a
// later mode that sets a quantity wins.
TEST_F(StringModelTest, SecondBlockAddsModesAfterTheFirst) {
    Make(" 2 4\nBiasMax 100 10\n!\n");
    StringModel* m = Computed(" 2 4\nBiasMax 50 5\n!\n");
    std::string out = CaptureOut([] { TheAGM->ListModes(); });
    EXPECT_EQ(out,
              "Mode 1: Bias, Context=1, Value=100, Inc=10\n"
              "Mode 2: Bias, Context=1, Value=50, Inc=5\n");
    EXPECT_EQ(TheAGM->Modes[2]->Index, 1);
    EXPECT_FLOAT_EQ(m->BiasMax, 50.0f);
    EXPECT_FLOAT_EQ(TheAGM->HNcr, 25.0f);
}

}  // namespace
