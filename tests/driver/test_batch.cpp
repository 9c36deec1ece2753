// Batch runs: the options, the output names, and whole runs over the bundled
// samples without an X server (this folder's tests run with none).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/script.h"
#include "core/write_failures.h"
#include "datafiles/data_file.h"
#include "driver/batch.h"
#include "driver/batch_options.h"
#include "engine/agm.h"
#include "support/test_support.h"

// Checks batch runs at three levels: the option parser, job naming and result coding called
// directly; RunBatch with small analysis functions from this file; and the real program started in
// a temporary folder, whose exit status, console text, logs and output files are read back.
// Summary rows are turned into maps by header name, so a check on a field does not depend on the
// column's place. The key X test is the one that works in this process on the global model and
// script settings, through the writer declared here, and it has to put the current folder and the
// failure count back.
void WriteFilesKey();  // key X (driver/keys_files.cpp)

namespace {

// Any failure of stat counts as absent, and a folder counts as present just as a file does.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Keeps empty parts: "a,,b" gives three, a separator at the end adds an empty last one, and an
// empty string gives one empty part. Columns of the summary stay aligned through this when a field
// is empty.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::size_t at = 0;
    for (;;) {
        const std::size_t e = s.find(sep, at);
        out.push_back(s.substr(at, e == std::string::npos ? std::string::npos : e - at));
        if (e == std::string::npos) return out;
        at = e + 1;
    }
}

// The rows of summary.csv as columns by header name (no field here is quoted).
std::vector<std::map<std::string, std::string>> SummaryRows(const std::string& text) {
    std::vector<std::string> lines = Split(text, '\n');
    std::vector<std::map<std::string, std::string>> rows;
    if (lines.empty()) return rows;
    const std::vector<std::string> head = Split(lines[0], ',');
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // The newline that ends the last row makes Split return an empty line after it, which is
        // no row.
        if (lines[i].empty()) continue;
        const std::vector<std::string> f = Split(lines[i], ',');
        std::map<std::string, std::string> row;
        // A row shorter than the header simply lacks its last columns; asking the map for one of
        // them with [] then gives "", the same as an empty field.
        for (std::size_t k = 0; k < head.size() && k < f.size(); ++k) row[head[k]] = f[k];
        rows.push_back(row);
    }
    return rows;
}

std::string Sample(const std::string& name) { return SourcePath("examples/" + name); }

// --------------------------------------------------------------- options

struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string error;  // "" = accepted
};
// GoogleTest finds this overload through the argument's type and prints the case name in a failure
// message instead of the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

class BatchOptionTest : public ::testing::TestWithParam<OptionCase> {};

