// Batch runs across the files: the set options, FORC-PCA with the unmixing
// of generated mixtures of known proportions, the stack of noisy repeats,
// and a set of different steps and windows on one grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/batch_options.h"
#include "support/test_support.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);) out.push_back(l);
    return out;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream ss(line);
    for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
    if (!line.empty() && line.back() == ',') out.push_back("");
    return out;
}

// Rows of a table by its first field.
std::map<std::string, std::vector<double>> Table(const std::string& csv) {
    std::map<std::string, std::vector<double>> t;
    std::stringstream ss(csv);
    std::string line;
    std::getline(ss, line);
    while (std::getline(ss, line)) {
        const std::vector<std::string> f = Fields(line);
        std::vector<double> v;
        for (std::size_t k = 1; k < f.size(); ++k) v.push_back(f[k].empty() ? NAN : std::atof(f[k].c_str()));
        t[f[0]] = v;
    }
    return t;
}

// A grid file as (Hc, Hb) -> density.
std::map<std::pair<double, double>, double> Grid(const std::string& csv) {
    std::map<std::pair<double, double>, double> g;
    std::stringstream ss(csv);
    std::string line;
    std::getline(ss, line);
    while (std::getline(ss, line)) {
        const std::vector<std::string> f = Fields(line);
        if (f.size() == 3 && !f[2].empty()) g[{std::atof(f[0].c_str()), std::atof(f[1].c_str())}] = std::atof(f[2].c_str());
    }
    return g;
}

// Pearson's correlation over the nodes both grids define.
double Correlation(const std::map<std::pair<double, double>, double>& a, const std::map<std::pair<double, double>, double>& b) {
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    for (const auto& [node, x] : a) {
        const auto it = b.find(node);
        if (it == b.end()) continue;
        const double y = it->second;
        n += 1, sa += x, sb += y, saa += x * x, sbb += y * y, sab += x * y;
    }
    if (n < 10) return 0;
    return (sab - sa * sb / n) / std::sqrt((saa - sa * sa / n) * (sbb - sb * sb / n));
}

// Files written by forcgen side by side (one shell, the generators in parallel).
bool Generate(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& files) {
    std::string cmd = "cd " + dir + " && (";
    for (const auto& [name, args] : files)
        cmd += "python3 -B " + SourcePath("tools/forcgen.py") + " --kind micromag " + args + " -o " + name + " > /dev/null & ";
    cmd += "wait) && ";
    for (const auto& f : files) cmd += "test -s " + f.first + " && ";
    cmd += "true";
    return std::system(cmd.c_str()) == 0;
}

const char* Ends = "0.12:0.02:%g,0.3:0.08:%g,0.55:0.04:%g";

std::string Mix(double a, double b, double c, int seed, const std::string& more = "") {
    char buf[200];
    std::snprintf(buf, sizeof buf, Ends, a, b, c);
    return "--points 3000 --nhyst 5000 --model-seed 3 --seed " + std::to_string(seed) + " --mix " + buf + " " + more;
}

struct OptionCase {
    std::vector<std::string> args;
    std::string error;  // "" = accepted
};

}  // namespace

