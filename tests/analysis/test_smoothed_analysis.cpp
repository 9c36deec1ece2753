// The smoothed density inside the analysis pass, without a display: what
// the plaquettes show with a smoothing factor, that SF 0 is the exact
// density bit for bit, what each change recomputes, the undefined cells,
// hostile settings, a generated ensemble read from its file, and the
// density file's columns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "datafiles/density_writer.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothed_density.h"
#include "analysis/generated_ensemble.h"
#include "analysis/curves_fixture.h"
#include "support/failing_writes.h"
#include "support/test_support.h"
#include "support/map_agreement.h"

namespace {

// A triangle of FORCs: curve k reverses at HTo - k h and rises to HTo in
// steps of h; m gives the moment.
void LoadTriangle(float HTo, float h, int nForc, const std::function<double(double, double)>& m) {
    ResetScriptSettings();
    FreshAGM();
    AGM& g = *TheAGM;
    std::vector<float> H, M;
    std::vector<uint32_t> start;
    for (int f = 0; f < nForc; ++f) {
        start.push_back(static_cast<uint32_t>(H.size()));
        const double HR = HTo - static_cast<double>(h) * f;
        for (int i = 0; i <= f; ++i) {
            const float Hi = static_cast<float>(HR + static_cast<double>(h) * i);
            H.push_back(Hi);
            M.push_back(static_cast<float>(m(Hi, HR)));
        }
    }
    start.push_back(static_cast<uint32_t>(H.size()));
    PutCurves(g, H, M, start, h);
    TheAnalysis->Stale = true;
}

// Dyadic coefficients: on whole fields every moment is exact in single
// precision, so the fit sees the quadratic itself.
constexpr double Qa5 = -3.0 / 128;  // the coefficient of H HR: the density is 3/128
double Quadratic(double H, double HR) {
    return 0.5 + H / 16 - HR / 8 + H * H / 512 + HR * HR / 256 + Qa5 * H * HR;
}

// One hysteron, down at -7.5 and up at 9.5 on a grid of step 1, and a
// reversible slope: its exact density 2 ms is in one cell.
double Hysteron(double H, double HR) { return ((HR < -7.5 && H < 9.5) ? -1.0 : 1.0) + 1e-3 * H; }

SmoothingSettings Parsed(const std::string& text) {
    SmoothingSettings s;
    EXPECT_EQ(ParseSmoothing(text, s), "") << text;
    return s;
}

std::string Pass() {
    return CaptureOut([] { TheAGM->Analyse(); });
}

bool Has(const std::string& out, const std::string& what) { return out.find(what) != std::string::npos; }

// Everything the density plot, its colours and the export read of the density.
struct Shown {
    std::vector<float> dens;
    float maxDens, lo, hi;
    std::string file;
    bool operator==(const Shown& o) const {
        return dens.size() == o.dens.size() &&
               std::equal(dens.begin(), dens.end(), o.dens.begin(),
                          [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }) &&
               maxDens == o.maxDens && lo == o.lo && hi == o.hi && file == o.file;
    }
};

Shown TakeShown() {
    const AGM& g = *TheAGM;
    Shown s;
    s.dens.assign(g.PreisNet_Dens, g.PreisNet_Dens + g.PreisNet_Info->NV);
    s.maxDens = g.MaxDens;
    s.lo = TheAnalysis->V(V_Dens).Min;
    s.hi = TheAnalysis->V(V_Dens).Max;
    std::ostringstream rows;
    WriteDensityRows(g, rows);
    s.file = rows.str();
    return s;
}

class SmoothedAnalysis : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StdinFromNull(); }  // a failed self-check waits for a key
};

