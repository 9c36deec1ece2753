// The automatic smoothing factor and the standard error on ensembles of
// noisy copies of one generated measurement whose density is known: a sharp
// and a broad interaction ridge, each at two noise levels, read under
// DROP_FIRST as batch runs read. Against the true density, the signal
// region's choice comes close to the best fixed factor there, the whole
// map's choice close to the best over the map; next to the H = HR diagonal
// the standard error matches the spread of the smoothed values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "analysis/generated_ensemble.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing_vary.h"
#include "support/test_support.h"

namespace {

constexpr int Copies = 8;         // noisy copies of each measurement
constexpr int LargestTried = 10;  // fixed factors 2 .. LargestTried are compared
// Cells whose true density is at least this part of its peak form the
// signal region the maps are judged in.
constexpr double SignalPart = 0.1;

class SmoothingEnsembles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StdinFromNull(); }  // a failed self-check waits for a key
};

// Sums of squared differences from the truth over the copies.
struct Tally {
    double signal = 0, map = 0;
    size_t nSignal = 0, nMap = 0;
    void Add(const float* v, const std::vector<double>& truth, const std::vector<uint8_t>& inSignal) {
        for (size_t k = 0; k < truth.size(); ++k) {
            if (!IsDefined(v[k])) continue;
            const double d = v[k] - truth[k];
            map += d * d, ++nMap;
            if (inSignal[k]) signal += d * d, ++nSignal;
        }
    }
    double SignalRms() const { return std::sqrt(signal / nSignal); }
    double MapRms() const { return std::sqrt(map / nMap); }
};

// Per cell, the values and errors of one factor over the copies.
struct Spread {
    std::vector<double> s, s2, e2;
    std::vector<int> n;
    explicit Spread(size_t cells) : s(cells), s2(cells), e2(cells), n(cells) {}
    void Add(const float* v, const float* e) {
        for (size_t k = 0; k < s.size(); ++k) {
            if (!IsDefined(v[k]) || !IsDefined(e[k])) continue;
            s[k] += v[k], s2[k] += double(v[k]) * v[k], e2[k] += double(e[k]) * e[k], ++n[k];
        }
    }
    // Pooled over the cells with in[k]: RMS error / RMS spread about each cell's mean.
    double Ratio(const std::vector<uint8_t>& in) const {
        double var = 0, err = 0;
        for (size_t k = 0; k < s.size(); ++k) {
            if (!in[k] || n[k] != Copies) continue;
            const double m = s[k] / n[k];
            var += (s2[k] - n[k] * m * m) / (n[k] - 1);
            err += e2[k] / n[k];
        }
        return std::sqrt(err / var);
    }
};

void Analyse() {
    TheAGM->DriftStale = 1;
    TheAnalysis->Stale = true;
    CaptureOut([] { TheAGM->Analyse(); });
}

const float* MapAt(int sf) {
    SmoothingSettings s;
    s.SF = sf;
    TheAGM->SetSmoothing(s);
    CaptureOut([] { TheAGM->Analyse(); });
    return TheAGM->Cells.Smoothed.Value.data();
}

struct Bound {
    double width, noise;  // of Hmax, of the moment scale
    double signal;        // the signal choice's RMS at most this times the best fixed factor's
    bool noiseRules;      // the error/spread ratio next to the diagonal is checked
    bool sharp;           // variable smoothing may help; else it must not be taken
};

struct Level {
    std::vector<Tally> fixed;   // SF 2 .. LargestTried
    Tally signalChoice, mapChoice, varyChoice;
    int varyChosen = 0;     // copies where variable smoothing was taken
    std::string varyText;   // its settings, or why not, on the last copy
    std::vector<int> signalSF, mapSF;
};

