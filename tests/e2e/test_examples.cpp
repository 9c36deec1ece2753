// Every script in examples/ and every sample data file, run as the manual
// tells a user to run them, from a copy of the examples folder. Scripts that
// stay live until Escape get Escape pressed in their window.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "display/image.h"
#include "e2e/live_support.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Both parameterized suites below call this for each case, so the files a run writes land in that
// case's copy and not in the source tree. The recursive option brings subfolders along, and
// overwrite_existing replaces a file already in the target where fs::copy would otherwise throw.
std::string CopyOfExamples() {
    const std::string dir = MakeTempDir();
    fs::copy(SourcePath("examples"), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
}

// What every run must not print.
void ExpectCleanRun(const std::string& out) {
    // EXPECT rather than ASSERT, so one run reports all the bad markers it printed, each with the
    // full output.
    for (const char* bad : {"!Error:", "Diff too big", "Bailing out", "Wrong key"})
        EXPECT_EQ(out.find(bad), std::string::npos) << bad << "\n" << out;
}

struct ExampleCase {
    const char* script;             // in examples/
    // When false, the script has to reach its own Quit, because nobody presses a key for it.
    bool live;                      // holds a "LoopWhile Forever"; Escape ends it
    // Must not be null, since the test dereferences it. An empty string means there is nothing to
    // wait for, and Escape follows as soon as RunLive's drive step returns.
    const char* before;             // live: output to wait for before the first Escape
    int status;
    // Each fragment is searched for after the end of the one before, so the order matters and a
    // repeated fragment needs a second occurrence.
    std::vector<std::string> out;   // fragments of the output, in order
    std::vector<std::string> files; // files the run writes
    // Parts of written files, as the manual quotes them: file, text.
    std::vector<std::pair<std::string, std::string>> contents = {};
};

void PrintTo(const ExampleCase& c, std::ostream* os) { *os << c.script; }

// The instantiation and EveryScriptIsRun share this one table, so a script that counts as listed
// is also one that runs. The static is built on the first call, whichever of them makes it.
const std::vector<ExampleCase>& Examples() {
    // The numbers for hysterons.scrpt can be worked out by hand. At saturation its moments add up
    // to 2 + 1 + 0.5 + 0.5 = 4, the M in "1000 1000 4". The hysteron of moment 1 at HR=-300, H=200
    // fills a cell of 50 x 50, so its density is 2 / 2500 = 8e-04. That cell is centred on H =
    // 225, HR = -325, which gives Hc = (225 + 325) / 2 = 275 and Hb = (225 - 325) / 2 = -50.
    static const std::vector<ExampleCase> cases = {
        {"demo.scrpt", true, "", 1, {"Read 77 FORCs, ", "CalcRev got M Ranges:", "Q;"}, {}},
        {"demo_headless.scrpt", false, "", 1, {"Read 77 FORCs, ", "Wrote image demo_window1.png\n", "Q;"},
         {"demo_window1.png"}},
        // The whole sweep runs before Escape: 17 passes, Hb0 from -400 to 400.
        {"sweep_hysteron.scrpt", true, "Exiting DoLoop", 1,
         {"LSet Hb0=-400", "Incremented Hb0 to 400\n", "Exiting DoLoop\n", "Q;"}, {}},
        {"string_model.scrpt", true, "", 1, {"Read Ms=1, nElt=40\n", "Starting CalcPlaquettes", "Q;"}, {}},
        {"string_model_bounded.scrpt", false, "", 1,
         {"Read Ms=1, nElt=40\n", "Wrote image string_model_bounded1.png\n",
          "plaquettes to string_model_bounded_dens.csv\n", "Q;"},
         {"string_model_bounded1.png", "string_model_bounded_dens.csv"}},
        {"hysterons.scrpt", false, "", 1,
         {"HardSW: fields HR=-600, H=600, ms=2\n", "Hysteron: fields HR=-300, H=200, ms=1\n",
          "Hysteron: fields HR=-500, H=300, ms=0.5\n", "Hysteron: fields HR=100, H=400, ms=0.5\n",
          "Opened output  AGM file\n", "Opened output file hysterons.Long\n", "plaquettes to hysterons_dens.csv\n",
          "Wrote image hysterons1.png\n", "Q;"},
         {"hysterons_syn.agm", "hysterons.Long", "hysterons_dens.csv", "hysterons1.png"},
         {{"hysterons_dens.csv",
           "H1 (Oe),H2 (Oe),HRf (Oe),HRg (Oe),Hc (Oe),Hb (Oe),Dens (emu/Oe^2)\n"
           "950,1000,950,900,25,950,0\n900,950,900,850,25,900,0\n"},
          {"hysterons_dens.csv", "\n200,250,-300,-350,275,-50,8e-04\n"},
          {"hysterons.Long",
           "Following lines are HR, H, and M of FORC measurements\nH is in Oe, M is in emu\n41=NForc\n"
           "825=NData\n1000 1000 4\n950 950 4\n"}}},
        {"headless.scrpt", false, "", 0,
         {"Read 77 FORCs, ", "Opened output file sample_vsm.frc.Long\n", "plaquettes to headless_dens.csv\n",
          "Q;!;\n"},
         {"sample_vsm.frc.Long", "headless_dens.csv"}},
    };
    return cases;
}

class ExampleScripts : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleScripts, RunAsTheManualSays) {
    const ExampleCase& c = GetParam();
    const std::string dir = CopyOfExamples();
    // RunLive looks for a window title ending in exactly this id, so demo.scrpt is found as "demo"
    // and a window titled for demo_headless does not match.
    const std::string runID = fs::path(c.script).stem().string();
    RunResult r;
    if (c.live) {
        // The callback presses nothing itself, as RunLive sends the Escapes once it returns. It
        // polls the .stdout file in the run's directory because lr.run is filled only when the run
        // is over. If the text has not come after 60 seconds the wait just ends, and the checks on
        // the output below decide the result.
        const live::LiveResult lr = live::RunLive({c.script}, dir, runID, [&](const std::string&) {
            if (*c.before)
                live::WaitFor([&] { return ReadFile(dir + "/.stdout").find(c.before) != std::string::npos; }, 60);
        });
        ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
        r = lr.run;
    } else {
        r = RunTalvex({c.script}, dir, "", 90);
    }
    EXPECT_EQ(r.status, c.status) << r.out;
    ExpectCleanRun(r.out);
    std::size_t at = 0;
    for (const std::string& e : c.out) {
        // This has to be an ASSERT: going on with npos would wrap the next start position around
        // to near the beginning of the output.
        const std::size_t found = r.out.find(e, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << e << "\n--- output:\n" << r.out;
        at = found + e.size();
    }
    // Unlike the output fragments, these may stand anywhere in the file. A leading newline in the
    // text ties it to the start of a line, so "\n200,250," cannot match inside "1200,250,".
    for (const auto& [file, text] : c.contents)
        EXPECT_NE(ReadFile(dir + "/" + file).find(text), std::string::npos) << file << " lacks:\n" << text;
    for (const std::string& f : c.files) {
        EXPECT_TRUE(fs::exists(dir + "/" + f)) << f;
        // A picture must also decode and be more than 100 pixels wide; for other files it is
        // enough that they exist.
        if (fs::path(f).extension() == ".png") {
            Image img;
            EXPECT_TRUE(ReadPNG(dir + "/" + f, img)) << f;
            EXPECT_GT(img.Width, 100) << f;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleScripts, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<ExampleCase>& i) {
                             // The stem is enough for a unique test name here because all the
                             // cases share one extension. The cast matters because isalnum is
                             // undefined for negative char values.
                             std::string n = fs::path(i.param.script).stem().string();
                             for (char& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

// A new script in examples/ must come with a case above.
TEST(ExampleScripts, EveryScriptIsRun) {
    std::set<std::string> listed;
    for (const ExampleCase& c : Examples()) listed.insert(c.script);
    // The iterator does not descend into subfolders, so only scripts directly in examples/ need a
    // case. The opposite mistake, a case whose script is gone, shows up when that case runs.
    for (const auto& e : fs::directory_iterator(SourcePath("examples"))) {
        if (e.path().extension() == ".scrpt") {
            EXPECT_TRUE(listed.count(e.path().filename().string())) << e.path().filename() << " is not run";
        }
    }
}

// The manual quotes the examples and sample files: each block marked
// "<!-- from <file> -->" must stand in that file. A line "..." leaves lines
// out, a line ending in "..." is cut; other lines follow one another in the
// file as in the manual.
std::vector<std::string> Lines(const std::string& text) {
    // Trailing blanks and carriage returns are dropped so that they cannot cause a mismatch, and a
    // line of spaces alone becomes empty. Leading spaces stay, because the manual's blocks are
    // recognised by their indent.
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string l; std::getline(is, l);) {
        while (!l.empty() && (l.back() == ' ' || l.back() == '\r')) l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

// A cut line is a prefix test: "NForc ..." matches a line that begins with "NForc " including the
// space. A line that is only "..." is not longer than the mark and would be compared literally,
// but the caller splits on those before they get here.
bool LineMatches(const std::string& quoted, const std::string& line) {
    const std::string cut = "...";
    if (quoted.size() > cut.size() && quoted.compare(quoted.size() - cut.size(), cut.size(), cut) == 0)
        return line.rfind(quoted.substr(0, quoted.size() - cut.size()), 0) == 0;
    return quoted == line;
}

// Where the run of quoted lines stands contiguously in the file, from line `from` on.
std::size_t FindRun(const std::vector<std::string>& file, const std::vector<std::string>& run, std::size_t from) {
    // The bound is written as a sum because file.size() - run.size() would wrap around when the
    // run is longer than the file. The first match wins, and npos means there is none.
    for (std::size_t i = from; i + run.size() <= file.size(); ++i) {
        std::size_t k = 0;
        while (k < run.size() && LineMatches(run[k], file[i + k])) ++k;
        if (k == run.size()) return i;
    }
    return std::string::npos;
}

TEST(Manual, QuotedBlocksStandInTheirFiles) {
    const std::vector<std::string> manual = Lines(ReadFile(SourcePath("docs/manual.md")));
    const std::regex mark(R"(<!-- from (\S+) -->)");
    int blocks = 0;
    for (std::size_t i = 0; i < manual.size(); ++i) {
        std::smatch m;
        // The mark must be the whole line, so a mention of it within a sentence does not start a
        // block.
        if (!std::regex_match(manual[i], m, mark)) continue;
        ++blocks;
        const std::string source = m[1];
        const std::vector<std::string> file = Lines(ReadFile(SourcePath(source)));
        ASSERT_FALSE(file.empty()) << source;
        // The indented block after the mark, blank lines inside it included.
        std::size_t j = i + 1;
        while (j < manual.size() && manual[j].empty()) ++j;
        // Starts with one empty run so that runs.back() is valid before the first quoted line.
        std::vector<std::vector<std::string>> runs(1);
        for (; j < manual.size(); ++j) {
            if (manual[j].empty()) {
                std::size_t next = j;
                while (next < manual.size() && manual[next].empty()) ++next;
                // A blank line belongs to the block only if the next line with text is indented
                // too. Otherwise it is the gap before ordinary text, and the block ends.
                if (next == manual.size() || manual[next].rfind("    ", 0) != 0) break;
                runs.back().push_back("");
                continue;
            }
            if (manual[j].rfind("    ", 0) != 0) break;
            const std::string line = manual[j].substr(4);
            // A "..." at the start or end of a block, or two in a row, leaves an empty run, which
            // the search below skips.
            if (line == "...") runs.emplace_back();
            else runs.back().push_back(line);
        }
        std::size_t at = 0;
        for (const std::vector<std::string>& run : runs) {
            if (run.empty()) continue;
            const std::size_t found = FindRun(file, run, at);
            ASSERT_NE(found, std::string::npos) << "the manual's block from " << source << " (line " << i + 1
                                                << ") quotes lines not in the file, from:\n" << run.front();
            // The next run is searched for after this one, so the parts of a block must keep the
            // file's order and cannot overlap.
            at = found + run.size();
        }
    }
    // Without this the test would pass with nothing compared if the marks were lost or reworded.
    EXPECT_GT(blocks, 0) << "no quoted block found: the marks are gone";
}

// A sample data file named on the command line (or opened from a file
// manager, or dropped on the program) runs the default script, which finds
// the file's kind, reads it and shows it live until Escape.
struct DataCase {
    const char* file;
    std::vector<std::string> out;
};

void PrintTo(const DataCase& c, std::ostream* os) { *os << c.file; }

class SampleFiles : public ::testing::TestWithParam<DataCase> {};

TEST_P(SampleFiles, OpenWithTheDefaultScript) {
    const DataCase& c = GetParam();
    const std::string dir = CopyOfExamples();
    const std::string runID = fs::path(c.file).stem().string();
    // The callback is empty, so the first Escape comes about a second and a half after the window
    // is found. The expected output has to be printed even when the live display is ended that
    // early.
    const live::LiveResult lr = live::RunLive({c.file}, dir, runID, [](const std::string&) {});
    ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
    EXPECT_EQ(lr.run.status, 1) << lr.run.out;
    ExpectCleanRun(lr.run.out);
    EXPECT_NE(lr.run.out.find("Opened default.scrpt in directory "), std::string::npos) << lr.run.out;
    std::size_t at = 0;
    for (const std::string& e : c.out) {
        const std::size_t found = lr.run.out.find(e, at);
        ASSERT_NE(found, std::string::npos) << "missing: " << e << "\n--- output:\n" << lr.run.out;
        at = found + e.size();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleFiles,
    ::testing::Values(DataCase{"sample_micromag.agm", {"Units:cgs", "Read 77 FORCs, ", "Smoothing factor chosen: "}},
                      DataCase{"sample_vsm.frc", {"Read NForc=77", "Read 77 FORCs, "}},
                      DataCase{"sample_vsm.dat", {"Read NForcF=77", "Read 77 FORCs, "}},
                      DataCase{"sample_hyst.agm", {"Read 2 FORCs, ", "Smoothing factor chosen: 0, the exact density. "
                                                                    "Smoothing: a hysteresis loop has no FORC "
                                                                    "density to smooth\n",
                                                   "Will not display Thing Density in hysteresis mode"}},
                      DataCase{"sample_series15.agm", {"Reading MicroMag Series 0015 FORC file", "Read 77 FORCs, "}},
                      DataCase{"sample_si.agm", {"Units:Hybrid SI", "Read 34 FORCs, "}},
                      DataCase{"single_hysteron.agm", {"Read 63 FORCs, "}},
                      DataCase{"sample_lakeshore.txt", {"Reading Lake Shore VSM FORC file", "Units:SI",
                                                        "Read 24 FORCs, ", "Left out 4 flagged readings"}},
                      DataCase{"sample_irforc.frc", {"Units:Hybrid SI", "irregular FORCs", "Read 76 FORCs, "}},
                      DataCase{"sample_remforc.frc",
                               {"Units:Hybrid SI", "using the remanence FORCs", "Read 36 FORCs, "}}),
    [](const ::testing::TestParamInfo<DataCase>& i) {
        // The whole file name is used, not the stem: sample_vsm.frc and sample_vsm.dat share a
        // stem, and test names within a suite must be unique. They become sample_vsm_frc and
        // sample_vsm_dat.
        std::string n = i.param.file;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

}  // namespace