// The cells keep their geometry; each shows the smoothed value at its
// centre: on a quadratic that is -a5 wherever the window lies inside the
// data, with no error to speak of, while the exact density is kept beside.
TEST_F(SmoothedAnalysis, QuadraticShowsItsMixedCoefficientInEveryFullCell) {
    for (const char* sf : {"2", "3", "5"}) {
        SCOPED_TRACE(std::string("SF ") + sf);
        LoadTriangle(20, 1, 41, Quadratic);
        Pass();
        const std::vector<float> exact(TheAGM->PreisNet_Dens, TheAGM->PreisNet_Dens + TheAGM->PreisNet_Info->NV);
        TheAGM->SetSmoothing(Parsed(sf));
        const std::string out = Pass();
        EXPECT_FALSE(Has(out, "Starting CalcPlaquettes")) << out;
        EXPECT_TRUE(Has(out, std::string("Smoothed density, SF ") + sf + ": ")) << out;
        const AGM& g = *TheAGM;
        const uint32_t cells = CellCount(g);
        ASSERT_EQ(g.Cells.Smoothed.size(), cells);
        ASSERT_TRUE(HasSmoothedCells(g));
        const double w = std::atoi(sf);
        size_t full = 0;
        float lo = INFINITY, hi = -INFINITY;
        for (uint32_t k = 0; k < cells; ++k) {
            EXPECT_EQ(g.Cells.Exact[k], exact[6 * k]) << "cell " << k;
            EXPECT_EQ(g.Cells.Exact[k], exact[6 * k]) << "cell " << k;
            const float v = g.Cells.Smoothed.Value[k];
            for (int j = 0; j < 6; ++j) {
                if (IsDefined(v)) {
                    EXPECT_EQ(g.PreisNet_Dens[6 * k + j], v);
                } else {
                    EXPECT_TRUE(std::isnan(g.PreisNet_Dens[6 * k + j]));
                }
            }
            if (!IsDefined(v)) continue;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            const double H0 = 0.5 * (g.PreisNet_HI[6 * k] + g.PreisNet_HI[6 * k + 4]);
            const double HR0 = 0.5 * (g.PreisNet_HR[6 * k] + g.PreisNet_HR[6 * k + 1]);
            if (HR0 - w < -20 || H0 + w > 20 || H0 - w < HR0 + w) continue;  // a cut window
            ++full;
            EXPECT_NEAR(v, -Qa5, 1e-6) << "cell " << k;
            EXPECT_LT(g.Cells.Smoothed.Error[k], 1e-6) << "cell " << k;
        }
        EXPECT_GT(full, 20u);
        // The Dens range and MaxDens are the smoothed values'.
        EXPECT_EQ(TheAnalysis->V(V_Dens).Min, lo);
        EXPECT_EQ(TheAnalysis->V(V_Dens).Max, hi);
        EXPECT_EQ(g.MaxDens, std::fmax(hi, std::fabs(lo)));
    }
}

// One hysteron of moment 1: the smoothed map integrates to 2 ms and peaks
// in the hysteron's cell, as the exact density does.
TEST_F(SmoothedAnalysis, OneHysteronIntegratesToTwiceItsMoment) {
    for (const char* sf : {"2", "3"}) {
        SCOPED_TRACE(std::string("SF ") + sf);
        LoadTriangle(20, 1, 41, Hysteron);
        TheAGM->SetSmoothing(Parsed(sf));
        Pass();
        const AGM& g = *TheAGM;
        double exact = 0, smooth = 0;
        uint32_t peak = 0;
        for (uint32_t k = 0; k < CellCount(g); ++k) {
            const double area = (double(g.PreisNet_HI[6 * k + 4]) - g.PreisNet_HI[6 * k]) *
                                (double(g.PreisNet_HR[6 * k]) - g.PreisNet_HR[6 * k + 1]);
            exact += g.Cells.Exact[k] * area;
            const float v = g.Cells.Smoothed.Value[k];
            if (!IsDefined(v)) continue;
            smooth += v * area;
            if (!IsDefined(g.Cells.Smoothed.Value[peak]) || v > g.Cells.Smoothed.Value[peak]) peak = k;
        }
        EXPECT_NEAR(exact, 2, 1e-4);
        EXPECT_NEAR(smooth, 2, 0.04);
        EXPECT_EQ(g.PreisNet_HI[6 * peak], 9.0f);
        EXPECT_EQ(g.PreisNet_HI[6 * peak + 4], 10.0f);
        EXPECT_EQ(g.PreisNet_HR[6 * peak], -7.0f);
        EXPECT_EQ(g.PreisNet_HR[6 * peak + 1], -8.0f);
    }
}

