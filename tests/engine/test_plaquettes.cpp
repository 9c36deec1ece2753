// The plaquette FORC density: cells, columns, close points, the unused
// points, the bail-outs and the memory restart.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"
#include "test_engine_data.h"

namespace {

struct Plaq {
    float H1, H2, HRf, HRg, dens;
};

std::vector<Plaq> Plaquettes() {
    const AGM& g = *TheAGM;
    std::vector<Plaq> ps;
    for (uint32_t k = 0; k + 5 < g.PreisNet_Info->NV; k += 6)
        ps.push_back({g.PreisNet_HI[k], g.PreisNet_HI[k + 4], g.PreisNet_HR[k], g.PreisNet_HR[k + 1],
                      g.PreisNet_Dens[k]});
    return ps;
}

std::string RunPlaquettes() {
    return CaptureOut([] { TheAGM->CalcPlaquettes(); });
}

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++n;
    return n;
}

// A moment whose mixed derivative is constant: every exact cell has density 0.5.
float Bilinear(float H, float HR) { return -0.5f * H * HR + 0.25f * H; }

// Every cell's six vertices: H and HR at the corners, one density, and the
// moments of the two curves at their corners.
void ExpectVertexLayout(bool moments) {
    const AGM& g = *TheAGM;
    for (uint32_t k = 0; k + 5 < g.PreisNet_Info->NV; k += 6) {
        const float H1 = g.PreisNet_HI[k], H2 = g.PreisNet_HI[k + 4];
        const float HRf = g.PreisNet_HR[k], HRg = g.PreisNet_HR[k + 1];
        const float wantH[6] = {H1, H1, H2, H1, H2, H2};
        const float wantHR[6] = {HRf, HRg, HRg, HRf, HRf, HRg};
        for (uint32_t v = 0; v < 6; ++v) {
            EXPECT_EQ(g.PreisNet_HI[k + v], wantH[v]) << "vertex " << k + v;
            EXPECT_EQ(g.PreisNet_HR[k + v], wantHR[v]) << "vertex " << k + v;
            EXPECT_EQ(g.PreisNet_Dens[k + v], g.PreisNet_Dens[k]) << "vertex " << k + v;
            if (moments) {
                EXPECT_NEAR(g.T_MData[k + v], Bilinear(wantH[v], wantHR[v]), 1e-5)
                    << "vertex " << k + v;
            }
        }
    }
}

}  // namespace

TEST(MStart, ExtrapolatesOnlyWithDropFirstAndThreePoints) {
    struct Case {
        uint16_t dropFirst;
        Curve c;
        float want;
    };
    const Case cases[] = {
        {0, {{0, 9}, {1, 2}, {2, 3}}, 9},
        {2, {{0, 9}, {1, 2}, {2, 3}}, 1},       // line through (1, 2), (2, 3) at H = 0
        {2, {{0, 9}, {2, 2}, {3, 2.5f}}, 1},    // uneven steps
        {2, {{0, 9}, {1, 2}}, 9},                // two points: nothing to extend
        {2, {{0, 9}, {1, 2}, {1, 3}}, 9},        // points 1 and 2 at one field: no line
        {2, {{0, 9}, {1, 2}, {1, 2}}, 9},        // the same, with one moment (0 / 0)
    };
    for (const Case& c : cases) {
        LoadFORCs({c.c});
        TheAGM->DropFirst = c.dropFirst;
        EXPECT_FLOAT_EQ(TheAGM->MStart(0), c.want) << "DropFirst " << c.dropFirst;
    }
}

// A FORC whose points 1 and 2 were measured at one field put an infinite or
// NaN moment into its first cell with DropFirst; the measured first moment
// stands in for it.
TEST(CalcPlaquettes, DropFirstWithPoints1And2AtOneFieldStaysFinite) {
    LoadFORCs({{{200, 2}, {300, 3}, {300, 3.5f}, {400, 4}, {500, 5}},
               {{100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5}},
               {{0, 0}, {100, 1}, {200, 2}, {300, 3}, {400, 4}, {500, 5}}});
    TheAGM->DropFirst = 2;
    // The walk itself bails out at the repeated field, after the first cell,
    // which is the one MStart enters.
    StdinFrom keys("xx");
    RunPlaquettes();
    const std::vector<Plaq> ps = Plaquettes();
    ASSERT_FALSE(ps.empty());
    for (const Plaq& p : ps) EXPECT_TRUE(std::isfinite(p.dens)) << p.H1 << " " << p.HRf;
    EXPECT_TRUE(std::isfinite(TheAGM->MaxDens));
}

