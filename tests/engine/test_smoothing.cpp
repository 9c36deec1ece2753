// The smoothed FORC density on the plaquette cells: exact on a quadratic,
// honest standard errors, the integral and peak of one hysteron and of a
// noisy ensemble, the sliding sums against a plain point-by-point fit, and
// hostile data and settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "engine/agm.h"
#include "engine/smoothing.h"
#include "engine/smoothing_direct.h"
#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"
#include "smoothing_data.h"
#include "support/test_support.h"
#include "test_engine_data.h"
#include "support/map_agreement.h"

namespace {

// The plaquette cells of the data, as the program makes them: centre, area
// and exact density.
struct Cells {
    // One entry per cell in each vector, joined by index. Tests that add points of their own
    // extend H0 and HR0 together and then resize area; exact keeps its old length and is not read
    // for the added points.
    std::vector<float> H0, HR0, area, exact;
    size_t size() const { return H0.size(); }
};

// Goes through the global TheAGM: the FORCs, the field step and the drop counts all have to be set
// before CalcPlaquettes, which computes the vertices read back below. Each call replaces the data
// loaded by the one before, so the result is copied out into vectors of its own.
Cells PlaquetteCells(const ForcData& d) {
    LoadFORCs(d.forcs);
    TheAGM->HNcr = d.h;
    TheAGM->DropFirst = static_cast<uint16_t>(d.dropFirst);
    TheAGM->DropRight = static_cast<uint16_t>(d.dropRight);
    StdinFrom keys;
    CaptureOut([] { TheAGM->CalcPlaquettes(); });
    const AGM& g = *TheAGM;
    Cells c;
    // Six vertices make one plaquette. The bound k + 5 < NV skips an incomplete last group: with
    // NV = 13 the loop runs for k = 0 and 6 and leaves vertex 12 alone.
    for (uint32_t k = 0; k + 5 < g.PreisNet_Info->NV; k += 6) {
        // Three of the six vertices give all four edges: vertex k lies at the lower field and
        // upper reversal field, k + 4 at the upper field, k + 1 at the lower reversal field. For
        // vertices (0, 0), (0, -1) and (1, 0) that makes H 0 .. 1 and HR -1 .. 0, so the centre is
        // (0.5, -0.5) and the area 1.
        const float H1 = g.PreisNet_HI[k], H2 = g.PreisNet_HI[k + 4];
        const float HRf = g.PreisNet_HR[k], HRg = g.PreisNet_HR[k + 1];
        c.H0.push_back(0.5f * (H1 + H2));
        c.HR0.push_back(0.5f * (HRf + HRg));
        c.area.push_back((H2 - H1) * (HRf - HRg));
        // The density is repeated on all six vertices of a plaquette, so the first one is enough.
        c.exact.push_back(g.PreisNet_Dens[k]);
    }
    return c;
}

// What one run of SmoothDensity returns: value and standard error for each requested cell, in the
// order of the cells, and the report on the whole run.
struct Map {
    std::vector<float> value, error;
    SmoothingReport report;
};

// Asks for the map at the centres in c, which need not come from d: several tests smooth altered
// data at the cells of the clean data, so that the maps can be compared index by index.
Map Smooth(const ForcData& d, const SmoothingSettings& s, const Cells& c, unsigned threads = 1,
           const uint8_t* replaced = nullptr) {
    Map m;
    // Both maps start as zeros rather than NaN, so a test that finds a cell undefined shows that
    // SmoothDensity wrote it.
    m.value.assign(c.size(), 0);
    m.error.assign(c.size(), 0);
    ForcPoints pts = d.Points();
    // Borrowed, not copied here: the caller's marks, one byte per point of d in the flattened
    // order, must live until SmoothDensity returns.
    pts.Replaced = replaced;
    m.report = SmoothDensity(pts, s, c.H0.data(), c.HR0.data(), c.size(), m.value.data(), m.error.data(), threads);
    return m;
}

SmoothingSettings Settings(const std::string& text) {
    SmoothingSettings s;
    const std::string bad = ParseSmoothing(text, s);
    // An ASSERT cannot be used in a function that returns a value, so a text that does not parse
    // marks the test as failed and the run goes on with whatever s holds.
    EXPECT_EQ(bad, "");
    return s;
}

// Whether the classic window of half-width w around the cell lies wholly
// inside the measured triangle HRmin <= HR <= H <= HTo.
bool FullWindow(float H0, float HR0, double w, double HTo, double HRmin) {
    // The last condition keeps the corner nearest the diagonal inside: the lowest field of the
    // window must not be below its highest reversal field. With w = 2 and HR0 = 0, a cell at H0 =
    // 5 passes (3 >= 2) and one at H0 = 3 does not (1 >= 2).
    return HR0 - w >= HRmin && H0 + w <= HTo && H0 - w >= HR0 + w;
}

// Undefined cells add nothing, so this equals the full integral only where the density in the
// cells left out is negligible.
double Integral(const std::vector<float>& v, const Cells& c) {
    double sum = 0;
    for (size_t i = 0; i < c.size(); ++i)
        if (IsDefined(v[i])) sum += static_cast<double>(v[i]) * c.area[i];
    return sum;
}

size_t ArgMax(const std::vector<float>& v) {
    size_t best = 0;
    // Written as !(a <= b) rather than a > b because v[0] may be NaN: every comparison with NaN is
    // false, so the first defined value then takes over, where a plain > would stay stuck at index
    // 0. Without any defined value the result is 0.
    for (size_t i = 0; i < v.size(); ++i)
        if (IsDefined(v[i]) && !(v[i] <= v[best])) best = i;
    return best;
}

}  // namespace