TEST(BatchSetOptions, AcceptedOrNamed) {
    const OptionCase cases[] = {
        {{"--pca", "a", "b", "c"}, ""},
        {{"--pca", "2", "a", "b", "c"}, ""},
        {{"--pca=4", "a", "b", "c"}, ""},
        {{"--pca", "--endmembers", "a,b,pc:0.5,-1", "a", "b", "c"}, ""},
        {{"--stack", "a", "b"}, ""},
        {{"--pca", "0", "a", "b", "c"}, ""},  // "0" is no count: a file
        {{"--pca=0", "a", "b", "c"}, "--pca: give 1 to 20 components, not '0'"},
        {{"--pca", "a", "b"}, "--pca: give three files at least"},
        {{"--stack", "a"}, "--stack: give two measurements of the specimen at least"},
        {{"--stack", "--pca", "a", "b", "c"}, "--stack and --pca: the stack is one specimen, the components need a set"},
        {{"--endmembers", "a,b", "a", "b", "c"}, "--endmembers: the end-members are points of --pca's components"},
        {{"--pca", "1", "--endmembers", "a,b,c", "a", "b", "c"}, "--endmembers: 3 end-members need 2 components (--pca 2)"},
        {{"--pca", "--endmembers", "a,pc:1,b", "a", "b", "c"}, "--endmembers: 'pc:1' needs 2 coordinates, one per component the end-members span"},
        {{"--pca", "--endmembers", "a,pc:x,b", "a", "b", "c"}, "--endmembers: 'pc:x' is no point: give pc: and its coordinates, such as pc:1.2,-0.3"},
        {{"--pca", "--endmembers", "a", "a", "b", "c"}, "--endmembers: give two end-members at least"},
        {{"--series", "Temperature", "a", "b"}, ""},
        {{"--series=name:depth_([0-9]+)cm", "--series-label", "depth (cm)", "--set-name", "core", "a", "b"}, ""},
        {{"--pca", "--set-name", "mix", "a", "b", "c"}, ""},
        {{"--series", " ", "a", "b"}, "--series: give a header keyword (Temperature) or name:PATTERN"},
        {{"--series", "name:", "a", "b"}, "--series: give the pattern after name:, such as name:depth_([0-9]+)cm"},
        {{"--series", "name:depth_([0-9]+cm", "a", "b"}, "--series: 'depth_([0-9]+cm' is no regular expression: "},
        {{"--series", "Temperature", "a"}, "--series: give two files at least"},
        {{"--stack", "--series", "Temperature", "a", "b"}, "--series and --stack: the stack is one specimen, a series needs a set"},
        {{"--series-label", "T (K)", "a", "b"}, "--series-label: the label of --series's axis"},
        {{"--set-name", "x", "a", "b"}, "--set-name: names the outputs of --pca and --series"},
        {{"--pca", "--set-name", "../up", "a", "b", "c"}, "--set-name: '../up' is no file name (it holds a / or a control character)"},
        {{"--pca", "--set-name", "..", "a", "b", "c"}, "--set-name: give a name for the set's files"},
    };
    for (const OptionCase& c : cases) {
        BatchOptions o;
        const std::string e = ParseBatchOptions(c.args, o);
        // The regular-expression library words its own reason after the colon.
        if (c.error.size() > 2 && c.error.compare(c.error.size() - 2, 2, ": ") == 0)
            EXPECT_EQ(e.substr(0, c.error.size()), c.error) << c.args[0] << " " << c.args[1];
        else
            EXPECT_EQ(e, c.error) << c.args[0] << " " << c.args[1];
    }
    BatchOptions o;
    ASSERT_EQ(ParseBatchOptions({"--pca", "--endmembers", "pc:1,2,a.frc,pc:-1,0.5", "a.frc", "b", "c"}, o), "");
    EXPECT_EQ(o.Pca, 3);
    EXPECT_EQ(o.EndMembers, (std::vector<std::string>{"pc:1,2", "a.frc", "pc:-1,0.5"}));
}