TEST(CalcPlaquettes, SingleHysteronGivesOneCell) {
    // A hysteron switching up at Hhi and down at Hlo, of moment ms: on the
    // FORC reversing at HR it stands at -ms from HR up to Hhi when HR < Hlo.
    struct Case {
        float h, Hlo, Hhi, ms;
    };
    const Case cases[] = {
        {1, -1.5f, 2.5f, 1},   {0.5f, -0.75f, 1.25f, 1}, {0.25f, 0.125f, 0.875f, 1},
        {1, -1.5f, 2.5f, 0.3f}, {0.5f, -0.25f, 0.75f, 2.5e-3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "h=" << c.h << " Hlo=" << c.Hlo << " Hhi=" << c.Hhi
                                        << " ms=" << c.ms);
        const float HTo = 4 * c.h;
        LoadFORCs(RegularGrid(HTo, c.h, 9, [&](float H, float HR) {
            return (HR < c.Hlo && H < c.Hhi) ? -c.ms : c.ms;
        }));
        TheAGM->AFlags = AF_TMDATA;
        StdinFrom keys;
        RunPlaquettes();
        const float peak = 2 * c.ms / (c.h * c.h);
        int found = 0;
        for (const Plaq& p : Plaquettes()) {
            const bool cell = p.HRf > c.Hlo && c.Hlo > p.HRg && p.H1 < c.Hhi && c.Hhi < p.H2;
            if (cell) {
                ++found;
                if (c.ms == 1)
                    EXPECT_EQ(p.dens, peak);
                else
                    EXPECT_NEAR(p.dens, peak, 1e-5 * peak);
            } else if (c.ms == 1) {
                EXPECT_EQ(p.dens, 0) << "cell at H=" << p.H1 << " HR=" << p.HRf;
            } else {
                EXPECT_NEAR(p.dens, 0, 1e-5 * peak) << "cell at H=" << p.H1 << " HR=" << p.HRf;
            }
        }
        EXPECT_EQ(found, 1);
        EXPECT_FLOAT_EQ(TheAGM->MaxDens, peak);
    }
}

TEST(CalcPlaquettes, RegularGridGivesOneColumnPerPoint) {
    // Nine curves from HR = 4 down in steps of 0.5; curve f has f + 1 points.
    // Pair (f, f+1) has one column per point of curve f, so f cells.
    LoadFORCs(RegularGrid(4, 0.5f, 9, Bilinear));
    AGM& g = *TheAGM;
    g.AFlags = AF_TMDATA;
    StdinFrom keys;
    RunPlaquettes();
    const std::vector<Plaq> ps = Plaquettes();
    ASSERT_EQ(ps.size(), 28u);  // 0 + 1 + ... + 7
    size_t i = 0;
    for (int f = 1; f < 8; ++f) {
        const float HRf = 4 - 0.5f * f;
        for (int col = 0; col < f; ++col, ++i) {
            EXPECT_EQ(ps[i].HRf, HRf);
            EXPECT_EQ(ps[i].HRg, HRf - 0.5f);
            EXPECT_EQ(ps[i].H1, HRf + 0.5f * col);
            EXPECT_EQ(ps[i].H2, HRf + 0.5f * (col + 1));
            EXPECT_NEAR(ps[i].dens, 0.5f, 1e-5);
        }
    }
    ExpectVertexLayout(true);
    EXPECT_EQ(g.PreisNet_Info->NV, 168u);
    EXPECT_EQ(g.PreisNet_Info->NBytes, 672);
    EXPECT_EQ(g.PreisNet_Info->DataStale, 0);
    EXPECT_EQ(g.PreisNet_Info->BufStale, 1);
    EXPECT_FLOAT_EQ(Disp->V(V_Dens).Min, 0.5f);
    EXPECT_FLOAT_EQ(Disp->V(V_Dens).Max, 0.5f);
}