TEST(SmoothDensity, QuadraticMomentGivesItsMixedCoefficientEverywhere) {
    struct Case {
        float h;
        const char* smoothing;
        double jitter;
        double tolerance;  // relative
    };
    const Case cases[] = {
        {1, "2", 0, 1e-6},
        {1, "3", 0, 1e-6},
        {0.5f, "5", 0, 1e-6},
        {1, "4 Vary 1.5 2 0.2 0.1", 0, 1e-6},
        // Fields off the lattice: the moments round, the fit stays exact to
        // single precision, and the window edges cut through the columns.
        {1, "3", 0.3, 1e-4},
        {0.5f, "2", 0.45, 1e-4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "h=" << c.h << " smoothing " << c.smoothing << " jitter " << c.jitter);
        // The triangle runs from 15 h down to -15 h in 31 nodes, the same limits that are handed
        // to FullWindow below.
        const ForcData d = Triangle(15 * c.h, c.h, 31, Quadratic, c.jitter);
        const Cells cells = PlaquetteCells(d);
        const SmoothingSettings s = Settings(c.smoothing);
        const Map m = Smooth(d, s, cells);
        ASSERT_EQ(m.report.Error, "");
        // The density is minus the mixed derivative, without a factor 1/2, the same convention
        // that gives a hysteron an integral of twice its moment. For a quadratic it is one
        // constant over the whole plane.
        const double want = -Qa5;
        size_t full = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const bool inside =
                FullWindow(cells.H0[i], cells.HR0[i], s.SF * c.h, 15 * c.h, -15 * c.h);
            // A cell may be undefined only if its window is cut by an edge of the triangle. A cut
            // window that still yields a fit gets no allowance: any sufficient set of points on an
            // exact quadratic gives the same coefficient.
            if (!IsDefined(m.value[i])) {
                EXPECT_FALSE(inside)
                    << "cell " << i << " at " << cells.H0[i] << ", " << cells.HR0[i];
                continue;
            }
            full += inside;
            EXPECT_NEAR(m.value[i], want, c.tolerance * want) << "cell " << i;
            // The data are free of noise, so the residuals behind the standard error are rounding
            // alone.
            EXPECT_LE(m.error[i], 1e-4 * want) << "cell " << i;
        }
        // Without this count the loop would also pass if hardly any cell with a full window had
        // been checked.
        EXPECT_GT(full, 20u);
        EXPECT_EQ(m.report.Defined,
                  static_cast<size_t>(std::count_if(m.value.begin(), m.value.end(), IsDefined)));
    }
}

