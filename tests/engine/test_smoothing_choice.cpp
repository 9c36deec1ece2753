// Choosing the smoothing factor by cross-validation of the density: noise
// alone asks for the widest window, a sharp ensemble for an inner one; large
// files scored on every k-th FORC choose as all FORCs do; bad requests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "engine/smoothing_choice.h"
#include "smoothing_data.h"

TEST(ChooseSmoothingFactor, NoiseAloneFavoursTheWidestWindowAndBiasAnInnerOne) {
    // A quadratic with noise: nothing to lose by smoothing, so the score
    // falls towards the noise of the 3 x 3 step cells' own density,
    // 4 sigma^2 / 9^2, as the window grows.
    {
        const double sigma = 1e-3;
        std::mt19937 rng(4);
        std::normal_distribution<double> noise(0, sigma);
        const ForcData d =
            Triangle(30, 1, 61, [&](double H, double HR) { return Quadratic(H, HR) + noise(rng); });
        const SmoothingChoice c = ChooseSmoothingFactor(d.Points(), 2, 6, 2);
        ASSERT_EQ(c.Error, "");
        ASSERT_EQ(c.SF, (std::vector<int>{2, 3, 4, 5, 6}));
        for (size_t i = 0; i < c.SF.size(); ++i)
            std::printf("quadratic + noise, SF %d: score %.4g sigma^2 +- %.2g, %zu points\n",
                        c.SF[i], c.Map.Score[i] / (sigma * sigma), c.Map.ScoreError[i] / (sigma * sigma),
                        c.Map.Cells[i]);
        EXPECT_GT(c.Map.Score.front(), c.Map.Score.back());
        const double cellNoise = 4 * sigma * sigma / 81;
        EXPECT_NEAR(c.Map.Score.back(), cellNoise, 0.15 * cellNoise);
        EXPECT_GE(c.Map.Lowest, 5);
        EXPECT_LE(c.Map.Plateau, c.Map.Lowest);
    }
    // A narrow ensemble (switching fields spread over four field steps) with
    // noise: small windows follow the noise, wide ones blur the ensemble.
    {
        const ForcData d = Ensemble::Make(67, 6e-3, 8);
        const SmoothingChoice c = ChooseSmoothingFactor(d.Points(), 1, 12, 2);
        ASSERT_EQ(c.Error, "");
        for (size_t i = 0; i < c.SF.size(); ++i)
            std::printf("narrow ensemble, SF %d: score %.4g +- %.2g, %zu points\n", c.SF[i],
                        c.Map.Score[i], c.Map.ScoreError[i], c.Map.Cells[i]);
        // SF 1 holds 4 points around a cell's centre: too few for a score.
        EXPECT_EQ(c.Map.Cells.front(), 0u);
        EXPECT_GT(c.Map.Lowest, 2);
        EXPECT_LT(c.Map.Lowest, 6);
        EXPECT_LE(c.Map.Plateau, c.Map.Lowest);
        EXPECT_GE(c.Map.Plateau, 2);
    }
}

// 101926 points: scored on every seventh FORC, the automatic choice is that
// of every FORC, or next to it, and stops once the scores only rose.
TEST(ChooseSmoothingFactor, LargeFilesScoredOnEveryKthForcChooseAsAllDo) {
    const ForcData d = Ensemble::Make(451, 2e-5, 3);
    const SmoothingChoice a = AutoSmoothingFactor(d.Points(), SmoothingRule::Map, 2);
    ASSERT_EQ(a.Error, "");
    EXPECT_EQ(a.Stride, 7u);
    EXPECT_EQ(a.Largest, 20);
    const SmoothingChoice all = ChooseSmoothingFactor(d.Points(), 2, 20, 2);
    ASSERT_EQ(all.Error, "");
    std::printf("every seventh FORC: SF %d of %zu tried; every FORC: SF %d\n", a.Chosen, a.SF.size(), all.Map.Lowest);
    EXPECT_NEAR(a.Chosen, all.Map.Lowest, 1);
    EXPECT_EQ(a.Chosen, a.Map.Lowest);
    EXPECT_LT(a.SF.back(), 20);
    EXPECT_GE(a.SF.back(), a.Chosen + 3);
}