TEST(CalcPlaquettes, ColumnsOfTwoCurvesMeasuredAtDifferentFields) {
    // The upper curve reverses at 0, the lower at -1; the spacing s is 1
    // (HNcr, as there is no FORC 2). Points within 0.3 of a column share it.
    struct Case {
        const char* name;
        std::vector<float> f, g;
        std::vector<float> columns;
        bool exact;  // every column interpolates between true points
    };
    const Case cases[] = {
        {"same fields", {0, 1, 2, 3}, {-1, 0, 1, 2, 3}, {0, 1, 2, 3}, true},
        {"lower curve 0.1 above", {0, 1, 2, 3}, {-1, 0.1f, 1.1f, 2.1f, 3.1f}, {0, 1, 2, 3}, true},
        {"lower curve 0.1 below", {0, 1, 2, 3}, {-1, 0.9f, 1.9f, 2.9f, 3.9f}, {0, 0.9f, 1.9f, 2.9f},
         true},
        {"interleaved", {0, 1, 2, 3}, {-1, 0.5f, 1.5f, 2.5f, 3.5f}, {0, 0.5f, 1, 1.5f, 2, 2.5f, 3},
         true},
        // The upper curve's point at 0.1 is close to the column at 0 and the
        // lower curve's 0.6 comes before its next point: 0.1 stands in at 0.
        {"close point stands in", {0, 0.1f, 1, 2}, {-1, 0.6f, 1.6f, 2.6f}, {0, 0.6f, 1, 1.6f, 2},
         false},
        // Here the point after the close one (0.5) still comes before the
        // lower curve's 0.7: the close point is skipped.
        {"close point skipped", {0, 0.1f, 0.5f, 1, 2}, {-1, 0.7f, 1.7f, 2.7f}, {0, 0.5f, 1, 1.7f, 2},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curve f, g;
        for (float H : c.f) f.push_back({H, Bilinear(H, 0)});
        for (float H : c.g) g.push_back({H, Bilinear(H, -1)});
        LoadFORCs({f, g});
        TheAGM->HNcr = 1;
        TheAGM->AFlags = AF_TMDATA;
        StdinFrom keys;
        const std::string out = RunPlaquettes();
        EXPECT_EQ(out.find("HIPlaqUse"), std::string::npos) << out;
        const std::vector<Plaq> ps = Plaquettes();
        ASSERT_EQ(ps.size() + 1, c.columns.size());
        for (size_t i = 0; i < ps.size(); ++i) {
            EXPECT_FLOAT_EQ(ps[i].H1, c.columns[i]) << "cell " << i;
            EXPECT_FLOAT_EQ(ps[i].H2, c.columns[i + 1]) << "cell " << i;
            EXPECT_GT(ps[i].H2, ps[i].H1);
            if (c.exact) { EXPECT_NEAR(ps[i].dens, 0.5f, 1e-5) << "cell " << i; }
        }
        ExpectVertexLayout(c.exact);
    }
}

TEST(CalcPlaquettes, DropFirstReplacesTheUpperFirstMoment) {
    // Every first moment is off by far; with DropFirst 2 the density only
    // sees the extrapolation, while the vertex keeps the stored moment.
    auto spoiled = RegularGrid(3, 1, 4, Bilinear);
    for (Curve& c : spoiled) c[0].M = 100;
    for (uint16_t drop : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "DropFirst " << drop);
        LoadFORCs(spoiled);
        TheAGM->DropFirst = drop;
        TheAGM->AFlags = AF_TMDATA;
        StdinFrom keys;
        RunPlaquettes();
        const std::vector<Plaq> ps = Plaquettes();
        // Curves of fewer than three points are not used with DropFirst 2.
        ASSERT_EQ(ps.size(), drop ? 2u : 3u);
        EXPECT_EQ(ps.front().HRf, drop ? 1.0f : 2.0f);
        bool allHalf = true;
        for (const Plaq& p : ps) allHalf = allHalf && std::fabs(p.dens - 0.5f) < 1e-4f;
        EXPECT_EQ(allHalf, drop == 2);
        EXPECT_EQ(TheAGM->T_MData[0], 100);
    }
}