TEST(SmoothDensity, StandardErrorsMatchTheSpreadOverNoisyCopies) {
    // The same quadratic with Gaussian noise of known sigma, many times: the
    // spread of each cell's value over the copies is what its error claims.
    struct Case {
        const char* smoothing;
        double sigma;
    };
    const Case cases[] = {{"2", 1e-3}, {"3", 1e-3}, {"5", 2e-2}, {"4 Vary 2 2 0.2 0.1", 1e-3}};
    constexpr int copies = 300;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        const SmoothingSettings s = Settings(c.smoothing);
        const ForcData clean = Triangle(12, 1, 25, Quadratic);
        // Taken once from the clean data: only the cell centres are used, and the noise changes
        // moments, not fields.
        const Cells cells = PlaquetteCells(clean);
        std::vector<double> sum(cells.size()), sum2(cells.size()), err2(cells.size());
        std::vector<int> n(cells.size());
        // The fixed seed is set anew for each case, so a case does not depend on those run before
        // it.
        std::mt19937 rng(42);
        std::normal_distribution<double> noise(0, c.sigma);
        for (int copy = 0; copy < copies; ++copy) {
            ForcData d = clean;
            // The noise goes straight into the flattened moments that are smoothed. Calling
            // Flatten afterwards would rebuild them from forcs and lose it.
            for (float& m : d.M) m += static_cast<float>(noise(rng));
            const Map m = Smooth(d, s, cells);
            ASSERT_EQ(m.report.Error, "");
            for (size_t i = 0; i < cells.size(); ++i) {
                if (!IsDefined(m.value[i])) continue;
                ++n[i];
                sum[i] += m.value[i];
                sum2[i] += static_cast<double>(m.value[i]) * m.value[i];
                err2[i] += static_cast<double>(m.error[i]) * m.error[i];
            }
        }
        int checked = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The sums below are divided by copies, which is right only for cells defined in every
            // copy.
            if (n[i] != copies) continue;
            const double mean = sum[i] / copies;
            // Sample standard deviation from the running sums, with copies - 1 because the mean
            // comes from the same values.
            const double spread = std::sqrt((sum2[i] - copies * mean * mean) / (copies - 1));
            // Variances are averaged, not standard errors, because the square of the spread is
            // what the squared errors estimate.
            const double claimed = std::sqrt(err2[i] / copies);
            // A spread taken from 300 values is itself uncertain by about 1 / sqrt(2 * 299), or 4
            // %, so the 20 % allowed here is close to five times that scatter.
            EXPECT_NEAR(claimed / spread, 1, 0.2)
                << "cell " << i << " at " << cells.H0[i] << ", " << cells.HR0[i];
            ++checked;
        }
        EXPECT_GT(checked, 30);
    }
}

TEST(SmoothDensity, OneHysteronIntegratesToTwiceItsMoment) {
    // Down at Hlo, up at Hhi, far from the diagonal and the edges; the exact
    // density is 2 ms / h^2 in the one cell around (Hhi, Hlo).
    struct Case {
        float h, Hlo, Hhi, ms;
        const char* smoothing;
    };
    // The switching fields lie halfway between nodes, so no node falls on a switch. In the first
    // case Hhi = 9.5 and Hlo = -7.5 are the centre of the cell H 9 .. 10, HR -8 .. -7.
    const Case cases[] = {
        {1, -7.5f, 9.5f, 1, "2"},
        {1, -7.5f, 9.5f, 1, "3"},
        {0.5f, -2.25f, 5.75f, 2.5e-3f, "2"},
        {0.5f, -2.25f, 5.75f, 2.5e-3f, "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h=" << c.h << " SF " << c.smoothing);
        // The moment is down only on curves that reversed below Hlo and have not yet come back up
        // to Hhi. Around the cell H 9 .. 10, HR -8 .. -7 just the corner (9, -8) is -ms, so the
        // mixed difference is -2 ms there and 0 in every other cell.
        const ForcData d = Triangle(20 * c.h, c.h, 41, [&](double H, double HR) {
            return (HR < c.Hlo && H < c.Hhi) ? -c.ms : c.ms;
        });
        const Cells cells = PlaquetteCells(d);
        const Map m = Smooth(d, Settings(c.smoothing), cells);
        ASSERT_EQ(m.report.Error, "");
        EXPECT_NEAR(Integral(cells.exact, cells), 2 * c.ms, 1e-5 * c.ms);
        // Smoothing spreads the single cell over its neighbours, and the integral must survive
        // that to 2 %. This needs the hysteron far enough from the edges for its whole spread to
        // lie in defined cells.
        EXPECT_NEAR(Integral(m.value, cells), 2 * c.ms, 0.02 * 2 * c.ms);
        const size_t peak = ArgMax(m.value);
        // Neighbouring centres are a whole step apart, so half a step of tolerance admits only the
        // hysteron's own cell.
        EXPECT_NEAR(cells.H0[peak], c.Hhi, 0.5 * c.h);
        EXPECT_NEAR(cells.HR0[peak], c.Hlo, 0.5 * c.h);
    }
}

