// The smoothing on irregular FORCs, whose fields seldom line up from one
// FORC to the next: the cross-validation cells with interpolated moments,
// the fit whose mixed term the window cannot determine, and the automatic
// factor on such data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "engine/smoothing_choice.h"
#include "engine/smoothing_cv.h"
#include "engine/smoothing_sums.h"
#include "smoothing_data.h"

namespace {

Scored EveryForc() { return Scored{}; }

}  // namespace

// On an exact quadratic every interpolated cell carries the mixed
// coefficient itself: the parabola through three points of the lower FORC
// is exact where a straight line would keep the FORC's curvature (H^2 / 512
// puts it off by a part in a few hundred). Lattices keep their own cells.
TEST(ScatteredCells, CarryTheMixedCoefficientOfAQuadratic) {
    const ForcData irregular = IrregularTriangle(30, 1, 61, Quadratic);
    const ForcData lattice = Triangle(30, 1, 61, Quadratic);
    EXPECT_FALSE(FieldsLineUp(irregular.Points()));
    EXPECT_TRUE(FieldsLineUp(lattice.Points()));

    PreparedPoints p;
    ASSERT_EQ(PreparePoints(irregular.Points(), p), "");
    EXPECT_LT(4 * FindCells(p, EveryForc()).size(), p.Points);
    const std::vector<CvCell> cells = FindScatteredCells(p, EveryForc());
    ASSERT_GT(cells.size(), p.Points / 2);
    size_t interpolated = 0;
    for (const CvCell& c : cells) {
        EXPECT_NEAR(c.D, -Qa5, 1e-9) << "FORC " << c.f << " at " << c.H0;
        // The cell's own points, each once: two on its FORC, the rest on the
        // FORC Block below.
        ASSERT_GE(c.N, 3u);
        ASSERT_LE(c.N, static_cast<uint32_t>(MaxCellPoints));
        const std::set<uint32_t> distinct(c.Out, c.Out + c.N);
        EXPECT_EQ(distinct.size(), c.N);
        const UsedForc& f = p.Forcs[c.f];
        const UsedForc& n = p.Forcs[c.f + Block];
        for (uint32_t q = 0; q < c.N; ++q) {
            const UsedForc& on = q < 2 ? f : n;
            EXPECT_TRUE(c.Out[q] >= on.First && c.Out[q] < on.End);
        }
        EXPECT_GE(p.H[c.Out[1]] - p.H[c.Out[0]], Block * p.h - 0.25 * p.h);
        interpolated += c.N > 4;
    }
    EXPECT_GT(interpolated, cells.size() / 4);
}

// Where the steps have grown to many field steps, the lattice's cells, whose
// corners may be a quarter of their own spacing apart, pair points fields
// apart; such cells do not count: many FORCs of steps up to 256 field steps
// are irregular all the same.
TEST(ScatteredCells, CoarseStepsDoNotLineUpByTheirOwnTolerance) {
    const ForcData d = IrregularTriangle(0, 1, 1200, [](double H, double HR) { return H * HR * 1e-6; });
    PreparedPoints p;
    ASSERT_EQ(PreparePoints(d.Points(), p), "");
    const std::vector<CvCell> cells = FindCells(p, EveryForc());
    EXPECT_GE(4 * cells.size(), p.Points);
    EXPECT_LT(10 * LinedUpCells(p, cells), cells.size());
    EXPECT_FALSE(FieldsLineUp(d.Points()));
    const ForcData lattice = Triangle(0, 1, 200, [](double H, double HR) { return H * HR * 1e-6; }, 0.1);
    EXPECT_TRUE(FieldsLineUp(lattice.Points()));
}

// Points on two lines of constant H - HR, as the coarse steps of irregular
// FORCs put them, leave the mixed term of the quadratic undetermined but for
// the fields' jitter: no value, where one of noise magnified a thousandfold
// was given before. A third line determines it.
TEST(ScatteredCells, AMixedTermTheWindowCannotDetermineIsUndefined) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> jitter(-2e-3, 2e-3);
    std::normal_distribution<double> noise(0, 1e-4);
    for (const int lines : {2, 3}) {
        SCOPED_TRACE(std::to_string(lines) + " lines");
        WindowSums w;
        for (int line = 0; line < lines; ++line)
            for (int y = -6; y <= 6; ++y) {
                const double x = y + 4 * line - 4 + jitter(rng);
                w.Add(x, y, Quadratic(x, y) + noise(rng));
            }
        const Fit fit = FitDensity(w, 1);
        if (lines == 2) {
            EXPECT_FALSE(IsDefined(fit.Value)) << fit.Value;
        } else {
            ASSERT_TRUE(IsDefined(fit.Value));
            EXPECT_NEAR(fit.Value, -Qa5, 5 * fit.Error);
        }
    }
}

// A noisy ensemble measured as irregular FORCs: the automatic factor is
// scored on interpolated cells, tries every factor, and takes one whose map
// is defined nearly everywhere and close to the true density; the same
// ensemble on a lattice scores its own cells and takes a smaller factor.
TEST(ScatteredCells, TheAutomaticFactorOnIrregularForcs) {
    const ForcData irregular = Ensemble::Make(101, 2e-3, 5, true);
    const ForcData lattice = Ensemble::Make(101, 2e-3, 5);
    const SmoothingChoice ci = AutoSmoothingFactor(irregular.Points(), SmoothingRule::Signal, 2);
    const SmoothingChoice cl = AutoSmoothingFactor(lattice.Points(), SmoothingRule::Signal, 2);
    ASSERT_EQ(ci.Error, "");
    ASSERT_EQ(cl.Error, "");
    EXPECT_TRUE(ci.Scattered);
    EXPECT_FALSE(cl.Scattered);
    EXPECT_EQ(ci.SF.back(), ci.Largest);  // no early stop
    EXPECT_GE(ci.Chosen, ci.SF.front());
    EXPECT_GE(ci.Chosen, cl.Chosen);
    EXPECT_LE(ci.Chosen, 4 * cl.Chosen);

    // The chosen map against the truth where the density is a tenth of its
    // peak or more: defined at nine in ten of those points and within a
    // fifth of the peak in the mean.
    const double peak = Ensemble::Density(Ensemble::Hc, -Ensemble::Hc);
    std::vector<float> H0, R0;
    std::vector<double> truth;
    for (double H = -400; H <= 1000; H += 10)
        for (double R = -1000; R <= H; R += 10)
            if (Ensemble::Density(H, R) >= 0.1 * peak) {
                H0.push_back(static_cast<float>(H));
                R0.push_back(static_cast<float>(R));
                truth.push_back(Ensemble::Density(H, R));
            }
    std::vector<float> v(truth.size()), e(truth.size());
    SmoothingSettings s;
    s.SF = ci.Chosen;
    ASSERT_EQ(SmoothDensity(irregular.Points(), s, H0.data(), R0.data(), truth.size(), v.data(), e.data(), 2).Error,
              "");
    size_t defined = 0;
    double sq = 0;
    for (size_t i = 0; i < truth.size(); ++i) {
        if (!IsDefined(v[i])) continue;
        ++defined;
        sq += (v[i] - truth[i]) * (v[i] - truth[i]);
    }
    EXPECT_GE(10 * defined, 9 * truth.size());
    EXPECT_LT(std::sqrt(sq / defined), 0.2 * peak);
}