// The whole message is compared, so a change of wording in the parser has to be made in the table
// too. For accepted cases only the empty error is checked, not the values stored in o.
TEST_P(BatchOptionTest, AcceptsOrNamesTheBadValue) {
    BatchOptions o;
    EXPECT_EQ(ParseBatchOptions(GetParam().args, o), GetParam().error);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits. WidthAtDpiTooWide follows from millimetres: 2000 / 25.4 * 2400 = 188976 pixels, with a
// height of three quarters of that, 141732. The megapixel limit is inclusive: 10000 x 10000 is
// exactly 100 and passes, while 20000 x 20000 keeps each side in range but makes 400.
INSTANTIATE_TEST_SUITE_P(
    Batch, BatchOptionTest,
    ::testing::Values(
        OptionCase{"FilesOnly", {"a.frc", "b.agm"}, ""},
        OptionCase{"EveryOption", {"--out", "d", "--smoothing", "5", "--keep-first", "--drop-right", "2", "--drift",
                                   "1.5", "--slope", "-1e-7", "--interaction", "0.1", "--format", "png,pdf,svg",
                                   "--size", "800x600", "--jobs", "3", "--quiet", "--contours", "a.frc"},
                   ""},
        OptionCase{"ValueAfterEquals", {"--out=d", "--format=svg", "a.frc"}, ""},
        OptionCase{"NoFile", {"--out", "d"}, "no measurement file given"},
        OptionCase{"MissingValue", {"a.frc", "--out"}, "--out: a value must follow"},
        OptionCase{"UnknownOption", {"--colour", "a.frc"}, "unknown batch option '--colour' (talvex --help lists them)"},
        OptionCase{"DriftAboveTwo", {"--drift", "2.5", "a.frc"}, "--drift: give a weight from 0 (off) to 2, not '2.5'"},
        OptionCase{"DriftNotANumber", {"--drift", "nan", "a.frc"}, "--drift: give a weight from 0 (off) to 2, not 'nan'"},
        OptionCase{"BadFormat", {"--format", "png,jpg", "a.frc"}, "--format: unknown figure format 'jpg' (png, pdf, svg)"},
        OptionCase{"BadSize", {"--size", "800", "a.frc"}, "--size: give WIDTHxHEIGHT in pixels, each 100 to 20000, not '800'"},
        OptionCase{"SlopeTooSteep", {"--slope", "3e38", "a.frc"}, "--slope: give a number from -1e6 to 1e6, not '3e38'"},
        OptionCase{"NoJobs", {"--jobs", "0", "a.frc"}, "--jobs: give 1 to 1024 processes, not '0'"},
        // Sizes each in its range that cannot make a figure together.
        OptionCase{"WidthAtDpiTooWide", {"--width", "2000", "--dpi", "2400", "a.frc"}, 
                   "--width 2000 with --dpi 2400: Figure size 188976 x 141732 pixels is outside 16 .. 20000"},
        OptionCase{"SizeTooSmallForLabels", {"--size", "100x100", "a.frc"}, 
                   "--size 100x100: no room for the plot beside its labels"},
        OptionCase{"WidthTooSmallForLabels", {"--width", "10", "a.frc"}, 
                   "--width 10 with --dpi 300: no room for the plot beside its labels"},
        OptionCase{"SizeOverMegapixels", {"--size", "20000x20000", "a.frc"}, 
                   "--size 20000x20000: Figure size 20000 x 20000 pixels is more than 100 megapixels"},
        OptionCase{"LargestSizeInMegapixels", {"--size", "10000x10000", "a.frc"}, ""},
        OptionCase{"DashDashEndsOptions", {"--", "--odd-name.frc"}, ""}),
    [](const ::testing::TestParamInfo<OptionCase>& i) { return std::string(i.param.name); });

TEST(BatchOptions, DefaultsAreTheDocumentedOnes) {
    BatchOptions o;
    // A file has to be given, as the parser refuses a run without one; whatever else o holds is
    // then the default.
    ASSERT_EQ(ParseBatchOptions({"a.frc"}, o), "");
    EXPECT_EQ(o.OutDir, ".");
    EXPECT_TRUE(o.DropFirst);  // the first point of a real FORC is an artefact
    EXPECT_TRUE(o.Png);
    EXPECT_FALSE(o.Pdf || o.Svg);
    EXPECT_GE(o.Jobs, 1);
    EXPECT_EQ(o.Smoothing, "auto");  // smoothed maps; --smoothing 0 gives the exact density
}

// --------------------------------------------------------------- names

TEST(BatchJobs, NoOutputOfOneInputCanOverwriteAnothers) {
    // ids[i] is the ID expected for files[i], in the order given. Equal stems are told apart by
    // the extension first and by a number if that is not enough. The last case collides only once
    // the newline has become "_", so it gets the number and no extension.
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> ids;
    } cases[] = {
        {{"d/run7.frc", "d/run8.agm"}, {"run7", "run8"}},
        {{"a.frc", "b/a.agm"}, {"a.frc", "a.agm"}},         // same stem: both keep their extension
        {{"x/a.frc", "y/a.frc"}, {"a.frc", "a.frc-2"}},     // same name in two folders
        {{"noext", "d/.hidden"}, {"noext", ".hidden"}},
        {{"d/two\nlines.frc", "d/tab\tand\x7f.agm"}, {"two_lines", "tab_and_"}},  // no control character in a name
        {{"a\nb.frc", "a_b.frc"}, {"a_b", "a_b-2"}},
    };
    for (const Case& c : cases) {
        const std::vector<BatchJob> jobs = BatchJobs(c.files);
        ASSERT_EQ(jobs.size(), c.ids.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) EXPECT_EQ(jobs[i].ID, c.ids[i]) << c.files[i];
    }
}