TEST(SmoothDensity, NoisyEnsembleComesOutCloserToTheTruthThanTheExactDensity) {
    const ForcData d = Ensemble::Make(141, 1e-3, 3);
    const Cells cells = PlaquetteCells(d);
    std::vector<double> truth(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        truth[i] = Ensemble::Density(cells.H0[i], cells.HR0[i]);
    // Summed over the same cells and areas as the smoothed map, so the coarseness of the grid and
    // the limits of the triangle enter both integrals alike.
    double trueIntegral = 0;
    for (size_t i = 0; i < cells.size(); ++i) trueIntegral += truth[i] * cells.area[i];
    const Agreement exact = Compare(cells.exact, truth);
    std::printf("exact density: RMS error %.3g, correlation %.4f\n", exact.rms, exact.correlation);
    for (const char* smoothing : {"3", "5", "6 Vary 2 2 0.15 0.1"}) {
        SCOPED_TRACE(smoothing);
        const Map m = Smooth(d, Settings(smoothing), cells, 4);
        ASSERT_EQ(m.report.Error, "");
        // Four threads are allowed, but the number used follows the amount of work.
        EXPECT_EQ(m.report.Threads, 2u);  // about 10^4 cells: two threads' worth
        const Agreement a = Compare(m.value, truth);
        std::printf("smoothing %s: RMS error %.3g, correlation %.4f, integral %.4g of %.4g\n",
                    smoothing, a.rms, a.correlation, Integral(m.value, cells), trueIntegral);
        EXPECT_LT(a.rms, 0.5 * exact.rms);
        EXPECT_GT(a.correlation, exact.correlation);
        EXPECT_GT(a.correlation, 0.99);
        EXPECT_NEAR(Integral(m.value, cells), trueIntegral, 0.02 * trueIntegral);
        const size_t peak = ArgMax(m.value);
        // The peak is expected at Hb = 0, where H = Hc and HR = -Hc; noise may move it by one step
        // at most.
        EXPECT_NEAR(cells.H0[peak], Ensemble::Hc, d.h);
        EXPECT_NEAR(cells.HR0[peak], -Ensemble::Hc, d.h);
        // One thread gives the same map.
        const Map one = Smooth(d, Settings(smoothing), cells, 1);
        EXPECT_EQ(one.report.Threads, 1u);
        // The tolerance is tied to the peak because far from it the density is close to 0, where a
        // relative comparison of two rounded sums would mean nothing.
        const float scale = m.value[peak];
        for (size_t i = 0; i < cells.size(); ++i) {
            ASSERT_EQ(IsDefined(one.value[i]), IsDefined(m.value[i])) << "cell " << i;
            if (IsDefined(m.value[i])) {
                ASSERT_NEAR(one.value[i], m.value[i], 1e-5 * scale) << "cell " << i;
            }
        }
    }
}

TEST(SmoothDensity, SlidingSumsAgreeWithAPlainFitOnAwkwardGrids) {
    // Every window summed point by point is the reference for the column
    // sums, on grids where the columns and the window edges do not line up.
    auto noisy = [](double H, double HR) {
        // A pure function of the fields: the ripple of 1e-3 plays the noise, yet the same point
        // gets the same moment on each call, which the cases that move points and recompute M
        // depend on.
        return std::sin(0.3 * H) * std::cos(0.2 * HR) + 1e-3 * std::sin(17.0 * H + 5.0 * HR);
    };
    struct Case {
        const char* name;
        std::function<ForcData()> make;
        int SF;
    };
    const Case cases[] = {
        {"jitter 0.1 step", [&] { return Triangle(20, 1, 41, noisy, 0.1); }, 3},
        {"jitter 0.45 step", [&] { return Triangle(10, 0.5f, 41, noisy, 0.45, 2); }, 2},
        {"every other FORC half a step over",
         [&] {
             ForcData d = Triangle(20, 1, 41, noisy);
             // Starts at the second point: the first holds the reversal field, which must stay in
             // place and is read again for each new moment. The FORC from 19 becomes 19, 19.5
             // instead of 19, 20.
             for (size_t f = 1; f < d.forcs.size(); f += 2)
                 for (size_t i = 1; i < d.forcs[f].size(); ++i) {
                     Pt& p = d.forcs[f][i];
                     p.H -= 0.5f;
                     p.M = static_cast<float>(noisy(p.H, d.forcs[f][0].H));
                 }
             d.Flatten();
             return d;
         },
         4},
        {"uneven reversal fields",
         [&] {
             std::vector<Curve> forcs;
             std::mt19937 rng(5);
             std::uniform_real_distribution<double> step(0.4, 1.6);
             // Steps of 0.4 to 1.6 against the nominal 1 given to ForcData. Since each curve
             // counts its fields from its own reversal field, neighbouring curves share no common
             // columns either.
             for (double HR = 20; HR > -20; HR -= step(rng)) {
                 Curve c;
                 for (double H = HR; H <= 20; H += 1) c.push_back({float(H), float(noisy(H, HR))});
                 forcs.push_back(c);
             }
             return ForcData(forcs, 1);
         },
         3},
        {"first and last points dropped",
         [&] {
             ForcData d = Triangle(20, 1, 41, noisy, 0.05);
             for (Curve& c : d.forcs) {
                 c.front().M = 100;
                 // Keeps c.size() - 3 from wrapping below zero on short curves and from reaching
                 // the first point. Curves of three points or fewer have nothing left after
                 // dropRight = 3 anyway.
                 if (c.size() > 3)
                     for (size_t i = c.size() - 3; i < c.size(); ++i) c[i].M = -100;
             }
             d.dropFirst = 2;
             d.dropRight = 3;
             d.Flatten();
             return d;
         },
         3},
        {"one field far out",
         [&] {
             ForcData d = Triangle(20, 1, 41, noisy);
             // The first FORC is the one at the highest reversal field, so the added field still
             // rises along it. The range of fields now reaches 1e30 while the step stays 1.
             d.forcs[0].push_back({1e30f, 0});
             d.Flatten();
             return d;
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ForcData d = c.make();
        // The reference sums run over these prepared points, not the raw ones, so dropped points
        // are missing from them too.
        PreparedPoints p;
        ASSERT_EQ(PreparePoints(d.Points(), p), "");
        Cells cells = PlaquetteCells(d);
        ASSERT_GT(cells.size(), 100u);
        // The cells as the plaquettes come, then shuffled, then points
        // anywhere, some outside the data.
        const size_t nCells = cells.size();
        std::mt19937 rng(9);
        std::vector<size_t> order(nCells);
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), rng);
        // The order holds only the first nCells indices, so the loop reads plaquettes while it
        // appends. The standard lets push_back take an element of the same vector even when it has
        // to reallocate.
        for (size_t i : order) {
            cells.H0.push_back(cells.H0[i]);
            cells.HR0.push_back(cells.HR0[i]);
        }
        std::uniform_real_distribution<float> anywhere(-30, 30);
        // The largest grid here reaches from -20 to 20, so many of these points lie beyond the
        // data or below the diagonal.
        for (int i = 0; i < 200; ++i) {
            cells.H0.push_back(anywhere(rng));
            cells.HR0.push_back(anywhere(rng));
        }
        cells.area.resize(cells.H0.size());
        const SmoothingSettings s = Settings(std::to_string(c.SF));
        const Map m = Smooth(d, s, cells);
        ASSERT_EQ(m.report.Error, "");
        // The largest density of the map sets the absolute tolerance, since this surface changes
        // sign and a relative one would fail near its zeros.
        float scale = 0;
        for (float v : m.value)
            if (IsDefined(v)) scale = std::max(scale, std::fabs(v));
        ASSERT_GT(scale, 0);
        size_t defined = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Every point of the square window is added up afresh for each cell. Slow, but without
            // any state carried from one cell to the next.
            const Fit want =
                FitDensity(ClassicWindowSums(p, s.SF * d.h, cells.H0[i], cells.HR0[i]), d.h);
            ASSERT_EQ(IsDefined(m.value[i]), IsDefined(want.Value))
                << "point " << i << " at " << cells.H0[i] << ", " << cells.HR0[i];
            if (!IsDefined(want.Value)) {
                EXPECT_FALSE(IsDefined(m.error[i]));
                continue;
            }
            ++defined;
            ASSERT_NEAR(m.value[i], want.Value, 1e-5 * scale) << "point " << i;
            // The second term is a floor for small errors: for an error of 0.01 scale the two
            // parts are equal, 1e-6 scale each, and below that the floor decides.
            ASSERT_NEAR(m.error[i], want.Error, 1e-4 * want.Error + 1e-6 * scale) << "point " << i;
        }
        // Each plaquette is in the list twice, so more than nCells defined points cannot come from
        // the ordered half alone.
        EXPECT_GT(defined, nCells);
    }
}