// Setting a factor and going back to 0 leaves the density plot, its range,
// MaxDens and the file exactly as a run that never smoothed.
TEST_F(SmoothedAnalysis, FactorZeroIsTheExactDensityBitForBit) {
    struct Case {
        const char* name;
        std::function<void()> load;
    };
    const Case cases[] = {
        {"hysteron grid", [] { LoadTriangle(20, 1, 41, Hysteron); }},
        {"bundled measurement",
         [] {
             ResetScriptSettings();
             FreshAGM();
             TheScript->AGMFileName = SourcePath("examples/sample_micromag.agm");
             CaptureOut([] {
                 ReadDataFile(*TheAGM);
             });
             TheAGM->PreisNet_Info = new NetInfo;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        Pass();
        const Shown before = TakeShown();
        ASSERT_GT(before.dens.size(), 60u);
        for (const char* sf : {"5", "8 Vary 2 2 0.1 0.1", "0"}) {
            TheAGM->SetSmoothing(Parsed(sf));
            Pass();
        }
        EXPECT_EQ(TheAGM->Cells.Smoothed.size(), 0u);
        EXPECT_TRUE(TakeShown() == before);
        // SF 0 set while nothing was smoothed changes nothing either.
        TheAGM->SetSmoothing(Parsed("0"));
        EXPECT_EQ(Pass(), "");
        EXPECT_TRUE(TakeShown() == before);
    }
}

struct StepCase {
    const char* what;
    std::function<void()> change;  // after a first pass at SF 3
    bool plaquettes, smoothing;
    bool upload = true;  // the density shown is new
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.what; }

class SmoothedPass : public SmoothedAnalysis, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SmoothedPass, RecomputesOnlyWhatChanged) {
    const StepCase& c = GetParam();
    LoadTriangle(20, 1, 41, Hysteron);
    TheAGM->SetSmoothing(Parsed("3"));
    const std::string first = Pass();
    ASSERT_TRUE(Has(first, "Starting CalcPlaquettes")) << first;
    ASSERT_TRUE(Has(first, "Smoothed density, SF 3: ")) << first;
    TheAGM->PreisNet_Info->BufStale = 0;
    TheAnalysis->Stale = false;
    c.change();
    const std::string out = Pass();
    EXPECT_EQ(Has(out, "Starting CalcPlaquettes"), c.plaquettes) << out;
    EXPECT_EQ(Has(out, "Smoothed density"), c.smoothing) << out;
    if (c.plaquettes && c.smoothing) { EXPECT_LT(out.find("Starting CalcPlaquettes"), out.find("Smoothed density")); }
    EXPECT_EQ(TheAGM->PreisNet_Info->BufStale, c.upload ? 1 : 0);  // a new density waits for its upload
    EXPECT_FALSE(PlaquettesStale(*TheAGM));
    // What the plaquettes show follows the settings.
    const AGM& g = *TheAGM;
    for (uint32_t k = 0; k < CellCount(g); ++k) {
        float want = g.PreisNet_Dens[6 * k];
        if (!g.Smoothing.Exact()) {
            want = g.Cells.Smoothed.Value[k];
            if (g.ShowSignificance) want = g.Cells.Smoothed.Error[k] > 0 ? want / g.Cells.Smoothed.Error[k] : NAN;
        }
        if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(g.PreisNet_Dens[6 * k])) << "cell " << k;
        } else {
            EXPECT_EQ(g.PreisNet_Dens[6 * k], want) << "cell " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SmoothedPass,
    ::testing::Values(
        StepCase{"NothingChanged", [] {}, false, false, false},
        StepCase{"NewFactor", [] { TheAGM->SetSmoothing(Parsed("5")); }, false, true},
        StepCase{"VariableSmoothing", [] { TheAGM->SetSmoothing(Parsed("6 Vary 2 2 0.15 0.1")); }, false, true},
        StepCase{"CorrectionChanged",
                 [] {
                     TheAGM->SlopeCorrection = 1e-4f;
                     TheAGM->DriftStale = 1;
                 },
                 true, true},
        StepCase{"PointsDropped",
                 [] {
                     TheAGM->DropRight = 1;
                     TheAGM->PreisNet_Info->DataStale = 1;
                     TheAnalysis->Stale = true;
                 },
                 true, true},
        // Value / standard error: the smoothed cells are kept, nothing is computed.
        StepCase{"SignificanceShown",
                 [] {
                     TheAGM->ShowSignificance = true;
                     TheAGM->ShownStale = 1;
                 },
                 false, false},
        StepCase{"BackToTheExactDensity", [] { TheAGM->SetSmoothing(Parsed("0")); }, true, false}),
    [](const ::testing::TestParamInfo<StepCase>& i) { return std::string(i.param.what); });

// Undefined cells stay out of the range, MaxDens and the saturation; a map
// with no defined cell at all is drawn empty, never with a made-up value.
TEST_F(SmoothedAnalysis, UndefinedCellsAreSkipped) {
    LoadTriangle(20, 1, 41, Hysteron);
    TheAGM->FractionSaturated = 0.01f;
    TheAGM->SetSmoothing(Parsed("2"));
    Pass();
    const AGM& g = *TheAGM;
    size_t undefined = 0;
    for (uint32_t k = 0; k < CellCount(g); ++k) undefined += !IsDefined(g.Cells.Smoothed.Value[k]);
    EXPECT_GT(undefined, 0u);  // the cells along the diagonal
    EXPECT_LT(undefined, CellCount(g));
    EXPECT_TRUE(std::isfinite(TheAnalysis->V(V_Dens).Min));
    EXPECT_TRUE(std::isfinite(TheAnalysis->V(V_Dens).Max));
    EXPECT_TRUE(std::isfinite(g.MaxDens));
    EXPECT_FALSE(TheAnalysis->SatStale);  // the saturation followed the new map
    EXPECT_GT(g.OverSat, 1.0f);

    // SF 1: a window of one step each way holds 4 points at a cell's centre.
    TheAGM->SetSmoothing(Parsed("1"));
    const std::string out = Pass();
    EXPECT_TRUE(Has(out, "Smoothed density, SF 1: 0 of ")) << out;
    EXPECT_TRUE(Has(out, "MaxDens=0! Set to 1e-30")) << out;
    EXPECT_EQ(g.MaxDens, 1e-30f);
    EXPECT_EQ(g.OverSat, 1.0f);
    for (uint32_t v = 0; v < g.PreisNet_Info->NV; ++v) ASSERT_TRUE(std::isnan(g.PreisNet_Dens[v])) << v;
}

// Settings or data the smoothing cannot work with print why and leave the
// map undefined: no crash, no NaN passed off as a value, no hang.
TEST_F(SmoothedAnalysis, HostileDataLeavesTheMapUndefined) {
    struct Case {
        const char* name;
        std::function<void()> load;
        const char* sf;
        const char* message;
    };
    const Case cases[] = {
        {"window above the data extent", [] { LoadTriangle(5, 1, 11, Quadratic); }, "20",
         "Smoothing: the window of 20 field steps (20) spans all the data"},
        {"one FORC", [] { LoadTriangle(5, 1, 1, Quadratic); }, "3", "Smoothing: the window of 3 field steps"},
        {"two FORCs", [] { LoadTriangle(5, 1, 2, Quadratic); }, "3", "Smoothing: the window of 3 field steps"},
        {"all fields equal",
         [] {
             LoadTriangle(5, 1, 11, Quadratic);
             for (uint32_t j = 0; j < TheAGM->iStart[TheAGM->NForc]; ++j) TheAGM->HData[j] = 5;
         },
         "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.load();
        TheAGM->SetSmoothing(Parsed(c.sf));
        const std::string out = Pass();
        EXPECT_TRUE(Has(out, c.message)) << out;
        const AGM& g = *TheAGM;
        for (uint32_t k = 0; k < g.Cells.Smoothed.size(); ++k) {
            EXPECT_FALSE(IsDefined(g.Cells.Smoothed.Value[k])) << "cell " << k;
            EXPECT_FALSE(IsDefined(g.Cells.Smoothed.Error[k])) << "cell " << k;
        }
        EXPECT_TRUE(std::isfinite(g.MaxDens));
        std::ostringstream rows;
        WriteDensityRows(g, rows);
        EXPECT_EQ(rows.str().find("nan"), std::string::npos);
    }
}

// A file that gives no field step: the windows count in the step between
// reversal fields, and the map is the one the right step gives.
TEST_F(SmoothedAnalysis, NoFieldStepFallsBackToTheReversalStep) {
    LoadTriangle(10, 0.5f, 41, Quadratic);
    TheAGM->SetSmoothing(Parsed("3"));
    Pass();
    const std::vector<float> given(TheAGM->Cells.Smoothed.Value.data(), TheAGM->Cells.Smoothed.Value.data() + TheAGM->Cells.Smoothed.size());
    LoadTriangle(10, 0.5f, 41, Quadratic);
    TheAGM->HNcr = 0;
    TheAGM->SetSmoothing(Parsed("3"));
    Pass();
    EXPECT_EQ(SmoothingFieldStep(*TheAGM), 0.5f);
    ASSERT_EQ(TheAGM->Cells.Smoothed.size(), given.size());
    for (size_t k = 0; k < given.size(); ++k) {
        if (std::isnan(given[k])) {
            EXPECT_TRUE(std::isnan(TheAGM->Cells.Smoothed.Value[k])) << k;
        } else {
            EXPECT_EQ(TheAGM->Cells.Smoothed.Value[k], given[k]) << k;
        }
    }
}

// ---- The density file ----

std::vector<std::string> Fields(const std::string& row) {
    std::vector<std::string> f(1);
    for (char c : row) {
        if (c == ',') f.emplace_back();
        else f.back() += c;
    }
    return f;
}

// The shortest text of a float reads back as that float; an empty field is
// an undefined value.
void ExpectField(const std::string& field, float want, const std::string& where) {
    if (std::isnan(want)) {
        EXPECT_EQ(field, "") << where;
        return;
    }
    ASSERT_FALSE(field.empty()) << where;
    EXPECT_EQ(std::strtof(field.c_str(), nullptr), want) << where << ": " << field;
}

struct FileCase {
    const char* name;
    const char* smoothing;
    bool half;
    const char* header;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class DensityFile : public SmoothedAnalysis, public ::testing::WithParamInterface<FileCase> {};

TEST_P(DensityFile, CarriesTheSmoothedDensityBesideTheExactOne) {
    const FileCase& c = GetParam();
    LoadTriangle(20, 1, 41, Hysteron);
    TheAGM->SetSmoothing(Parsed(c.smoothing));
    TheAGM->HalfDensity = c.half;
    Pass();
    const AGM& g = *TheAGM;
    std::ostringstream out;
    const uint32_t rows = WriteDensityRows(g, out);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, c.header);
    ASSERT_EQ(rows, CellCount(g));
    const bool smoothed = !g.Smoothing.Exact();
    const float factor = c.half ? 0.5f : 1.0f;
    size_t empty = 0;
    for (uint32_t k = 0; k < rows; ++k) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::string where = "row " + std::to_string(k + 1);
        const std::vector<std::string> f = Fields(line);
        ASSERT_EQ(f.size(), smoothed ? 9u : 7u) << where << ": " << line;
        ExpectField(f[0], g.PreisNet_HI[6 * k], where);
        ExpectField(f[1], g.PreisNet_HI[6 * k + 4], where);
        ExpectField(f[2], g.PreisNet_HR[6 * k], where);
        ExpectField(f[3], g.PreisNet_HR[6 * k + 1], where);
        ExpectField(f[6], g.Cells.Exact[k] * factor, where);
        if (!smoothed) continue;
        ExpectField(f[7], g.Cells.Smoothed.Value[k] * factor, where);
        ExpectField(f[8], g.Cells.Smoothed.Error[k] * factor, where);
        empty += f[7].empty();
    }
    EXPECT_FALSE(std::getline(lines, line));
    // SF 2 leaves cells along the diagonal undefined.
    if (std::string(c.smoothing) == "2") { EXPECT_GT(empty, 0u); }
}

INSTANTIATE_TEST_SUITE_P(
    Columns, DensityFile,
    ::testing::Values(
        FileCase{"ExactAsEver", "0", false,
                 "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens (emu/Oe^2)"},
        FileCase{"ExactHalved", "0", true,
                 "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens=-1/2 d2M/dHdHR (emu/Oe^2)"},
        FileCase{"Smoothed", "2", false,
                 "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens=-d2M/dHdHR (emu/Oe^2),"
                 "DensSmooth SF 2=-d2M/dHdHR (emu/Oe^2),DensSmoothError (emu/Oe^2)"},
        FileCase{"SmoothedHalved", "3", true,
                 "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens=-1/2 d2M/dHdHR (emu/Oe^2),"
                 "DensSmooth SF 3=-1/2 d2M/dHdHR (emu/Oe^2),DensSmoothError (emu/Oe^2)"},
        FileCase{"Variable", "6 Vary 2 2 0.15 0.1", false,
                 "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens=-d2M/dHdHR (emu/Oe^2),"
                 "DensSmooth SF 6 Vary 2 2 0.15 0.1=-d2M/dHdHR (emu/Oe^2),DensSmoothError (emu/Oe^2)"}),
    [](const ::testing::TestParamInfo<FileCase>& i) { return std::string(i.param.name); });

// The significance shown on the screen changes nothing in the file.
TEST_F(SmoothedAnalysis, SignificanceShownLeavesTheFileAlone) {
    LoadTriangle(20, 1, 41, Hysteron);
    TheAGM->SetSmoothing(Parsed("3"));
    Pass();
    std::ostringstream before;
    WriteDensityRows(*TheAGM, before);
    TheAGM->ShowSignificance = true;
    TheAGM->ShownStale = 1;
    Pass();
    std::ostringstream after;
    WriteDensityRows(*TheAGM, after);
    EXPECT_TRUE(before.str() == after.str());
}

// ---- A generated ensemble, read from its file ----


TEST_F(SmoothedAnalysis, GeneratedEnsembleComesOutCloserToTheTruthThanTheExactDensity) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    LoadGenerated(dir, "--points 10000 --nhyst 200000 --noise 2e-4 --seed 5");
    if (HasFatalFailure()) return;
    Pass();
    const AGM& g = *TheAGM;
    const uint32_t cells = CellCount(g);
    ASSERT_GT(cells, 3000u);
    const double mass = GeneratedEnsemble::Mass();
    std::vector<double> truth(cells), area(cells);
    std::vector<float> exact(cells);
    double trueIntegral = 0;
    for (uint32_t k = 0; k < cells; ++k) {
        const float H1 = g.PreisNet_HI[6 * k], H2 = g.PreisNet_HI[6 * k + 4];
        const float HRf = g.PreisNet_HR[6 * k], HRg = g.PreisNet_HR[6 * k + 1];
        truth[k] = GeneratedEnsemble::Density(0.5 * (H1 + H2), 0.5 * (HRf + HRg), mass);
        area[k] = (double(H2) - H1) * (double(HRf) - HRg);
        exact[k] = g.PreisNet_Dens[6 * k];
        trueIntegral += truth[k] * area[k];
    }
    const Agreement e = Compare(exact, truth);
    std::printf("exact density: RMS error %.3g, correlation %.4f\n", e.rms, e.correlation);
    // The peak of the truth: the lognormal's mode, Hc = 0.3 Hmax exp(-0.35^2), at Hb = 0.
    const double peakHc = 0.3 * GeneratedEnsemble::Hmax * std::exp(-0.35 * 0.35);
    const double h = g.HNcr;
    for (const char* sf : {"3", "4", "5 Vary 2 2 0.1 0.1"}) {
        SCOPED_TRACE(std::string("SF ") + sf);
        TheAGM->SetSmoothing(Parsed(sf));
        Pass();
        const std::vector<float> v = g.Cells.Smoothed.Value;
        const Agreement a = Compare(v, truth);
        double integral = 0;
        uint32_t peak = 0;
        for (uint32_t k = 0; k < cells; ++k) {
            if (!IsDefined(v[k])) continue;
            integral += v[k] * area[k];
            if (!(v[k] <= v[peak]) || !IsDefined(v[peak])) peak = k;
        }
        const double H0 = 0.5 * (g.PreisNet_HI[6 * peak] + g.PreisNet_HI[6 * peak + 4]);
        const double HR0 = 0.5 * (g.PreisNet_HR[6 * peak] + g.PreisNet_HR[6 * peak + 1]);
        std::printf("SF %s: RMS error %.3g, correlation %.4f, integral %.5g of %.5g, peak at Hc %.1f "
                    "Hb %.1f (truth %.1f, 0; step %.3g)\n",
                    sf, a.rms, a.correlation, integral, trueIntegral, (H0 - HR0) / 2, (H0 + HR0) / 2,
                    peakHc, h);
        EXPECT_LT(a.rms, e.rms);
        EXPECT_GT(a.correlation, e.correlation);
        EXPECT_NEAR(integral, trueIntegral, 0.02 * trueIntegral);
        EXPECT_NEAR((H0 - HR0) / 2, peakHc, h);
        EXPECT_NEAR((H0 + HR0) / 2, 0, h);
    }
}

}  // namespace