TEST(CalcPlaquettes, TwoPointCurveIsUnusedWithDropFirst) {
    // Curve 1 (HR = 2) has two points: neither pair next to it gives cells.
    LoadFORCs({
        {{3, Bilinear(3, 3)}, {4, Bilinear(4, 3)}, {5, Bilinear(5, 3)}},
        {{2, Bilinear(2, 2)}, {3, Bilinear(3, 2)}},
        {{1, Bilinear(1, 1)}, {2, Bilinear(2, 1)}, {3, Bilinear(3, 1)}, {4, Bilinear(4, 1)}},
        {{0, Bilinear(0, 0)}, {1, Bilinear(1, 0)}, {2, Bilinear(2, 0)}, {3, Bilinear(3, 0)},
         {4, Bilinear(4, 0)}},
    });
    TheAGM->DropFirst = 2;
    StdinFrom keys;
    RunPlaquettes();
    const std::vector<Plaq> ps = Plaquettes();
    ASSERT_EQ(ps.size(), 3u);
    for (const Plaq& p : ps) {
        EXPECT_EQ(p.HRf, 1);
        EXPECT_EQ(p.HRg, 0);
    }
}

TEST(CalcPlaquettes, DropRightIgnoresTheHighFieldPoints) {
    // Curves reversing at 2, 1 and 0, all ending at 6.
    struct Case {
        uint16_t dropRight;
        size_t cells;
        float maxH;
    };
    const Case cases[] = {{0, 9, 6}, {3, 3, 3}, {1, 7, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DropRight " << c.dropRight);
        std::vector<Curve> forcs;
        for (float HR : {2.0f, 1.0f, 0.0f}) {
            Curve cv;
            for (float H = HR; H <= 6; H += 1) cv.push_back({H, Bilinear(H, HR)});
            forcs.push_back(cv);
        }
        LoadFORCs(forcs);
        TheAGM->DropRight = c.dropRight;
        StdinFrom keys;
        RunPlaquettes();
        const std::vector<Plaq> ps = Plaquettes();
        ASSERT_EQ(ps.size(), c.cells);
        float maxH = -1e30f;
        for (const Plaq& p : ps) maxH = std::fmax(maxH, p.H2);
        EXPECT_EQ(maxH, c.maxH);
    }
}

TEST(CalcPlaquettes, BailOutKeepsThePlaquettesMadeSoFar) {
    // Curves 0 to 3 are fine and give three cells; curve 4 spoils the last pair.
    struct Case {
        const char* name;
        std::vector<float> third;
        const char* message;
        const char* why;  // the reason the map is not complete
    };
    const Case cases[] = {
        {"reversal field rises", {0.5f, 1, 2, 3}, "FORCS not in order? HR increases 0 to 0.5\n",
         "FORCs 4 and 5 are not in order: the reversal field rises from 0 to 0.5"},
        {"two points at one field", {0, 0, 1, 2, 3}, "\nZero coercivity? at H=0 to 0, HR=0",
         "FORCs 4 and 5 (reversal fields 0 and 0): two points at the field 0, or a field that falls"},
        {"equal reversal fields", {0, 1, 2, 3}, "Area = 0!!\n",
         "FORCs 4 and 5 have one reversal field, 0: their cells have no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Curve> forcs = RegularGrid(3, 1, 4, Bilinear);
        Curve last;
        for (float H : c.third) last.push_back({H, 0});
        forcs.push_back(last);
        LoadFORCs(forcs);
        StdinFrom keys("xy");
        const std::string out = RunPlaquettes();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_NE(out.find("Bailing out of CalcPlaquettes -- press any key in this window, then undo "
                           "last change and try again\n"),
                  std::string::npos);
        EXPECT_EQ(keys.Rest(), "y");
        EXPECT_FALSE(TheAGM->Cells.Complete());
        EXPECT_EQ(TheAGM->Cells.WhyIncomplete, c.why);
        const std::vector<Plaq> ps = Plaquettes();
        ASSERT_EQ(ps.size(), 3u);
        const float H1[] = {2, 1, 2};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ps[i].H1, H1[i]);
            EXPECT_EQ(ps[i].H2, H1[i] + 1);
            EXPECT_NEAR(ps[i].dens, 0.5f, 1e-6);
        }
        EXPECT_FLOAT_EQ(TheAGM->MaxDens, 0.5f);
        EXPECT_EQ(TheAGM->PreisNet_Info->DataStale, 0);
        EXPECT_EQ(TheAGM->FudgeReport, 0);
    }
}