TEST(SmoothDensity, DroppedPointsAreNotUsed) {
    // The first moments and the last three points of every FORC spoiled in
    // two different ways: with DropFirst 2 and DropRight 3 the maps agree.
    auto spoiled = [](float first, float last) {
        // Built anew for each call, so Triangle must repeat the same jitter: the two maps are
        // compared for exact equality and may differ only in the spoiled points.
        ForcData d = Triangle(15, 1, 31, Quadratic, 0.05);
        for (Curve& c : d.forcs) {
            c.front().M = first;
            if (c.size() > 3)
                for (size_t i = c.size() - 3; i < c.size(); ++i) c[i].M = last;
        }
        d.dropFirst = 2;
        d.dropRight = 3;
        d.Flatten();
        return d;
    };
    const ForcData a = spoiled(100, -100), b = spoiled(-7, 3);
    const Cells cells = PlaquetteCells(a);
    const Map ma = Smooth(a, Settings("3"), cells), mb = Smooth(b, Settings("3"), cells);
    ASSERT_GT(ma.report.Defined, 50u);
    for (size_t i = 0; i < cells.size(); ++i) {
        ASSERT_EQ(IsDefined(ma.value[i]), IsDefined(mb.value[i]));
        if (IsDefined(ma.value[i])) {
            EXPECT_EQ(ma.value[i], mb.value[i]) << "cell " << i;
        }
    }
    // The counter-check: with dropRight back at 0 the spoiled end points enter the fits and the
    // map has to change, which shows that they lie within reach of the windows.
    ForcData c = a;
    c.dropRight = 0;
    const Map mc = Smooth(c, Settings("3"), cells);
    size_t differ = 0;
    // A cell defined only in mc counts as well, because a comparison with NaN by != is true.
    for (size_t i = 0; i < cells.size(); ++i)
        differ += IsDefined(mc.value[i]) && mc.value[i] != ma.value[i];
    EXPECT_GT(differ, 40u);
}

