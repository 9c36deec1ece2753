// The smoothing factor chosen from the data, on generated ensembles read
// from their files: the choice grows with the noise and its map is about as
// close to the noise-free map as the best factor's; files too small for
// any window give the exact density with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/netinfo.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing_auto.h"
#include "analysis/generated_ensemble.h"
#include "analysis/curves_fixture.h"
#include "support/test_support.h"

namespace {

class SmoothingAuto : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StdinFromNull(); }  // a failed self-check waits for a key
};


// The smoothed map of every cell at SF sf.
std::vector<float> MapAt(int sf) {
    SmoothingSettings s;
    s.SF = sf;
    TheAGM->SetSmoothing(s);
    CaptureOut([] { TheAGM->Analyse(); });
    const AGM& g = *TheAGM;
    return g.Cells.Smoothed.Value;
}

// RMS difference from ref over the cells defined in every map of maps.
std::vector<double> RmsAgainst(const std::vector<std::vector<float>>& maps, const std::vector<float>& ref) {
    std::vector<bool> use(ref.size(), true);
    for (const auto& m : maps)
        for (size_t k = 0; k < ref.size(); ++k) use[k] = use[k] && IsDefined(m[k]) && IsDefined(ref[k]);
    std::vector<double> rms;
    for (const auto& m : maps) {
        double s = 0, n = 0;
        for (size_t k = 0; k < ref.size(); ++k)
            if (use[k]) s += (double(m[k]) - ref[k]) * (double(m[k]) - ref[k]), n += 1;
        rms.push_back(std::sqrt(s / n));
    }
    return rms;
}

// Three noise levels over one set of hysterons: the map at the SF chosen for
// the whole map ("Auto map") is
// within 20 % (RMS against the ensemble's true density) of the best map of
// any SF, and the choice grows with the noise. The true density is the
// reference: the noise-free file's own map at SF 2 (SF 1 is undefined at a
// cell's centre) would favour SF 2 by construction.
TEST_F(SmoothingAuto, ChoiceGrowsWithTheNoiseAndComesCloseToTheBestFactor) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    const std::string ensemble = "--points 20000 --nhyst 200000 --seed 5";
    const double mass = GeneratedEnsemble::Mass();
    int last = 0;
    for (const char* noise : {"0", "2e-4", "3e-3"}) {
        SCOPED_TRACE(std::string("noise ") + noise);
        LoadGenerated(dir, ensemble + " --field-jitter 0 --noise " + noise);  // an exact field lattice
        SmoothingChoice c;
        const std::string out = CaptureOut([&] {
            TheAGM->Analyse();
            c = ChooseSmoothingFromData(*TheAGM, SmoothingRule::Map);
        });
        ASSERT_EQ(c.Error, "") << out;
        EXPECT_NE(out.find("Smoothing factor chosen: " + std::to_string(c.Chosen) + " for the whole map, the lowest "),
                  std::string::npos)
            << out;
        EXPECT_EQ(TheAGM->Smoothing.SF, c.Chosen);
        const AGM& g = *TheAGM;
        std::vector<float> truth(CellCount(g));
        for (uint32_t k = 0; k < truth.size(); ++k) {
            const float H1 = g.PreisNet_HI[6 * k], H2 = g.PreisNet_HI[6 * k + 4];
            const float HRf = g.PreisNet_HR[6 * k], HRg = g.PreisNet_HR[6 * k + 1];
            truth[k] = static_cast<float>(GeneratedEnsemble::Density(0.5 * (H1 + H2), 0.5 * (HRf + HRg), mass));
        }
        std::vector<std::vector<float>> maps;
        for (int sf = 2; sf <= c.Largest; ++sf) maps.push_back(MapAt(sf));
        const std::vector<double> rms = RmsAgainst(maps, truth);
        size_t best = 0;
        for (size_t i = 0; i < rms.size(); ++i)
            if (rms[i] < rms[best]) best = i;
        const double chosen = rms[c.Chosen - 2];
        std::printf("noise %s: chosen SF %d (RMS %.4g), best SF %zu (RMS %.4g)\n", noise, c.Chosen, chosen,
                    best + 2, rms[best]);
        EXPECT_LE(chosen, 1.2 * rms[best]);
        EXPECT_GE(c.Chosen, last);
        last = c.Chosen;
    }
    EXPECT_GE(last, 6);  // strong noise asks for clearly more than none
}

// FORCs on a lattice of step 1: FORC f reverses at -f and rises to 0.
void LoadSmallTriangle(int nForc) {
    ResetScriptSettings();
    FreshAGM();
    AGM& g = *TheAGM;
    std::vector<float> H, M;
    std::vector<uint32_t> start;
    for (int f = 0; f < nForc; ++f) {
        start.push_back(static_cast<uint32_t>(H.size()));
        for (int i = 0; i <= f + 3; ++i) {
            H.push_back(static_cast<float>(i - f));
            M.push_back(static_cast<float>(std::tanh(0.1 * (i - f)) - 0.01 * f));
        }
    }
    start.push_back(static_cast<uint32_t>(H.size()));
    PutCurves(g, H, M, start, 1);
    TheAnalysis->Stale = true;
}

// Data too small for any window: the reason, and the exact density.
TEST_F(SmoothingAuto, TooFewForcsGiveTheExactDensityAndTheReason) {
    struct Case {
        int forcs;
        const char* message;
    };
    const Case cases[] = {
        {1, "Smoothing factor chosen: 0, the exact density. Smoothing: 1 FORC with reversal fields over 0 field "
            "steps, too few for a window: SF 2 needs 10 steps\n"},
        {10, "Smoothing factor chosen: 0, the exact density. Smoothing: 10 FORCs with reversal fields over 9 field "
             "steps, too few for a window: SF 2 needs 10 steps\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.forcs) + " FORCs");
        LoadSmallTriangle(k.forcs);
        SmoothingSettings five;
        five.SF = 5;
        TheAGM->SetSmoothing(five);
        SmoothingChoice c;
        const std::string out = CaptureOut([&] {
            TheAGM->Analyse();
            c = ChooseSmoothingFromData(*TheAGM);
            TheAGM->Analyse();
        });
        EXPECT_NE(out.find(k.message), std::string::npos) << out;
        EXPECT_NE(out.find("Smoothing factor now 0\n"), std::string::npos) << out;
        EXPECT_EQ(c.Chosen, 0);
        EXPECT_TRUE(TheAGM->Smoothing.Exact());
    }
    // Eleven FORCs allow SF 2, and the scores say so.
    LoadSmallTriangle(11);
    SmoothingChoice c;
    const std::string out = CaptureOut([&] {
        TheAGM->Analyse();
        c = ChooseSmoothingFromData(*TheAGM);
    });
    EXPECT_EQ(c.Error, "") << out;
    EXPECT_EQ(c.Largest, 2);
    EXPECT_EQ(c.Chosen, 2);
    EXPECT_NE(out.find("  SF 2: "), std::string::npos) << out;
    EXPECT_NE(out.find("Smoothing factor chosen: 2 for the whole map (no cell's density at SF 2 stands out from its "
                       "error by 3), the smallest factor that no larger one beats by more than their paired "
                       "standard error, of SF 2 to 2\n"),
              std::string::npos)
        << out;
}

}  // namespace