TEST(ChooseSmoothingFactor, RefusesWhatItCannotScore) {
    const ForcData good = Triangle(10, 1, 21, Quadratic);
    struct Case {
        int from, to;
        float h;
        const char* message;
    };
    const Case cases[] = {
        {0, 5, 1, "Smoothing: the factors to try, 0 to 5, are not within 1 to 20"},
        {3, 21, 1, "Smoothing: the factors to try, 3 to 21, are not within 1 to 20"},
        {5, 3, 1, "Smoothing: the factors to try, 5 to 3, are not within 1 to 20"},
        {2, 4, NAN, "Smoothing: the field step nan is not a positive number"},
        {20, 20, 1, "Smoothing: no window of 20 to 20 field steps could score a cell"},
    };
    for (const Case& c : cases) {
        ForcData d = good;
        d.h = c.h;
        const SmoothingChoice r = ChooseSmoothingFactor(d.Points(), c.from, c.to);
        EXPECT_EQ(r.Error, c.message);
        EXPECT_EQ(r.Map.Lowest, 0);
    }
}

// A broad ensemble on a fine grid (its switching fields spread over 30 field
// steps) with noise: the scores have a flat bottom, SF 3 and 4 within a
// fraction of their standard errors, so which of them is the lowest is a
// matter of chance. Paired differences over the same cells are far more
// precise, and they cannot tell the two apart either: the plateau rule takes
// the smaller, and its map is at least as close to the truth as that of the
// lowest score.
TEST(ChooseSmoothingFactor, FlatScoresTakeTheSmallestFactorThePairedErrorsSupport) {
    const ForcData d = Ensemble::Make(161, 3e-4, 5);
    const SmoothingChoice c = ChooseSmoothingFactor(d.Points(), 2, 14, 2);
    ASSERT_EQ(c.Error, "");
    ASSERT_TRUE(c.SignalDecided) << c.Reason;
    for (size_t i = 0; i < c.SF.size(); ++i)
        std::printf("flat scores, SF %d: signal %.4g +- %.2g, above the lowest %.3g +- %.2g\n", c.SF[i],
                    c.Signal.Score[i], c.Signal.ScoreError[i], c.Signal.Excess[i], c.Signal.ExcessError[i]);
    std::printf("plateau SF %d, lowest SF %d\n", c.Signal.Plateau, c.Signal.Lowest);
    EXPECT_EQ(c.Chosen, c.Signal.Plateau);
    EXPECT_LT(c.Signal.Plateau, c.Signal.Lowest);
    // The scores are flat: the plateau's own score lies within one (unpaired)
    // standard error of the lowest.
    const size_t p = c.Signal.Plateau - 2, low = c.Signal.Lowest - 2;
    EXPECT_LE(c.Signal.Score[p] - c.Signal.Score[low], c.Signal.ScoreError[low]);
    // Against the truth, over the middle of the ensemble's peak.
    auto rms = [&](int sf) {
        std::vector<float> H0, HR0;
        for (double H = Ensemble::Hc - Ensemble::w; H <= Ensemble::Hc + Ensemble::w; H += 10)
            for (double HR = -Ensemble::Hc - Ensemble::w; HR <= -Ensemble::Hc + Ensemble::w; HR += 10)
                H0.push_back(static_cast<float>(H)), HR0.push_back(static_cast<float>(HR));
        std::vector<float> v(H0.size()), e(H0.size());
        SmoothingSettings s;
        s.SF = sf;
        SmoothDensity(d.Points(), s, H0.data(), HR0.data(), H0.size(), v.data(), e.data(), 2);
        double sum = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            const double r = v[i] - Ensemble::Density(H0[i], HR0[i]);
            sum += r * r;
        }
        return std::sqrt(sum / v.size());
    };
    const double atPlateau = rms(c.Signal.Plateau), atLowest = rms(c.Signal.Lowest);
    std::printf("RMS against the truth: %.4g at the plateau, %.4g at the lowest score\n", atPlateau, atLowest);
    EXPECT_LE(atPlateau, 1.1 * atLowest);
}
