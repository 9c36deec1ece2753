// MicroMag multiple-segment files, irregular and remanence FORCs, as
// tools/forcgen.py writes them: counts, calibration moments, the two series
// of a remanence file, the density of one hysteron, and the stops for a
// table that does not fit its readings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "datafiles/data_file.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

std::string Generate(const std::string& dir, const std::string& name, const std::string& options) {
    const std::string path = dir + "/" + name;
    const std::string cmd = "python3 -B '" + SourcePath("tools/forcgen.py") + "' " + options + " -o '" + path +
                            "' > '" + path + ".json'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

long JsonCount(const std::string& json, const std::string& key) {
    const std::size_t p = json.find("\"" + key + "\": ");
    return p == std::string::npos ? -1 : std::strtol(json.c_str() + p + key.size() + 4, nullptr, 10);
}

void ReadInto(const std::string& path, int remanence) {
    // The choice survives the fresh settings: it is set after them.
    FreshAGM();
    ResetScriptSettings();
    TheScript->Remanence = static_cast<int8_t>(remanence);
    Disp = nullptr;
    TheScript->AGMFileName = path;
    ReadDataFile(*TheAGM);
}

// The last moment of every FORC (all of them reach Hmax).
std::vector<float> LastMoments(const AGM& a) {
    std::vector<float> m;
    for (uint16_t f = 0; f < a.NForc; ++f)
        if (a.iStart[f + 1] > a.iStart[f]) m.push_back(a.MData[a.iStart[f + 1] - 1]);
    return m;
}

}  // namespace