// Takes one failed result through EncodeResult, DecodeResult and SummaryCsv, with a comma in the
// file name and quotes in the error, the characters that could break a field apart.
TEST(BatchResults, GoThroughThePipeAndIntoTheSummary) {
    BatchResult r;
    r.File = "d/a, b.frc";  // a comma: the summary quotes the field
    r.Kind = "MicroMag FORC";
    r.UnitSystem = "cgs";
    r.NForc = 77;
    r.Points = 3003;
    // As a float this is about 276.149994; the summary has to show the short 276.15 and not the
    // digits of the widened value.
    r.PeakHc = 276.15f;
    r.HavePeak = true;
    r.Ok = false;
    r.Error = "Couldn't write a_grid.csv: \"No space left on device\"";
    BatchResult back;
    ASSERT_TRUE(DecodeResult(EncodeResult(r), back));
    EXPECT_EQ(back.File, r.File);
    EXPECT_EQ(back.NForc, 77);
    EXPECT_FLOAT_EQ(static_cast<float>(back.PeakHc), 276.15f);
    EXPECT_EQ(back.Error, r.Error);
    const std::string csv = SummaryCsv({back});
    EXPECT_NE(csv.find("\"d/a, b.frc\",MicroMag FORC,cgs,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",276.15,"), std::string::npos) << csv;
    // Inside a quoted field each quote is doubled, so the row ends in three: two for the quote
    // that closes the message and one that closes the field.
    EXPECT_NE(csv.find(",failed,\"Couldn't write a_grid.csv: \"\"No space left on device\"\"\""), std::string::npos)
        << csv;
    // Text that is no full record is refused with false, so a result cut off on its way is not
    // taken for a good one.
    EXPECT_FALSE(DecodeResult("cut short", back));
}

TEST(BatchResults, SummaryIsValidUtf8) {
    // Some literals are written in two pieces because a hex escape takes in every hex digit that
    // follows: "\xbc0" would be read as one escape, whereas "\xbc" "0H" keeps the zero as text.
    struct Case {
        std::string text, shown;
    } cases[] = {
        {"Bad value 'caf\xe9' at line 3", "Bad value 'caf?' at line 3"},   // Latin-1
        {"\xce\xbc" "0H \xe2\x88\x92 \xf0\x9f\x99\x82", "\xce\xbc" "0H \xe2\x88\x92 \xf0\x9f\x99\x82"},  // UTF-8 kept
        {"cut \xe2\x88", "cut ??"},                                          // a sequence cut short
        {"\xc0\xaf over", "?? over"},                                        // overlong '/'
        {"\xed\xa0\x80 surrogate", "??? surrogate"},
        {"\xf4\x90\x80\x80 past U+10FFFF", "???? past U+10FFFF"},
        {"\x80\xbf lone", "?? lone"},
    };
    for (const Case& c : cases) {
        // The same text goes into the file name and the error, so the first and the last column
        // are both checked; the newline in the second search shows that the error ends the row.
        BatchResult r;
        r.File = "d/" + c.text + ".frc";
        r.Error = c.text;
        const std::string csv = SummaryCsv({r});
        EXPECT_NE(csv.find("d/" + c.shown + ".frc,"), std::string::npos) << csv;
        EXPECT_NE(csv.find(",failed," + c.shown + "\n"), std::string::npos) << csv;
    }
}

// A fatal stop inside a file's process: its reason reaches the summary and
// the console line through the result pipe, not from the file's log, which
// here holds nothing (the process's console is shut before the stop).
BatchResult StopsSilently(const BatchOptions&, const BatchJob& job) {
    std::cout.setstate(std::ios::badbit);
    // Control does not come back from here, so there is no BatchResult to return; the caller has
    // to make one from the reason it is sent.
    FatalStop("Bad SubMode in file " + job.File + " at line 2");
}
// The counterpart to StopsSilently: an analysis that returns normally must give "ok" and an empty
// error under the very same options.
BatchResult Finishes(const BatchOptions&, const BatchJob& job) {
    BatchResult r;
    r.File = job.File;
    r.Ok = true;
    return r;
}

// Both rounds use one folder and one input. A single row after the second round shows that the
// summary was replaced and not added to.
TEST(BatchResults, AFatalStopReachesTheErrorColumnThroughThePipe) {
    const std::string dir = MakeTempDir();
    for (BatchFileFn analyse : {StopsSilently, Finishes}) {
        BatchOptions o;
        o.OutDir = dir;
        o.Files = {"x/stopped.frc"};
        o.Jobs = 1;
        o.Quiet = true;
        // GoogleTest captures at the level of the file descriptor, so output of child processes is
        // caught along with that of this one.
        testing::internal::CaptureStdout();
        const int status = RunBatch(o, analyse, {});
        const std::string console = testing::internal::GetCapturedStdout();
        auto rows = SummaryRows(ReadFile(dir + "/summary.csv"));
        ASSERT_EQ(rows.size(), 1u);
        if (analyse == Finishes) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(rows[0]["status"], "ok");
            EXPECT_EQ(rows[0]["error"], "");
            continue;
        }
        EXPECT_EQ(status, 1);
        EXPECT_EQ(rows[0]["status"], "failed");
        EXPECT_EQ(rows[0]["error"], "Bad SubMode in file x/stopped.frc at line 2");
        // Quiet is set, yet the line of a failed file must still appear on the console.
        EXPECT_NE(console.find(", failed: Bad SubMode in file x/stopped.frc at line 2\n"), std::string::npos)
            << console;
        // The log must lack the stop message; otherwise the reason in the summary could have been
        // taken from there, and the pipe would not have been tested.
        EXPECT_EQ(ReadFile(dir + "/stopped.log").find("!Error"), std::string::npos);
    }
}

// --------------------------------------------------------------- whole runs

struct SampleRow {
    const char* file;
    // Stem of the output files. The two sample_vsm inputs differ only in their extension, so their
    // IDs keep it, while the other samples go without.
    const char* id;
    const char* kind;
    const char* units;
    // Counts stay text because they are compared with the fields of the summary as written,
    // without any parsing.
    const char* forcs;
    const char* points;
};

TEST(BatchRun, EverySampleKindWithoutAnXServer) {
    // With a display set, the runs below could succeed through an X server and would no longer
    // prove that batch mode works without one.
    ASSERT_EQ(std::getenv("DISPLAY"), nullptr) << "this folder's tests run without an X server";
    const SampleRow samples[] = {
        {"sample_micromag.agm", "sample_micromag", "MicroMag FORC", "cgs", "77", "3003"},
        {"sample_series15.agm", "sample_series15", "MicroMag FORC", "cgs", "77", "3003"},
        {"sample_si.agm", "sample_si", "MicroMag FORC", "SI", "34", "595"},
        {"sample_vsm.frc", "sample_vsm.frc", "VSM FORC", "cgs", "77", "3003"},
        {"sample_vsm.dat", "sample_vsm.dat", "VSM comma-separated", "cgs", "77", "3003"},
        {"single_hysteron.agm", "single_hysteron", "MicroMag FORC", "cgs", "63", "2016"},
        {"sample_hyst.agm", "sample_hyst", "MicroMag hysteresis loop", "cgs", "2", "2000"},
        {"sample_lakeshore.txt", "sample_lakeshore", "Lake Shore VSM FORC", "SI", "24", "296"},
    };
    const std::string dir = MakeTempDir();
    // Four processes may finish in any order, but the rows are matched to samples[i] by index
    // below, so the summary has to keep the order of the command line.
    std::vector<std::string> args = {"--batch", "--out", dir + "/out", "--format", "png,svg", "--jobs", "4"};
    for (const SampleRow& s : samples) args.push_back(Sample(s.file));
    const RunResult r = RunTalvex(args, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("8 of 8 files done, summary in " + dir + "/out/summary.csv"), std::string::npos) << r.out;
    auto rows = SummaryRows(ReadFile(dir + "/out/summary.csv"));
    ASSERT_EQ(rows.size(), 8u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const SampleRow& s = samples[i];
        SCOPED_TRACE(s.file);
        auto row = rows[i];
        EXPECT_EQ(row["file"], Sample(s.file));
        EXPECT_EQ(row["kind"], s.kind);
        EXPECT_EQ(row["unit_system"], s.units);
        EXPECT_EQ(row["forcs"], s.forcs);
        EXPECT_EQ(row["points"], s.points);
        EXPECT_EQ(row["status"], "ok");
        const std::string stem = dir + "/out/" + s.id;
        EXPECT_TRUE(Exists(stem + ".log"));
        EXPECT_TRUE(Exists(stem + "_curves.png"));
        EXPECT_TRUE(Exists(stem + "_curves.svg"));
        // A hysteresis loop gives curves but no map. Comparing Exists with forc checks both sides:
        // the map files must be there for FORC data and must be missing for the loop.
        const bool forc = std::string(s.kind) != "MicroMag hysteresis loop";
        for (const char* out : {"_grid.csv", "_profiles.csv", "_forc.png", "_forc.svg"})
            EXPECT_EQ(Exists(stem + out), forc) << out;
        EXPECT_FALSE(Exists(stem + "_dens.csv"));  // only with --cells
        // Only the presence of the values is checked for all FORC samples; numbers are compared
        // just for the single hysteron below.
        if (forc) {
            EXPECT_FALSE(row["peak_Hc"].empty());
            EXPECT_FALSE(row["integrated_density"].empty());
        }
    }
    // One hysteron of moment ms integrates to 2 ms, at its own coercivity and bias.
    EXPECT_EQ(rows[5]["peak_Hc"], "105");
    // rows[5] is single_hysteron.agm by its place in samples, so a sample added before it shifts
    // this index. The 0.002 expected below belongs to a moment ms of 0.001.
    EXPECT_EQ(rows[5]["peak_Hb"], "200");
    EXPECT_NEAR(std::atof(rows[5]["integrated_density"].c_str()), 0.002, 1e-6);
    // The figures are labelled in the file's units, as text in the SVG.
    for (const char* stem : {"sample_si", "sample_lakeshore"}) {
        SCOPED_TRACE(stem);
        const std::string si = ReadFile(dir + "/out/" + stem + "_forc.svg");
        // In the figures the SI axes are Bc and Bu in mT, whereas the grid table of the same
        // sample, checked further down, has Hc and Hb in T.
        EXPECT_NE(si.find(">Bc (mT)</text>"), std::string::npos);
        EXPECT_NE(si.find(">Bu (mT)</text>"), std::string::npos);
    }
    const std::string cgs = ReadFile(dir + "/out/sample_micromag_forc.svg");
    EXPECT_NE(cgs.find(">Hc (Oe)</text>"), std::string::npos);
    EXPECT_NE(cgs.find(">400</text>"), std::string::npos);  // a tic number
    // C2 B2 is the superscript two in UTF-8, which the SVG holds as plain text.
    EXPECT_NE(cgs.find("(emu/Oe\xC2\xB2)</text>"), std::string::npos);  // the colour bar's unit
    EXPECT_NE(cgs.find(">sample_micromag</text>"), std::string::npos);  // the title
}

TEST(BatchRun, ABrokenFileFailsAloneAndLeavesNoResultOfItsOwn) {
    const std::string dir = MakeTempDir();
    // The first line is enough for the file to be taken as MicroMag data; the unknown word
    // "Sideways" in the second is what stops the analysis, with the "Bad SubMode" error looked for
    // below.
    WriteFile(dir + "/broken.frc", "MicroMag 2900/3900 Data File (Series 0016)\nDirect moment vs. field; Sideways\n");
    const RunResult r = RunTalvex(
        {"--batch", "--quiet", "--cells", "--out", "out", "broken.frc", Sample("single_hysteron.agm")}, dir);
    // One failed file makes the status of the whole run 1, although the other file was finished.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("broken.frc: "), std::string::npos) << r.out;  // failed files are named even when quiet
    EXPECT_NE(r.out.find("1 of 2 files done"), std::string::npos) << r.out;
    auto rows = SummaryRows(ReadFile(dir + "/out/summary.csv"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["status"], "failed");
    EXPECT_NE(rows[0]["error"].find("Bad SubMode in file"), std::string::npos) << rows[0]["error"];
    EXPECT_EQ(rows[1]["status"], "ok");
    // The good file must have every output that the broken one must lack, so the absence cannot
    // come from a wrong name or an option that writes nothing.
    for (const char* out : {"_dens.csv", "_grid.csv", "_profiles.csv", "_forc.png", "_curves.png"}) {
        EXPECT_FALSE(Exists(dir + "/out/broken" + out)) << out;
        EXPECT_TRUE(Exists(dir + "/out/single_hysteron" + out)) << out;
    }
    EXPECT_TRUE(Exists(dir + "/out/broken.log"));  // what the analysis said before it stopped
}

// Under a file-size limit the large outputs cannot be written: the file
// fails, the earlier good files stay byte for byte, no temporary is left.
TEST(BatchRun, WritesThatFailKeepThePreviousFiles) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/single_hysteron_dens.csv", "previous density\n");
    WriteFile(dir + "/single_hysteron_grid.csv", "previous grid\n");
    // The limit is set inside the shell that system starts, so this process keeps its own. Its
    // unit is 512 bytes or 1 KiB depending on the shell, which makes 4 or 8 KiB: small enough to
    // stop the tables, large enough for the summary and out.txt.
    const std::string cmd = "cd '" + dir + "' && ulimit -f 8 && '" + std::string(TALVEX_EXE) +
                            "' --batch --quiet --cells '" + Sample("single_hysteron.agm") + "' > out.txt 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string out = ReadFile(dir + "/out.txt");
    ASSERT_TRUE(WIFEXITED(status)) << out;
    // Going past the limit raises SIGXFSZ, which by default kills the process. Status 1 instead of
    // a signal's status means that the program met it as a failed write, the "File too large"
    // expected in the summary.
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    EXPECT_TRUE(ReadFile(dir + "/single_hysteron_dens.csv") == "previous density\n");
    EXPECT_TRUE(ReadFile(dir + "/single_hysteron_grid.csv") == "previous grid\n");
    // Searched as plain text and not through SummaryRows, since an error message with a comma
    // would be quoted and split in the wrong place.
    const std::string row = ReadFile(dir + "/summary.csv");
    EXPECT_NE(row.find(",failed,"), std::string::npos) << row;
    EXPECT_NE(row.find("File too large"), std::string::npos) << row;
    // The -a also lists names that begin with a dot, where a temporary file could otherwise go
    // unseen.
    const std::string listing = [&] {
        std::string l;
        if (FILE* p = popen(("ls -a '" + dir + "'").c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) l += buf;
            pclose(p);
        }
        return l;
    }();
    EXPECT_EQ(listing.find(".tmp"), std::string::npos) << listing;
    EXPECT_EQ(listing.find(".part"), std::string::npos) << listing;
}

// The single hysteron with FORCs 11 and 12 swapped: the plaquettes stop at
// the pair whose reversal field rises.
std::string SwappedForcs() {
    const std::string text = ReadFile(Sample("single_hysteron.agm"));
    const std::string head = "(emu)   \n";
    // Offset of the first byte after the header. Everything before it is copied unchanged, so the
    // file is still recognised and only the order of the data differs.
    const std::size_t data = text.find(head) + head.size();
    std::vector<std::string> segments = Split(text.substr(data), '\n');
    // Lines to segments: calibration and FORC alternate, an empty line after each.
    std::vector<std::string> blocks(1);
    // Gathers lines into a block until an empty line comes. Several empty lines in a row open no
    // further block, as a new one starts only when the last has content; the list may therefore
    // end in one empty block.
    for (const std::string& line : segments) {
        if (line.empty()) {
            if (!blocks.back().empty()) blocks.emplace_back();
        } else {
            blocks.back() += line + "\n";
        }
    }
    // Calibration blocks have even indices and FORC n has index 2 * (n - 1) + 1, so FORC 11 is
    // block 21 and FORC 12 is block 23. The calibrations stay where they are.
    std::swap(blocks[2 * 10 + 1], blocks[2 * 11 + 1]);
    std::string out = text.substr(0, data);
    // Puts back the empty line after each block and passes over an empty one at the end.
    for (const std::string& b : blocks)
        if (!b.empty()) out += b + "\n";
    return out;
}

// The outputs are written side by side; the log says what each did in one
// order, whichever ended first: the per-cell table's line after the
// others' (here the noise warning of the exact density of an irregular file).
TEST(BatchLog, ThePerCellTablesLineComesAfterTheOtherOutputs) {
    const std::string dir = MakeTempDir();
    // The copy under a short name sets the ID, so the log is ir.log and the table named in it is
    // ir_dens.csv.
    WriteFile(dir + "/ir.frc", ReadFile(Sample("sample_irforc.frc")));
    // The order in which the outputs finish can change from run to run, so a wrong order in the
    // log might not show in a single one.
    for (int run = 0; run < 5; ++run) {
        const RunResult r = RunTalvex({"--batch", "--quiet", "--cells", "--smoothing", "0", "--out", "out", "ir.frc"}, dir);
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string log = ReadFile(dir + "/out/ir.log");
        const std::size_t warning = log.find("Warning: "), wrote = log.find("Wrote 1302 plaquettes to ir_dens.csv\n");
        // Both positions must be real before they are compared: npos is the largest value, so a
        // missing table line would pass the comparison below.
        ASSERT_NE(warning, std::string::npos) << log;
        ASSERT_NE(wrote, std::string::npos) << log;
        EXPECT_LT(warning, wrote) << log;
    }
}

TEST(IncompleteMap, NoOutputAndAFailureNamingTheFileAndTheForcs) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/swapped.agm", SwappedForcs());
    // Ends before the field values, so the same text serves as the start of the message in the
    // batch summary and in all four script runs.
    const char* why = "The map of swapped.agm is not complete, nothing of it is written: FORCs 11 and 12 are not "
                      "in order: the reversal field rises from";
    {
        SCOPED_TRACE("batch");
        const RunResult r = RunTalvex({"--batch", "--quiet", "--cells", "--out", "out", "swapped.agm"}, dir);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find("0 of 1 files done"), std::string::npos) << r.out;
        auto rows = SummaryRows(ReadFile(dir + "/out/summary.csv"));
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["status"], "failed");
        const std::string summary = ReadFile(dir + "/out/summary.csv");
        // The message contains commas, so the summary quotes it; the search includes that opening
        // quote and uses the raw text, which SummaryRows would cut at the first comma.
        EXPECT_NE(summary.find(std::string(",failed,\"") + why), std::string::npos) << summary;
        for (const char* out : {"_dens.csv", "_grid.csv", "_profiles.csv", "_forc.png", "_curves.png"})
            EXPECT_FALSE(Exists(dir + "/out/swapped" + out)) << out;
        // The curves, drawn while the map was computed, are left unwritten on
        // purpose: no write failed, and no temporary stays.
        const std::string log = ReadFile(dir + "/out/swapped.log");
        EXPECT_EQ(log.find("could not be written"), std::string::npos) << log;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir + "/out"))
            names.push_back(e.path().filename().string());
        // A directory iterator gives names in no fixed order. Compared as a whole list, any extra
        // file fails the test, whatever it is called.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"summary.csv", "swapped.log"}));
    }
    const struct {
        const char* command;
        const char* file;
    } writers[] = {{"writeDensity", "s_dens.csv"},
                   {"writeGrid", "s_grid.csv"},
                   {"writeProfiles", "s_profiles.csv"},
                   {"writeFigure png", "s_forc.png"}};
    // Each writer gets a run of its own, since one refusal should be counted as one file. The
    // scripts write beside themselves, apart from the batch outputs in "out".
    for (const auto& w : writers) {
        SCOPED_TRACE(w.command);
        WriteFile(dir + "/s.scrpt", std::string("AGM_Read swapped.agm DROP_FIRST 0\n") + w.command +
                                        "\nQuit\n");
        const RunResult r = RunTalvex({"s.scrpt"}, dir);
        EXPECT_EQ(r.status, 1) << r.out;
        // The message starts with the command without its argument: "writeFigure png" gives
        // "writeFigure". For a command of one word find returns npos, and substr then takes all of
        // it.
        const std::string name = std::string(w.command).substr(0, std::string(w.command).find(' '));
        EXPECT_NE(r.out.find(name + ": " + why), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("1 file could not be written"), std::string::npos) << r.out;
        EXPECT_FALSE(Exists(dir + "/" + w.file));
    }
}