TEST(CalcPlaquettes, TooLittleMemoryRestartsWithMore) {
    // 45 points need 28 cells; MemoryFudge 0.3 sizes the arrays for 13.
    const auto grid = RegularGrid(4, 1, 9, Bilinear);
    LoadFORCs(grid);
    TheScript->MemoryFudge = 0.3f;
    StdinFrom keys(std::string(50, 'k'));
    const std::string out = RunPlaquettes();
    const size_t restarts = Count(out, "  is too many plaquettes, at point ");
    ASSERT_GE(restarts, 1u);
    EXPECT_EQ(Count(out, "For now, we'll increase it by 0.05 and try again. Press any key in this "
                         "window\n"),
              restarts);
    EXPECT_EQ(Count(out, "\nStarting CalcPlaquettes with long FORC #0\n"), restarts + 1);
    EXPECT_EQ(keys.Rest().size(), 50 - restarts);
    EXPECT_NEAR(TheScript->MemoryFudge, 0.3f + 0.05f * restarts, 1e-5);
    // Just large enough: 45 * fudge must give room for 28 cells.
    EXPECT_GE(static_cast<int>(45 * TheScript->MemoryFudge), 28);
    EXPECT_LT(static_cast<int>(45 * (TheScript->MemoryFudge - 0.05f)), 28);
    // The arrays are then nearly full: no advice.
    EXPECT_EQ(out.find("Could get away"), std::string::npos) << out;
    // A restart is no bail-out: the map is whole.
    EXPECT_TRUE(TheAGM->Cells.Complete());
    EXPECT_EQ(TheAGM->Cells.WhyIncomplete, "");
    const std::vector<Plaq> ps = Plaquettes();
    ASSERT_EQ(ps.size(), 28u);
    for (const Plaq& p : ps) EXPECT_NEAR(p.dens, 0.5f, 1e-5);
}

TEST(CalcPlaquettes, AmpleMemoryIsReportedOnce) {
    LoadFORCs(RegularGrid(4, 1, 9, Bilinear));
    TheScript->MemoryFudge = 3;
    StdinFrom keys;
    std::string out = RunPlaquettes();
    EXPECT_NE(out.find("CalcPlaquettes found 28 plaquettes, your MemoryFudge of 3 allocated for 135\n"
                       "Could get away with MemoryFudge=0.622222\n"),
              std::string::npos)
        << out;
    out = RunPlaquettes();
    EXPECT_EQ(out.find("Could get away"), std::string::npos) << out;
}

TEST(CalcPlaquettes, NoDensityGivesTheSmallestMaxDens) {
    // M depends on H alone (all densities 0), or a single curve (no cells).
    const std::vector<std::vector<Curve>> sets = {
        RegularGrid(3, 1, 4, [](float H, float) { return 0.1f * H; }),
        RegularGrid(3, 1, 1, Bilinear),
    };
    for (const auto& s : sets) {
        LoadFORCs(s);
        StdinFrom keys;
        const std::string out = RunPlaquettes();
        EXPECT_NE(out.find("MaxDens=0! Set to 1e-30\n"), std::string::npos) << out;
        EXPECT_EQ(TheAGM->MaxDens, 1e-30f);
    }
}

TEST(CalcPlaquettes, RectifiedDensityRangeUsesMagnitudes) {
    LoadFORCs(RegularGrid(3, 1, 4, [](float H, float HR) { return 0.5f * H * HR; }));
    Disp->V(V_Dens).Rectify = 1;
    StdinFrom keys;
    RunPlaquettes();
    EXPECT_NEAR(Plaquettes()[0].dens, -0.5f, 1e-6);
    EXPECT_NEAR(Disp->V(V_Dens).Min, 0.5f, 1e-6);
    EXPECT_NEAR(TheAGM->MaxDens, 0.5f, 1e-6);
}