TEST_F(SmoothingEnsembles, ChoicesComeCloseToTheBestFactorAndTheErrorMatchesTheSpread) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    const double widths[] = {0.03, 0.06};  // of Hmax: a ridge of 3 field steps, and of 6
    // How close the signal region's choice comes to the best fixed factor
    // there. On the sharp ridge at low noise the cells of 3 x 3 steps that
    // score the factors are about as wide as the ridge itself, and their own
    // averaging favours a window one step too wide (measured 1.20 of the
    // best). Where the noise rules the fit's scatter (the higher level) the
    // error must match the spread next to the diagonal; at the lower level the
    // error also carries the quadratic's misfit of the curved moments there
    // (measured 1.4 to 1.7), as the manual says it does.
    const Bound bounds[] = {
        {0.03, 2e-4, 1.25, false, true},
        {0.03, 1e-3, 1.10, true, true},
        {0.06, 2e-4, 1.10, false, false},
        {0.06, 1e-3, 1.10, true, false},
    };
    for (double width : widths) {
        SCOPED_TRACE("interaction width " + std::to_string(width));
        LoadGenerated(dir, "--points 20000 --nhyst 200000 --seed 5 --field-jitter 0 --noise 0 --interaction-width " +
                               std::to_string(width));
        AGM& g = *TheAGM;
        g.DropFirst = 2;  // as AGM_Read ... DROP_FIRST and the batch's default
        const uint32_t points = g.iStart[g.NForc];
        const std::vector<float> clean(g.MData, g.MData + points);
        Analyse();
        // The truth at every cell's centre; the cells stay as the fields do.
        const uint32_t cells = CellCount(g);
        const double mass = GeneratedEnsemble::Mass(width);
        std::vector<double> truth(cells);
        std::vector<uint8_t> inSignal(cells), nearDiagonal(cells);
        double peak = 0;
        for (uint32_t k = 0; k < cells; ++k) {
            const double H = 0.5 * (g.PreisNet_HI[6 * k] + g.PreisNet_HI[6 * k + 4]);
            const double HR = 0.5 * (g.PreisNet_HR[6 * k] + g.PreisNet_HR[6 * k + 1]);
            truth[k] = GeneratedEnsemble::Density(H, HR, mass, width);
            peak = std::max(peak, truth[k]);
            nearDiagonal[k] = H - HR < 2.5 * g.HNcr;  // the cells of the first two steps
        }
        for (uint32_t k = 0; k < cells; ++k) inSignal[k] = truth[k] >= SignalPart * peak;
        std::mt19937 rng(11);
        std::normal_distribution<double> unit(0, 1);
        for (const Bound& b : bounds) {
            if (b.width != width) continue;
            const double noise = b.noise;
            SCOPED_TRACE("noise " + std::to_string(noise));
            Level lv;
            lv.fixed.resize(LargestTried - 1);
            Spread spread(cells);
            for (int copy = 0; copy < Copies; ++copy) {
                for (uint32_t i = 0; i < points; ++i)
                    g.MData[i] = static_cast<float>(clean[i] + noise * GeneratedEnsemble::Scale * unit(rng));
                g.SetSmoothing(SmoothingSettings{});
                Analyse();
                const VaryChoice v = AutoVariableSmoothing(SmoothingPoints(g));
                const SmoothingChoice& c = v.Fixed;
                ASSERT_EQ(c.Error, "");
                lv.varyChosen += v.Chosen;
                if (v.Chosen) {
                    TheAGM->SetSmoothing(v.Vary);
                    CaptureOut([] { TheAGM->Analyse(); });
                    lv.varyChoice.Add(TheAGM->Cells.Smoothed.Value.data(), truth, inSignal);
                    lv.varyText = SmoothingScriptForm(v.Vary);
                } else {
                    lv.varyText = v.Reason;
                }
                EXPECT_TRUE(c.SignalDecided) << c.Reason;
                ASSERT_LE(c.Chosen, LargestTried);
                ASSERT_LE(c.Map.Lowest, LargestTried);
                lv.signalSF.push_back(c.Chosen);
                lv.mapSF.push_back(c.Map.Lowest);
                for (int sf = 2; sf <= LargestTried; ++sf) {
                    const float* m = MapAt(sf);
                    lv.fixed[sf - 2].Add(m, truth, inSignal);
                    if (sf == c.Chosen) lv.signalChoice.Add(m, truth, inSignal);
                    if (sf == c.Chosen && !v.Chosen) lv.varyChoice.Add(m, truth, inSignal);
                    if (sf == c.Map.Lowest) lv.mapChoice.Add(m, truth, inSignal);
                    if (sf == 4) spread.Add(m, g.Cells.Smoothed.Error.data());
                }
            }
            size_t bestSignal = 0, bestMap = 0;
            for (size_t i = 0; i < lv.fixed.size(); ++i) {
                if (lv.fixed[i].SignalRms() < lv.fixed[bestSignal].SignalRms()) bestSignal = i;
                if (lv.fixed[i].MapRms() < lv.fixed[bestMap].MapRms()) bestMap = i;
            }
            std::string sfs;
            for (int k = 0; k < Copies; ++k)
                sfs += " " + std::to_string(lv.signalSF[k]) + "/" + std::to_string(lv.mapSF[k]);
            const double diagonal = spread.Ratio(nearDiagonal), signal = spread.Ratio(inSignal);
            std::printf("width %.3g noise %.0e: chosen (signal/map)%s; signal RMS %.4g, best SF %zu %.4g; "
                        "map RMS %.4g, best SF %zu %.4g; error/spread at SF 4 next to the diagonal %.3f, "
                        "in the signal region %.3f\n",
                        width, noise, sfs.c_str(), lv.signalChoice.SignalRms(), bestSignal + 2,
                        lv.fixed[bestSignal].SignalRms(), lv.mapChoice.MapRms(), bestMap + 2,
                        lv.fixed[bestMap].MapRms(), diagonal, signal);
            std::printf("  variable smoothing chosen on %d of %d copies (last: %s): signal RMS %.4g, map RMS %.4g\n",
                        lv.varyChosen, Copies, lv.varyText.c_str(), lv.varyChoice.SignalRms(),
                        lv.varyChoice.MapRms());
            EXPECT_LE(lv.signalChoice.SignalRms(), b.signal * lv.fixed[bestSignal].SignalRms());
            EXPECT_LE(lv.mapChoice.MapRms(), 1.05 * lv.fixed[bestMap].MapRms());
            // Variable smoothing, where taken, keeps the sharp ridge at least as
            // well as the classic choice; on the broad one it is not taken.
            if (b.sharp) {
                EXPECT_LE(lv.varyChoice.SignalRms(), b.signal * lv.fixed[bestSignal].SignalRms());
                EXPECT_LE(lv.varyChoice.SignalRms(), lv.signalChoice.SignalRms());
            } else {
                EXPECT_EQ(lv.varyChosen, 0) << lv.varyText;
            }
            if (!b.noiseRules) continue;
            EXPECT_GE(diagonal, 0.9);
            EXPECT_LE(diagonal, 1.15);
        }
    }
}

}  // namespace