// Key X in the live view writes with the same writers: nothing of such a map.
TEST(IncompleteMap, KeyXWritesNothingAndSaysWhy) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/swapped.agm", SwappedForcs());
    char cwd[4096];
    // The data file is read by a relative name and the outputs land in the current folder, so the
    // process moves into the temporary one. The old folder is kept, as later tests in this process
    // depend on it.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    FreshAGM();
    TheScript->AGMFileName = "swapped.agm";
    TheScript->runID = "s";
    AGM& a = *TheAGM;
    // The count of failed writes belongs to the whole process. It is cleared before the key so
    // that earlier tests do not add to it, and again after it has been read so that this failure
    // does not reach later ones.
    ClearFailedWrites();
    const std::string out = CaptureOut([&] {
        ReadDataFile(a);
        a.WantDensity();
        a.Analyse();
        WriteFilesKey();
    });
    const unsigned lost = FailedWrites();
    ClearFailedWrites();
    // Back to the old folder before the checks; the file checks below use the full path and do not
    // need the temporary one to be current.
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_NE(out.find("Key X: The map of swapped.agm is not complete, nothing of it is written: FORCs 11 and 12"),
              std::string::npos)
        << out;
    // The refusal counts once for the whole key press, not once for each of the files that were
    // not written.
    EXPECT_EQ(lost, 1u);
    for (const char* f : {"s_dens.csv", "s_grid.csv", "s_profiles.csv", "s_forc.png", "s_curves.png"})
        EXPECT_FALSE(Exists(dir + "/" + f)) << f;
}