// Moments marked as replaced (an extrapolated end point, one inside a FORC)
// are left out of every fit, classic and variable: spoiled in two ways they
// give the same map, and marking the last point of every FORC is the same
// as dropping it.
TEST(SmoothDensity, ReplacedMomentsAreNotFitted) {
    const ForcData base = Triangle(15, 1, 31, Quadratic, 0.05);
    std::vector<uint8_t> marks(base.H.size(), 0);
    for (size_t f = 0; f < base.forcs.size(); ++f) {
        // FORC f occupies the points a up to but not including b; iStart has one entry more than
        // there are FORCs.
        const uint32_t a = base.iStart[f], b = base.iStart[f + 1];
        marks[b - 1] = 1;                      // the end point
        // Longer curves only, so the inner mark stays clear of both ends: with 10 points it falls
        // on a + 5.
        if (b - a > 6) marks[a + (b - a) / 2] = 1;  // one inside
    }
    // Writes into the flattened moments, since the marks are indexed like them, and leaves forcs
    // alone.
    auto spoiled = [&](float v) {
        ForcData d = base;
        for (size_t i = 0; i < d.M.size(); ++i)
            if (marks[i]) d.M[i] = v;
        return d;
    };
    const ForcData a = spoiled(100), b = spoiled(-7);
    const Cells cells = PlaquetteCells(base);
    for (const char* smoothing : {"3", "4 Vary 2 2 0.1 0.1"}) {
        SCOPED_TRACE(smoothing);
        const Map ma = Smooth(a, Settings(smoothing), cells, 1, marks.data());
        const Map mb = Smooth(b, Settings(smoothing), cells, 1, marks.data());
        ASSERT_GT(ma.report.Defined, 50u);
        for (size_t i = 0; i < cells.size(); ++i) {
            ASSERT_EQ(IsDefined(ma.value[i]), IsDefined(mb.value[i])) << "cell " << i;
            if (IsDefined(ma.value[i])) {
                EXPECT_EQ(ma.value[i], mb.value[i]) << "cell " << i;
            }
        }
    }
    // For each FORC this marks just the point that dropRight = 1 would cut off, so both runs fit
    // the same points and must agree exactly.
    std::vector<uint8_t> ends(base.H.size(), 0);
    for (size_t f = 0; f < base.forcs.size(); ++f) ends[base.iStart[f + 1] - 1] = 1;
    ForcData dropped = base;
    dropped.dropRight = 1;
    const Map marked = Smooth(base, Settings("3"), cells, 1, ends.data());
    const Map cut = Smooth(dropped, Settings("3"), cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        ASSERT_EQ(IsDefined(marked.value[i]), IsDefined(cut.value[i])) << "cell " << i;
        if (IsDefined(cut.value[i])) {
            EXPECT_EQ(marked.value[i], cut.value[i]) << "cell " << i;
        }
    }
}