TEST(CalcPlaquettes, FieldSpacingFromFORC2OrTheIncrement) {
    struct Case {
        const char* name;
        std::vector<Curve> forcs;
        const char* spacing;
    };
    const Case cases[] = {
        {"FORC 2's first step", RegularGrid(2, 0.5f, 5, Bilinear), "Estimating field spacing 0.5\n"},
        {"two FORCs", RegularGrid(2, 0.5f, 2, Bilinear), "Estimating field spacing 0.25\n"},
        {"one-point FORC 2", {{{3, 0}, {4, 0}}, {{2, 0}, {3, 0}, {4, 0}}, {{1, 0}}},
         "Estimating field spacing 0.25\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFORCs(c.forcs);
        TheAGM->HNcr = 0.25f;
        TheScript->Verbose = true;
        StdinFrom keys;
        const std::string out = RunPlaquettes();
        TheScript->Verbose = false;
        EXPECT_NE(out.find(c.spacing), std::string::npos) << out;
    }
}

TEST(CalcPlaquettes, FatalStops) {
    struct Case {
        const char* name;
        int what;
        const char* message;
    };
    const Case cases[] = {
        {"point count differs from iStart", 0,
         "Err: NForc=4, FORCNet NV=9 != iStart\\[NForc\\]=10\n!Error: CalcPlaquettes: the point list holds 9 "
         "points, but its 4 FORCs end at point 10, press key"},
        {"estimate past the integers", 2, "Estimated # plaquettes exceeds max integer!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadFORCs(RegularGrid(3, 1, 4, Bilinear));
        if (c.what == 0) TheAGM->FORCNet_Info->NV = 9;
        if (c.what == 2) TheScript->MemoryFudge = 1e9f;
        EXPECT_FATAL(TheAGM->CalcPlaquettes(), c.message);
    }
}

TEST(CalcPlaquettes, ManyFORCsGiveTheCellsOfOneWalk) {
    // 400 curves, 80200 points: enough for the walk to be split among the
    // cores. The cells, their order, the messages and the restarts are those
    // of one walk over the pairs in turn.
    constexpr int N = 400;
    struct Case {
        const char* name;
        bool spoilLast;  // the last curve's reversal field rises: a bail-out at the last pair
        float fudge;     // below 1: too little room at first
        int pairs;       // pairs that make cells
    };
    const Case cases[] = {
        {"every pair", false, 1, N - 1},
        {"a bail-out at the last pair", true, 1, N - 2},
        {"too little room at first", false, 0.8f, N - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Curve> forcs = RegularGrid(4, 0.5f, N, [](float H, float HR) { return Bilinear(H, HR) * 1e-3f; });
        if (c.spoilLast)
            for (Pt& p : forcs.back()) p.H += 1000;
        LoadFORCs(forcs);
        TheScript->MemoryFudge = c.fudge;
        StdinFrom keys(std::string(20, 'k'));
        const std::string out = RunPlaquettes();
        const size_t restarts = Count(out, "  is too many plaquettes, at point ");
        EXPECT_EQ(restarts > 0, c.fudge < 1) << out;
        EXPECT_EQ(Count(out, "\nStarting CalcPlaquettes with long FORC #"), restarts + 1);
        EXPECT_EQ(Count(out, "FORCS not in order?"), c.spoilLast ? 1u : 0u);
        EXPECT_EQ(TheAGM->Cells.Complete(), !c.spoilLast);
        if (c.spoilLast) {
            EXPECT_EQ(TheAGM->Cells.WhyIncomplete.rfind("FORCs 399 and 400 are not in order", 0), 0u);
        }
        // Pair (f, f+1) has f cells, one column per point of curve f.
        const std::vector<Plaq> ps = Plaquettes();
        ASSERT_EQ(ps.size(), size_t(c.pairs) * (c.pairs - 1) / 2);
        ASSERT_EQ(TheAGM->Cells.Exact.size(), ps.size());
        size_t i = 0;
        for (int f = 1; f < c.pairs; ++f) {
            const float HRf = 4 - 0.5f * f;
            for (int col = 0; col < f; ++col, ++i) {
                ASSERT_EQ(ps[i].HRf, HRf) << "cell " << i;
                ASSERT_EQ(ps[i].HRg, HRf - 0.5f) << "cell " << i;
                ASSERT_EQ(ps[i].H1, HRf + 0.5f * col) << "cell " << i;
                ASSERT_EQ(ps[i].H2, HRf + 0.5f * (col + 1)) << "cell " << i;
                ASSERT_NEAR(ps[i].dens, 5e-4f, 5e-5f) << "cell " << i;
                ASSERT_EQ(TheAGM->Cells.Exact[i], ps[i].dens) << "cell " << i;
            }
        }
    }
}