TEST(ReadSegments, CountsAndCalibrationMoments) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    const std::vector<std::string> options = {
        "--kind irforc --points 2000 --noise 0 --drift 0.1",
        "--kind irforc --units hybrid --crlf --points 800 --noise 0 --drift 0.1",
        "--kind remforc --points 800 --noise 0 --drift 0.1",
        "--kind irforc --points 800 --layout variants",
    };
    for (std::size_t i = 0; i < options.size(); ++i) {
        SCOPED_TRACE(options[i]);
        const std::string path = Generate(dir, "s" + std::to_string(i), options[i] + " --seed 4");
        const std::string json = ReadFile(path + ".json");
        const long nforc = JsonCount(json, "nforc"), npoints = JsonCount(json, "npoints");
        const bool drift = options[i].find("--drift") != std::string::npos;
        EXPECT_EXIT(
            {
                PrepareDeathChild();
                ReadInto(path, -1);
                const AGM& a = *TheAGM;
                bool ok = a.AGMode == MultiSegmentFile && a.NForc == nforc && a.iPoint == npoints &&
                          a.HasCalibLine == 1 && a.HNcr > 0;
                // The drift grows linearly to 0.1 of 2.5 memu over the FORCs after the first.
                const double scale = a.UnitSystem == 1 ? 2.5e-6 : 2.5e-3;
                const double want = 0.1 * scale * (nforc - 1) / nforc;
                if (drift) ok = ok && std::fabs(a.DriftM[a.NForc - 1] - want) < 1e-3 * want && a.DriftM[0] == 0;
                std::cerr << "\nFORCS " << a.NForc << " points " << a.iPoint << " drift " << a.DriftM[a.NForc - 1]
                          << " wanted " << nforc << ", " << npoints << ", " << want << std::endl;
                std::_Exit(ok ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "FORCS");
    }
}

// The remanence FORCs are the zero-field moments, the in-field FORCs the
// moments at the step's field: at Hmax every FORC gives the saturation
// remanence in the one and the saturation moment in the other.
TEST(ReadSegments, RemanenceAndInFieldSeries) {
    if (!RequireTool("python3")) return;
    const std::string path = Generate(MakeTempDir(), "rem", "--kind remforc --points 600 --noise 0 --field-jitter 0 --seed 2");
    for (int choice : {-1, 1, 0}) {
        SCOPED_TRACE(choice);
        EXPECT_EXIT(
            {
                PrepareDeathChild();
                ReadInto(path, choice);
                const AGM& a = *TheAGM;
                const std::vector<float> last = LastMoments(a);
                bool same = !last.empty();
                for (float m : last) same = same && std::fabs(m - last[0]) <= 1e-6f * std::fabs(last[0]);
                const bool remanence = a.RemanenceForcs == 1;
                // Remanence below saturation: 2.5 memu less the reversible part.
                const bool level = remanence ? last[0] < 2.2e-3f && last[0] > 1.0e-3f : last[0] > 2.4e-3f;
                std::cerr << "\nLAST " << last[0] << " remanence " << remanence << std::endl;
                std::_Exit(same && level && remanence == (choice != 0) && a.RemanenceForcs == (choice ? 1 : 2) ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "LAST");
    }
}

// One hysteron: the exact density integrates to 2 ms wherever the steps put
// it; smoothed, its peak stands at its own Hc and Hb.
TEST(ReadSegments, OneHysteronOfAnIrregularFile) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    Generate(dir, "one.txt", "--kind irforc --points 5000 --hmax 1000 --step 20 --hysteron 100,300,1e-3");
    struct Case {
        const char* smoothing;
        double tolerance;  // of the integral, relative
    } cases[] = {{"0", 1e-6}, {"3", 0.2}, {"5", 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smoothing);
        const std::string out = std::string("out") + c.smoothing;
        const RunResult r = RunTalvex({"--batch", "--quiet", "--full-range", "--smoothing", c.smoothing, "--out", out,
                                       "one.txt"},
                                      dir);
        ASSERT_EQ(r.status, 0) << r.out;
        std::istringstream csv(ReadFile(dir + "/" + out + "/summary.csv"));
        std::string head, row;
        std::getline(csv, head);
        std::getline(csv, row);
        auto field = [&](const std::string& name) {
            std::istringstream h(head), v(row);
            std::string hn, vn;
            while (std::getline(h, hn, ',') && std::getline(v, vn, ','))
                if (hn == name) return std::atof(vn.c_str());
            ADD_FAILURE() << "no column " << name;
            return 0.0;
        };
        EXPECT_NEAR(field("integrated_density"), 2e-3, c.tolerance * 2e-3) << row;
        if (std::string(c.smoothing) != "0") {
            // The hysteron's cell: Hc from 90 to 110, Hb from 190 to 210 on the grid of 20 Oe.
            EXPECT_NEAR(field("peak_Hc"), 100, 10.5) << row;
            EXPECT_NEAR(field("peak_Hb"), 200, 10.5) << row;
        }
    }
}

// A table that does not fit the readings stops naming the segment and the line.
TEST(ReadSegments, ATableThatDoesNotFitItsReadingsStops) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    const std::string file = ReadFile(Generate(dir, "small", "--kind irforc --points 20 --noise 0 --seed 1"));
    // Line numbers of the fixture: its table rows and its readings.
    std::vector<std::string> lines;
    {
        std::istringstream in(file);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    auto lineOf = [&](const std::string& begins) {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(begins, 0) == 0) return static_cast<long>(i + 1);
        ADD_FAILURE() << "no line " << begins;
        return 0L;
    };
    const long row2 = lineOf("0000002,");
    // The first segment of two or more readings (a sweep), and its last reading.
    long sweepEnd = 0;
    for (std::size_t i = lineOf("    Field"); i + 1 < lines.size() && !sweepEnd; ++i)
        if (!lines[i].empty() && !lines[i + 1].empty() && lines[i][0] == '+' && lines[i + 1][0] == '+') {
            std::size_t j = i + 1;
            while (j < lines.size() && !lines[j].empty()) ++j;
            sweepEnd = static_cast<long>(j);  // 1-based number of its last reading
        }
    ASSERT_GT(sweepEnd, 0);
    auto replaced = [&](long n, const std::string& with) {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) out += (i + 1 == static_cast<std::size_t>(n) ? with : lines[i]) + "\n";
        return out;
    };
    const std::string row = lines[row2 - 1];
    struct Case {
        const char* what;
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a row out of order", replaced(row2, "0000003" + row.substr(7)),
         "Bad segment table line " + std::to_string(row2) + " of data.frc, segment 3 out of order, segment 2 expected: "},
        {"final indices falling", replaced(row2, row.substr(0, row.size() - 7) + "0000000"),
         "Bad segment table line " + std::to_string(row2) + " of data.frc, final index 0 below the 1 of the segment before"},
        {"fewer readings than the table gives", replaced(sweepEnd, ""),
         "Line " + std::to_string(sweepEnd) + " of data.frc ends segment "},
        {"a reading where the table gives none", replaced(sweepEnd + 1, lines[sweepEnd - 1]),
         "Bad data line " + std::to_string(sweepEnd + 1) + " of data.frc, a reading after the "},
        {"segments other than announced", Edit(file, "Number of segments  ", "Number of segments  1"),
         "The segment table of data.frc has "},
        {"readings other than announced", Edit(file, "Number of data      ", "Number of data      9"),
         "The segment table of data.frc counts "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = ReadDataFile(c.text);
        EXPECT_EQ(r.status, 1) << r.out;
        ExpectInOrder(r.out, {"!Error: " + c.message});
    }
}