TEST(SmoothDensity, HostileDataAndSettingsStopClearlyOrLeaveTheMapUndefined) {
    const ForcData good = Triangle(10, 1, 21, Quadratic);
    struct Case {
        const char* name;
        std::function<void(ForcData&, SmoothingSettings&)> spoil;
        const char* message;  // "" when the map is computed, all undefined
    };
    const Case cases[] = {
        {"factor below 0", [](ForcData&, SmoothingSettings& s) { s.SF = -1; },
         "Smoothing: the smoothing factor -1 is not within 0 to 20"},
        {"factor above 20", [](ForcData&, SmoothingSettings& s) { s.SF = 1000000; },
         "Smoothing: the smoothing factor 1000000 is not within 0 to 20"},
        {"factor 0", [](ForcData&, SmoothingSettings& s) { s.SF = 0; },
         "Smoothing: factor 0 is the exact density"},
        {"variable half-width NaN",
         [](ForcData&, SmoothingSettings& s) {
             s.Variable = true;
             // The far value in the message is the SF of 3 the settings start with; the half-width
             // near the origin has to lie between 1 and that.
             s.Sc0 = NAN;
             s.Sb0 = 1;
         },
         "Smoothing: Sc0 nan is not within 1 and the far value 3"},
        {"window over all the data", [](ForcData&, SmoothingSettings& s) { s.SF = 20; },
         "Smoothing: the window of 20 field steps (20) spans all the data, fields -10 to 10 and "
         "reversal fields -10 to 10"},
        {"step 0", [](ForcData& d, SmoothingSettings&) { d.h = 0; },
         "Smoothing: the field step 0 is not a positive number"},
        {"step NaN", [](ForcData& d, SmoothingSettings&) { d.h = NAN; },
         "Smoothing: the field step nan is not a positive number"},
        {"step below 0", [](ForcData& d, SmoothingSettings&) { d.h = -1; },
         "Smoothing: the field step -1 is not a positive number"},
        {"step infinite", [](ForcData& d, SmoothingSettings&) { d.h = INFINITY; },
         "Smoothing: the field step inf is not a positive number"},
        {"no FORCs",
         [](ForcData& d, SmoothingSettings&) {
             // Changes to forcs reach the smoothing only through Flatten, so each such case ends
             // with it. The cases that set h, dropRight or iStart do without: Flatten would
             // rebuild iStart and undo the spoiling.
             d.forcs.clear();
             d.Flatten();
         },
         "Smoothing: there are no FORCs to smooth"},
        {"every point dropped", [](ForcData& d, SmoothingSettings&) { d.dropRight = 60000; },
         "Smoothing: no FORC has points left to smooth"},
        {"one point",
         [](ForcData& d, SmoothingSettings&) {
             d.forcs = {{{2, 1}}};
             d.Flatten();
         },
         "Smoothing: the window of 3 field steps (3) spans all the data, fields 2 to 2"},
        {"all fields equal",
         [](ForcData& d, SmoothingSettings&) {
             for (Curve& c : d.forcs)
                 for (Pt& p : c) p.H = 5;
             d.Flatten();
         },
         "Smoothing: the window of 3 field steps (3) spans all the data, fields 5 to 5"},
        {"moment NaN",
         [](ForcData& d, SmoothingSettings&) {
             // The message counts points over all FORCs. FORC f of this triangle has f + 1 points,
             // so FORC 7 starts at 0 + 1 + ... + 7 = 28 and its point 3 is number 31.
             d.forcs[7][3].M = NAN;
             d.Flatten();
         },
         "Smoothing: point 31 of FORC 7 has a field or moment that is not a number"},
        {"field infinite",
         [](ForcData& d, SmoothingSettings&) {
             d.forcs[7][3].H = INFINITY;
             d.Flatten();
         },
         "Smoothing: point 31 of FORC 7 has a field or moment that is not a number"},
        {"field falls along a FORC",
         [](ForcData& d, SmoothingSettings&) {
             // FORC 7 starts at 10 - 7 = 3, so its points are 3, 4, 5, 6 and so on; the one at 6
             // becomes -9, right after 5.
             d.forcs[7][3].H = -9;
             d.Flatten();
         },
         "Smoothing: the field falls from 5 to -9 at point 31 of FORC 7"},
        {"reversal fields rise",
         [](ForcData& d, SmoothingSettings&) {
             std::swap(d.forcs[3], d.forcs[4]);
             d.Flatten();
         },
         "Smoothing: FORCs not in order, the reversal field rises from 6 to 7 at FORC 4"},
        {"iStart falls", [](ForcData& d, SmoothingSettings&) { d.iStart[5] = d.iStart[6] + 1; },
         "Smoothing: FORC 5 starts at point 22 after its end 21"},
        // Computed, but no window holds enough FORCs or points for a fit.
        {"one FORC",
         [](ForcData& d, SmoothingSettings&) {
             // The longest curve, from -10 to 10, so the window of 3 does not span all the fields
             // and the check for that lets it through. With a single reversal field there is no
             // slope along HR to fit.
             d.forcs = {d.forcs.back()};
             d.Flatten();
         },
         ""},
        {"two FORCs",
         [](ForcData& d, SmoothingSettings&) {
             // Two distinct reversal fields cannot determine a quadratic in HR, however many
             // points the curves have.
             d.forcs.erase(d.forcs.begin(), d.forcs.end() - 2);
             d.Flatten();
         },
         ""},
        {"step far below the spacing", [](ForcData& d, SmoothingSettings&) { d.h = 1e-6f; }, ""},
    };
    // The map is asked for at the cells of the good grid, and at points that
    // are not numbers.
    Cells cells = PlaquetteCells(good);
    // These two go last, which the final checks by cells.size() - 1 and - 2 count on.
    cells.H0.push_back(NAN);
    cells.HR0.push_back(0);
    cells.H0.push_back(0);
    cells.HR0.push_back(-INFINITY);
    cells.area.resize(cells.H0.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ForcData d = good;
        SmoothingSettings s = Settings("3");
        c.spoil(d, s);
        const Map m = Smooth(d, s, cells, 2);
        // Only as many characters as the expected text has are compared, so a message may be given
        // up to the part that matters, as in the cases that stop after the range of fields.
        EXPECT_EQ(m.report.Error.substr(0, std::string(c.message).size()), c.message)
            << m.report.Error;
        if (*c.message) {
            EXPECT_FALSE(m.report.Error.empty());
        }
        EXPECT_EQ(m.report.Defined, 0u);
        for (size_t i = 0; i < cells.size(); ++i) {
            // Holds after a refusal too: on an error both maps are filled with undefined values,
            // not left as the caller passed them.
            EXPECT_FALSE(IsDefined(m.value[i])) << "cell " << i;
            EXPECT_FALSE(IsDefined(m.error[i])) << "cell " << i;
        }
    }
    // The good grid itself: the points that are not numbers stay undefined.
    const Map m = Smooth(good, Settings("3"), cells);
    EXPECT_EQ(m.report.Error, "");
    // Shows that the two bad points do not spoil their neighbours: the rest of the same request is
    // still computed.
    EXPECT_GT(m.report.Defined, 20u);
    EXPECT_FALSE(IsDefined(m.value[cells.size() - 1]));
    EXPECT_FALSE(IsDefined(m.value[cells.size() - 2]));
}