// No start value of a search reaches the summary: every point of each FORC
// dropped leaves the reversible curve without a point.
TEST(BatchRun, AnEmptySearchGivesAnEmptyValue) {
    const std::string dir = MakeTempDir();
    const RunResult r =
        RunTalvex({"--batch", "--quiet", "--drop-right", "65535", Sample("single_hysteron.agm")}, dir);
    // No --out is given, so the default "." puts the summary into the folder the program runs in.
    const std::string summary = ReadFile(dir + "/summary.csv");
    auto rows = SummaryRows(summary);
    ASSERT_EQ(rows.size(), 1u) << r.out;
    EXPECT_EQ(rows[0]["reversible_fraction"], "");
    EXPECT_EQ(rows[0]["peak_Hc"], "");
    // A search that starts from the largest float would leave something like 3.4e+38 behind when
    // it meets no point; "e+3" finds such a number in any column.
    EXPECT_EQ(summary.find("e+3"), std::string::npos) << summary;
}

// --------------------------------------------------------------- script commands

TEST(ResultCommands, AScriptWritesTheGridProfilesAndFiguresWithoutADisplay) {
    const std::string script =
        "AGM_Read " + Sample("sample_si.agm") +
        " DROP_FIRST 0\n"
        "writeGrid\nwriteProfiles\nwriteFigure pdf,svg\nQuit\n";
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/si.scrpt", script);
    const RunResult r = RunTalvex({"si.scrpt"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    // The order matters as well as the texts: the commands run one after the other, and each
    // reports before the next starts.
    ExpectInOrder(r.out, {"Wrote si_grid.csv\n", "Wrote si_profiles.csv\n", "Wrote si_forc and si_curves\n", "!;"});
    // rfind with position 0 can match only at the very start, so comparing the result with 0 means
    // "begins with"; a missing text gives npos and fails.
    EXPECT_EQ(ReadFile(dir + "/si_grid.csv").rfind("Hc (T),Hb (T),", 0), 0u);
    EXPECT_NE(ReadFile(dir + "/si_profiles.csv").find("(T)"), std::string::npos);
    const std::string pdf = ReadFile(dir + "/si_forc.pdf");
    EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // The end marker of a PDF: a file that was cut off has the right start but lacks this.
    EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
    EXPECT_TRUE(Exists(dir + "/si_curves.svg"));
    // Only the formats named in the command are written; PNG, on by default in batch mode, must
    // not slip in here.
    EXPECT_FALSE(Exists(dir + "/si_forc.png"));
}

TEST(ResultCommands, RefusalsNameTheCommand) {
    struct Case {
        const char* script;
        const char* message;
    } cases[] = {
        {"writeGrid\nQuit\n", "!Error: writeGrid needs a plot of the density or FORC data to compute it from"},
        {"writeFigure gif\nQuit\n", "!Error: writeFigure: unknown figure format 'gif' (png, pdf, svg); give png,"},
        {"writeProf\nQuit\n", "!Error: CheckScript: begins writeProf, should be writeProfiles"},
    };
    // Each script stops at its first command, for three different reasons: no data to compute
    // from, a bad argument, and a shortened command name, which is refused and not completed.
    for (const Case& c : cases) {
        const RunResult r = RunScript(c.script);
        EXPECT_EQ(r.status, 1) << c.script;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// With a smoothing factor every output shows the smoothed density; the
// per-cell file carries both; the literature's convention halves them all.
TEST(BatchRun, SmoothedDensityInEveryOutput) {
    const std::string dir = MakeTempDir();
    const RunResult r =
        RunTalvex({"--batch", "--quiet", "--cells", "--smoothing", "3", Sample("sample_micromag.agm")}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    auto rows = SummaryRows(ReadFile(dir + "/summary.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["smoothing"], "3");
    const std::string dens = ReadFile(dir + "/sample_micromag_dens.csv");
    // The smoothing factor is part of the column's title, so the table alone tells how its
    // smoothed density was made.
    EXPECT_NE(dens.substr(0, dens.find('\n')).find(",DensSmooth SF 3"), std::string::npos) << dens.substr(0, 300);
    // The smoothed map is far less noisy: its integral stays, its peak is lower than the exact one's.
    const std::string exactDir = MakeTempDir();
    ASSERT_EQ(RunTalvex({"--batch", "--quiet", Sample("sample_micromag.agm")}, exactDir).status, 0);
    auto exact = SummaryRows(ReadFile(exactDir + "/summary.csv"));
    EXPECT_NEAR(std::atof(rows[0]["integrated_density"].c_str()), std::atof(exact[0]["integrated_density"].c_str()),
                0.05 * std::atof(exact[0]["integrated_density"].c_str()));
    EXPECT_NE(rows[0]["peak_Hc"], "");

    // A bad option gives status 2, unlike the 1 of a run in which a file failed, and the message
    // names both the mode and the option.
    const RunResult bad = RunTalvex({"--batch", "--smoothing", "-1", Sample("sample_micromag.agm")}, dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out.rfind("talvex --batch: --smoothing: ", 0), 0u) << bad.out;
}

// --smoothing auto: the chosen SF in summary.csv with how it was set, the
// scores in their own file and figure, the log with the scores printed.
TEST(BatchRun, SmoothingChosenFromTheData) {
    const std::string dir = MakeTempDir();
    const RunResult r =
        RunTalvex({"--batch", "--quiet", "--cells", "--smoothing", "auto", Sample("sample_micromag.agm")}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    auto rows = SummaryRows(ReadFile(dir + "/summary.csv"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["smoothing_by"].rfind("auto: plateau of the ", 0), 0u) << rows[0]["smoothing_by"];
    // The chosen factor is not fixed here but read from the summary, then looked for in the
    // scores, the log and the title of the density column, so all four must agree. atoi gives 0
    // for an empty or unreadable field, which the next check catches.
    const int sf = std::atoi(rows[0]["smoothing"].c_str());
    EXPECT_GE(sf, 2);
    const std::string scores = ReadFile(dir + "/sample_micromag_sf_scores.csv");
    EXPECT_EQ(scores.rfind("SF,score (emu^2/Oe^4),score_error (emu^2/Oe^4),cells,chosen,map_excess (emu^2/Oe^4),", 0),
              0u)
        << scores;
    // Besides the last column titles this checks that the first row of scores is that of factor 2.
    EXPECT_NE(scores.find(",signal_plateau,rule\n2,"), std::string::npos) << scores;
    // The chosen row names the rule and region that decided.
    const size_t row = scores.find("\n" + std::to_string(sf) + ",");
    // The search text includes the newline before and the comma after the number, so a chosen 3
    // matches neither the row of 13 nor a 3 in another column.
    ASSERT_NE(row, std::string::npos) << scores;
    const std::string line = scores.substr(row + 1, scores.find('\n', row + 1) - row - 1);
    // The rule is the last field of the row, so it is whatever follows the last comma.
    EXPECT_EQ(line.substr(line.rfind(',') + 1).rfind("plateau of the ", 0), 0u) << line;
    EXPECT_GT(ReadFile(dir + "/sample_micromag_sf_scores.png").size(), 1000u);
    const std::string log = ReadFile(dir + "/sample_micromag.log");
    // The same factor must stand in the log, followed by the region it was chosen for.
    EXPECT_NE(log.find("Smoothing factor chosen: " + std::to_string(sf) + " for the "), std::string::npos) << log;
    const std::string dens = ReadFile(dir + "/sample_micromag_dens.csv");
    EXPECT_NE(dens.substr(0, dens.find('\n')).find(",DensSmooth SF " + std::to_string(sf)), std::string::npos);
    // A factor given by hand says so.
    const std::string byHand = MakeTempDir();
    ASSERT_EQ(RunTalvex({"--batch", "--quiet", "--smoothing", "3", Sample("sample_micromag.agm")}, byHand).status, 0);
    EXPECT_EQ(SummaryRows(ReadFile(byHand + "/summary.csv"))[0]["smoothing_by"], "option");
}

TEST(ResultCommands, HalfDensityHalvesTheTablesAndSaysSo) {
    const std::string dir = MakeTempDir();
    // The option is set after the data are read and before the two writers run, so both tables are
    // written with it on.
    WriteFile(dir + "/h.scrpt", "AGM_Read " + Sample("single_hysteron.agm") +
                                    " DROP_FIRST 0\nSetGlobal HalfDensity on\nwriteGrid\nwriteProfiles\nQuit\n");
    const RunResult r = RunTalvex({"h.scrpt"}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string grid = ReadFile(dir + "/h_grid.csv");
    // The title carries the factor -1/2, so halved values cannot be taken for full ones. The value
    // checked next is halved twice: 2.0000001e-05 becomes 1e-05 through the option and 5e-06
    // through the half-covered square.
    EXPECT_EQ(grid.rfind("Hc (Oe),Hb (Oe),Dens=-1/2 d2M/dHdHR (emu/Oe^2)\n", 0), 0u) << grid.substr(0, 100);
    // Half of the exact cell's 2.0000001e-05, and the node the mean over its
    // square, of which the cell's diamond covers one half (the rest is zero).
    EXPECT_NE(grid.find("\n105,200,5.0000003e-06\n"), std::string::npos);
}

// A script given with a data file reads that file, and its outputs carry the file's name.
TEST(ResultCommands, AScriptRunsOnTheDataFileGivenWithIt) {
    const std::string dir = MakeTempDir();
    // No whatever.agm is put into the folder, so the run can only succeed if the script's own file
    // name is passed over in favour of the one given on the command line.
    WriteFile(dir + "/pic.scrpt", "AGM_Read whatever.agm DROP_FIRST 0\nwriteProfiles\nQuit\n");
    const RunResult r = RunTalvex({"pic.scrpt", Sample("single_hysteron.agm")}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Very odd"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Ignore command to read AGM file whatever.agm, use dragged file "), std::string::npos);
    // The name comes from the data file; named after the script it would be pic_profiles.csv.
    EXPECT_TRUE(Exists(dir + "/single_hysteron_profiles.csv")) << r.out;
}

}  // namespace