// Three end-members of distinct coercivity and interaction, mixed in known
// proportions into noisy files: two components explain the set, the
// proportions come back, and the end-member diagrams are the pure ones.
TEST(BatchSets, PcaUnmixesGeneratedMixtures) {
    const std::string dir = MakeTempDir();
    std::vector<std::pair<std::string, std::string>> files = {
        {"pureA.frc", Mix(1, 0, 0, 1)}, {"pureB.frc", Mix(0, 1, 0, 2)}, {"pureC.frc", Mix(0, 0, 1, 3)}};
    std::map<std::string, std::vector<double>> truth;
    for (int k = 0; k < 20; ++k) {
        // Proportions spread over the triangle, a few on its edges.
        const double a = (k % 5) / 5.0, b = (1 - a) * ((k / 5) % 4) / 4.0, c = 1 - a - b;
        const std::string name = "mix" + std::to_string(k) + ".frc";
        files.push_back({name, Mix(a, b, c, 10 + k)});
        truth[name] = {a, b, c};
    }
    // The true end-members: the pure ensembles without noise.
    const std::string clean = MakeTempDir();
    ASSERT_TRUE(Generate(dir, files));
    ASSERT_TRUE(Generate(clean, {{"pureA.frc", Mix(1, 0, 0, 1, "--noise 0")},
                                 {"pureB.frc", Mix(0, 1, 0, 2, "--noise 0")},
                                 {"pureC.frc", Mix(0, 0, 1, 3, "--noise 0")}}));
    std::vector<std::string> args = {"--batch", "--quiet", "--smoothing", "3", "--jobs", "6", "--out", "out", "--pca",
                                     "--endmembers", "pureA,pureB,pureC", "--series", "name:mix([0-9]+)"};
    for (const auto& f : files) args.push_back(f.first);
    const RunResult r = RunTalvex(args, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Variance explained: PC1"), std::string::npos) << r.out;

    const auto explained = Table(ReadFile(dir + "/out/pureA_pca_explained.csv"));
    EXPECT_GT(explained.at("PC2")[2], 0.99) << "the first two components explain the set";
    const auto scores = Table(ReadFile(dir + "/out/pureA_pca_scores.csv"));
    EXPECT_EQ(scores.size(), files.size());
    EXPECT_EQ(scores.at("mix0.frc").size(), 3u);
    const auto props = Table(ReadFile(dir + "/out/pureA_pca_proportions.csv"));
    for (const auto& [name, w] : truth) {
        const std::vector<double>& got = props.at(name);
        ASSERT_EQ(got.size(), 5u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], w[k], 0.02) << name << " end-member " << k;
        EXPECT_NEAR(got[0] + got[1] + got[2], 1, 1e-9);
        EXPECT_LT(got[4], 0.1) << name << ": the mixture leaves little of the density";
    }
    // The end-member diagrams against the noise-free pure files, on the
    // nodes both have (the same lattice: one step, one window).
    const std::vector<std::string> args2 = {"--batch", "--quiet", "--smoothing", "3", "--out", "out", "pureA.frc", "pureB.frc", "pureC.frc"};
    ASSERT_EQ(RunTalvex(args2, clean).status, 0);
    const char* pure[] = {"pureA", "pureB", "pureC"};
    for (int k = 0; k < 3; ++k) {
        const auto em = Grid(ReadFile(dir + "/out/pureA_pca_em" + std::to_string(k + 1) + "_grid.csv"));
        const auto want = Grid(ReadFile(clean + "/out/" + pure[k] + "_grid.csv"));
        // The common grid runs from the window's corner, the files' grids half a step off it: compare each
        // end-member node with the mean of the file's nodes around it.
        std::map<std::pair<double, double>, double> around;
        for (const auto& [node, v] : em) {
            double sum = 0;
            int n = 0;
            for (const auto& [q, w] : want)
                if (std::fabs(q.first - node.first) < 20 && std::fabs(q.second - node.second) < 20) sum += w, ++n;
            if (n) around[node] = sum / n;
        }
        EXPECT_GT(Correlation(em, around), 0.98) << pure[k];
    }
    EXPECT_FALSE(ReadFile(dir + "/out/pureA_pca_scores.png").empty());
    EXPECT_FALSE(ReadFile(dir + "/out/pureA_pca_pc1_forc.png").empty());
    EXPECT_FALSE(ReadFile(dir + "/out/pureA_pca_em3_forc.png").empty());

    // The series of the mixtures by the number in their names: mix2 before
    // mix10, the pure files named and left out, the proportions beside the
    // summary's parameters.
    EXPECT_NE(r.out.find("Left out of the series: pureB.frc: its name does not match mix([0-9]+)"), std::string::npos) << r.out;
    const std::vector<std::string> rows = Lines(ReadFile(dir + "/out/pureA_series.csv"));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0], "file,mix,median_Hc (Oe),peak_Hb (Oe),integrated_density (emu),reversible_fraction,pureA,pureB,pureC");
    for (int k = 0; k < 20; ++k) {
        const std::vector<std::string> f = Fields(rows[k + 1]);
        ASSERT_EQ(f.size(), 9u) << rows[k + 1];
        const std::string name = "mix" + std::to_string(k) + ".frc";
        EXPECT_EQ(f[0], name);
        EXPECT_EQ(f[1], std::to_string(k));
        for (int e = 0; e < 3; ++e) EXPECT_NEAR(std::atof(f[6 + e].c_str()), truth[name][e], 0.02) << name;
        EXPECT_NEAR(std::atof(f[5].c_str()), 0.25, 0.1) << name << ": the reversible fraction";
    }
    EXPECT_FALSE(ReadFile(dir + "/out/pureA_series.png").empty());
}

// Four noisy repeats of one specimen stack to a map whose error against
// the noise-free map is about half a single repeat's.
TEST(BatchSets, StackHalvesTheNoise) {
    const std::string dir = MakeTempDir();
    const std::string base = "--points 3000 --nhyst 5000 --model-seed 3 --mix 0.3:0.08:1 --noise 5e-4 --field-jitter 0 --seed ";
    ASSERT_TRUE(Generate(dir, {{"r1.frc", base + "1"}, {"r2.frc", base + "2"}, {"r3.frc", base + "3"},
                               {"r4.frc", base + "4"}, {"clean.frc", base + "5 --noise 0"}}));
    const RunResult s = RunTalvex({"--batch", "--quiet", "--smoothing", "2", "--out", "s", "--stack", "r1.frc", "r2.frc",
                                   "r3.frc", "r4.frc"}, dir);
    ASSERT_EQ(s.status, 0) << s.out;
    EXPECT_NE(s.out.find("Stack of 4 files: MicroMag FORC (stack of 4 files, noise 2.00 times less)"), std::string::npos) << s.out;
    const RunResult one = RunTalvex({"--batch", "--quiet", "--smoothing", "2", "--out", "s", "r1.frc", "clean.frc"}, dir);
    ASSERT_EQ(one.status, 0) << one.out;
    const auto truth = Grid(ReadFile(dir + "/s/clean_grid.csv"));
    auto rms = [&](const std::string& file) {
        const auto g = Grid(ReadFile(dir + "/s/" + file));
        double ss = 0;
        int n = 0;
        for (const auto& [node, v] : g) {
            const auto it = truth.find(node);
            if (it == truth.end()) continue;
            ss += (v - it->second) * (v - it->second), ++n;
        }
        return n ? std::sqrt(ss / n) : NAN;
    };
    const double ratio = rms("r1_stack_grid.csv") / rms("r1_grid.csv");
    EXPECT_GT(ratio, 0.4);
    EXPECT_LT(ratio, 0.62);
    const auto repeats = Table(ReadFile(dir + "/s/r1_stack_repeats.csv"));
    EXPECT_EQ(repeats.size(), 6u);
    // Noise 5e-4 of the 2.5 memu scale, told from the residuals.
    EXPECT_NEAR(repeats.at("noise of one measurement")[1], 1.25e-6, 0.15e-6);
}

// Files of other field steps and windows share the finest step's grid over
// the common window; a file measured on a window apart is named and left out.
TEST(BatchSets, DifferentStepsAndWindowsShareOneGrid) {
    const std::string dir = MakeTempDir();
    const std::string m = "--points 3000 --nhyst 5000 --model-seed 3 --mix 0.3:0.08:0.5,0.2:0.03:0.5 --seed ";
    ASSERT_TRUE(Generate(dir, {{"a.frc", m + "1"}, {"b.frc", m + "2 --points 2000"}, {"c.frc", m + "3 --hmax 800"},
                               {"d.frc", m + "4 --points 4000"}, {"far.frc", m + "5 --hmax 150 --points 2000"}}));
    const RunResult r = RunTalvex({"--batch", "--quiet", "--smoothing", "2", "--out", "o", "--pca", "2", "--set-name",
                                   "steps", "a.frc", "b.frc", "c.frc", "d.frc", "far.frc"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Left out of the set: far.frc: its window (Hc 0 to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Set of 4 files on one grid: Hc 0 to "), std::string::npos) << r.out;
    const auto scores = Table(ReadFile(dir + "/o/steps_pca_scores.csv"));
    EXPECT_EQ(scores.size(), 4u);
    EXPECT_EQ(scores.count("far.frc"), 0u);
    // The grid's step and window are c's, the finest step and the smallest window.
    const auto mean = Grid(ReadFile(dir + "/o/steps_pca_mean_grid.csv"));
    ASSERT_FALSE(mean.empty());
    double hcMax = 0, hcStep = INFINITY, prev = NAN;
    for (const auto& [node, v] : mean) {
        (void)v;
        hcMax = std::max(hcMax, node.first);
        if (node.first != prev && std::isfinite(prev)) hcStep = std::min(hcStep, node.first - prev);
        prev = node.first;
    }
    EXPECT_LE(hcMax, 800.001);
    EXPECT_NEAR(hcStep, 21.1, 0.01);  // c: 77 FORCs from 800 Oe to about -800 Oe
}

// A heating series: the files ordered by the temperature in their headers
// (given out of order), the one without a temperature named with the
// reason; the table in the series' order and the figure's texts.
TEST(BatchSets, SeriesByHeaderTemperature) {
    const std::string dir = MakeTempDir();
    const double temperatures[] = {350, 250, -1, 400, 300};  // -1: "N/A"
    std::vector<std::string> args = {"--batch", "--quiet", "--smoothing", "2", "--format", "png,svg", "--out", "o",
                                     "--series", "temperature", "--set-name", "heating"};
    std::string cmd = "cd " + dir + " && (";
    for (int k = 0; k < 5; ++k)
        cmd += "python3 -B " + SourcePath("tools/forcgen.py") + " --kind vsmforc --points 2000 --seed " +
               std::to_string(k + 1) + " -o t" + std::to_string(k) + ".frc > /dev/null & ";
    ASSERT_EQ(std::system((cmd + "wait)").c_str()), 0);
    for (int k = 0; k < 5; ++k) {
        const std::string path = dir + "/t" + std::to_string(k) + ".frc";
        std::string text = ReadFile(path);
        const std::size_t at = text.find("\nTemperature = "), end = text.find('\n', at + 1);
        ASSERT_NE(at, std::string::npos);
        char value[40];
        std::snprintf(value, sizeof value, temperatures[k] < 0 ? "N/A" : "%+.6E", temperatures[k]);
        text.replace(at, end - at, "\nTemperature = " + std::string(value));
        WriteFile(path, text);
        args.push_back("t" + std::to_string(k) + ".frc");
    }
    const RunResult r = RunTalvex(args, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Left out of the series: t2.frc: its header's temperature is 'N/A', no number"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Series of 4 files by temperature (K) in o/heating_series.csv"), std::string::npos) << r.out;
    const std::vector<std::string> rows = Lines(ReadFile(dir + "/o/heating_series.csv"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], "file,temperature (K),median_Hc (Oe),peak_Hb (Oe),integrated_density (emu),reversible_fraction");
    const char* order[][2] = {{"t1.frc", "250"}, {"t4.frc", "300"}, {"t0.frc", "350"}, {"t3.frc", "400"}};
    // The summary's median Hc and integral of each file, by column name.
    const std::vector<std::string> summary = Lines(ReadFile(dir + "/o/summary.csv"));
    const std::vector<std::string> head = Fields(summary.at(0));
    auto column = [&](const std::string& name) { return std::find(head.begin(), head.end(), name) - head.begin(); };
    std::map<std::string, std::vector<std::string>> byFile;
    for (std::size_t k = 1; k < summary.size(); ++k) byFile[Fields(summary[k])[0]] = Fields(summary[k]);
    for (int k = 0; k < 4; ++k) {
        const std::vector<std::string> f = Fields(rows[k + 1]);
        ASSERT_EQ(f.size(), 6u);
        EXPECT_EQ(f[0], order[k][0]);
        EXPECT_EQ(f[1], order[k][1]);
        EXPECT_DOUBLE_EQ(std::atof(f[2].c_str()), std::atof(byFile.at(f[0]).at(column("median_Hc")).c_str()));
        EXPECT_DOUBLE_EQ(std::atof(f[4].c_str()), std::atof(byFile.at(f[0]).at(column("integrated_density")).c_str()));
    }
    const std::string svg = ReadFile(dir + "/o/heating_series.svg");
    for (const char* text : {">Series of 4 files by temperature (K)<", ">median Hc (Oe)<", ">peak Hb (Oe)<",
                             ">integrated density (emu)<", ">reversible fraction<", ">250<", ">400<"})
        EXPECT_NE(svg.find(text), std::string::npos) << text;
}
