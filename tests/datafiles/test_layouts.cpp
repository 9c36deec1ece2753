// The white space a file kind allows is not the reader's to choose: each
// row below is a layout the file's grammar accepts (blank and empty lines,
// tabs, line ends), written by tools/forcgen.py --layout, and it must read to
// exactly the numbers of the plain file the instrument writes. Next to them,
// the layouts one step off, which must stop naming the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

// What a read gives the analysis: points, FORC starts, calibration drift.
struct ReadNumbers {
    unsigned NForc = 0, Units = 0;
    std::vector<float> H, M, Drift;
    std::vector<uint32_t> Start;
    float MCal0 = 0, HNcr = 0;
};

ReadNumbers ReadWhole(const std::string& path) {
    ReadIntoFreshAGM(path);
    const AGM& a = *TheAGM;
    ReadNumbers r;
    r.NForc = a.NForc;
    r.Units = a.UnitSystem;
    r.H.assign(a.HData, a.HData + a.iPoint);
    r.M.assign(a.MData, a.MData + a.iPoint);
    r.Start.assign(a.iStart, a.iStart + a.NForc + 1);
    if (a.HasCalibLine) r.Drift.assign(a.DriftM, a.DriftM + a.NForc);
    r.MCal0 = a.MCal0;
    r.HNcr = a.HNcr;
    return r;
}

// The first difference, or empty.
std::string Difference(const ReadNumbers& p, const ReadNumbers& v) {
    if (p.NForc != v.NForc) return "FORCs " + std::to_string(p.NForc) + " and " + std::to_string(v.NForc);
    if (p.H.size() != v.H.size()) return "points " + std::to_string(p.H.size()) + " and " + std::to_string(v.H.size());
    if (p.Start != v.Start) return "FORC starts";
    for (std::size_t i = 0; i < p.H.size(); ++i)
        if (p.H[i] != v.H[i] || p.M[i] != v.M[i]) return "point " + std::to_string(i);
    if (p.Drift != v.Drift || p.MCal0 != v.MCal0) return "calibration moments";
    if (p.Units != v.Units || p.HNcr != v.HNcr) return "units or field step";
    if (p.H.empty()) return "no points";
    return "";
}

// In a child, so that a fatal stop shows its message: reads both files and
// ends with status 0 when they give the same numbers.
[[noreturn]] void CompareReads(const std::string& plain, const std::string& variant) {
    PrepareDeathChild();
    const ReadNumbers p = ReadWhole(plain);
    const ReadNumbers v = ReadWhole(variant);
    const std::string d = Difference(p, v);
    std::cerr << "\nLAYOUT " << (d.empty() ? "same" : "differs: " + d) << std::endl;
    std::_Exit(d.empty() ? 0 : 3);
}

struct Generated {
    std::string Name;     // file in the folder
    std::string Options;  // forcgen options after --kind
};

// Writes the files side by side with forcgen (the numbers from --seed 5).
void Generate(const std::string& dir, const std::vector<Generated>& files) {
    std::string cmd;
    for (const Generated& g : files)
        cmd += "python3 -B '" + SourcePath("tools/forcgen.py") + "' --points 300 --seed 5 " + g.Options + " -o '" +
               dir + "/" + g.Name + "' > /dev/null & ";
    cmd += "wait";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const Generated& g : files) ASSERT_FALSE(ReadFile(dir + "/" + g.Name).empty()) << g.Options;
}

// text with its line n (from 1) replaced.
std::string LineReplaced(const std::string& text, int n, const std::string& line) {
    std::size_t b = 0;
    for (int i = 1; i < n; ++i) b = text.find('\n', b) + 1;
    return text.substr(0, b) + line + text.substr(text.find('\n', b));
}

struct Rule {
    const char* Kind;     // forcgen's --kind and the options of the plain file
    const char* Layout;   // forcgen's --layout rules
    const char* Grammar;  // what the file's grammar allows there
};

// One row per place where a kind's grammar steps over white space across
// line ends, takes blanks for an empty line, or reads a word, not a line.
const std::vector<Rule> Rules = {
    // MicroMag FORC files, block header
    {"micromag", "header-gap", "empty lines between the header blocks"},
    {"micromag", "submode-break", "the measurement's name after any white space after the ';', line ends too"},
    {"micromag", "header-words", "block lines read word by word: any blanks and tabs between the words"},
    {"micromag", "titles-gap", "empty and blank lines before, between and after the column titles"},
    {"micromag --adjusted", "titles-gap", "the same with an Adjusted line"},
    {"micromag", "units-tail", "the units line: any white space between the units and after them"},
    {"micromag", "units-gap", "empty and blank lines between the units line and the first calibration line"},
    {"micromag --units hybrid", "units-gap", "the same in SI"},
    {"micromag --adjusted", "units-gap", "the same with an Adjusted line"},
    {"micromag --units hybrid --adjusted --crlf", "units-gap,units-tail", "the same in SI, with CR LF"},
    {"micromag", "calib-blank", "a line of blanks after a calibration line"},
    {"micromag", "forc-blank", "a line of blanks ending a FORC, and before the end line"},
    {"micromag", "line-blanks", "blanks and tabs around the numbers and the comma"},
    {"micromag --units hybrid", "unit-utf8", "the moment unit with a UTF-8 superscript two"},
    {"micromag --units hybrid --am2", "units-gap", "the moment unit (Am2)"},
    {"micromag", "crlf", "CR LF line ends"},
    {"micromag", "no-final-eol", "the end line without its line end"},
    // MicroMag hysteresis loops
    {"hyst", "header-gap,submode-break,header-words,titles-gap,units-tail", "the block header's rules"},
    {"hyst --units hybrid", "units-gap", "empty and blank lines before the first point"},
    {"hyst", "segment-blank", "a line of blanks ending a segment"},
    {"hyst", "line-blanks,crlf,no-final-eol", "blanks in the lines, CR LF, no last line end"},
    // older MicroMag series and VSM FORC files: keyword headers
    {"series15", "keyword-gap", "keyword lines read word by word: empty and blank lines between them"},
    {"series15", "keyword-blanks", "blanks before a keyword and around its '='"},
    {"series15 --units hybrid", "calib-blank,forc-blank", "lines of blanks after calibration lines and FORCs"},
    {"series15", "line-blanks,crlf,no-final-eol", "blanks in the lines, CR LF, no last line end"},
    {"vsmforc", "keyword-gap", "empty and blank lines between the keyword lines"},
    {"vsmforc", "keyword-blanks", "blanks before a keyword and around its '='"},
    {"vsmforc", "calib-blank", "a line of blanks after the 0,0 calibration line"},
    {"vsmforc", "forc-blank", "a line of blanks ending a FORC"},
    {"vsmforc", "line-blanks", "blanks after the commas and at the end of a line"},
    {"vsmforc", "crlf,no-final-eol", "CR LF, the closing text without its line end"},
    // comma-separated VSM files
    {"vsmcsv", "comment-gap", "empty lines among the comment rows before the first FORC"},
    {"vsmcsv --units hybrid", "line-blanks", "blanks before the field and around the moment"},
    {"vsmcsv", "crlf,no-final-eol", "CR LF, the last row without its line end"},
    // Lake Shore files
    {"lakeshore", "header-gap", "empty and blank lines in the header"},
    {"lakeshore", "segment-gap,segment-blank", "several empty and blank lines between segments"},
    {"lakeshore --units hybrid", "no-final-empty", "no empty line after the last segment"},
    {"lakeshore --units hybrid --crlf", "no-final-empty,no-final-eol", "nor a line end after the last row"},
    {"lakeshore", "no-final-eol", "the empty line after the last segment without its line end"},
    {"lakeshore --units hybrid", "unit-utf8", "the unit letters in UTF-8"},
    {"lakeshore", "line-blanks,crlf", "blanks around the values, CR LF"},
};

}  // namespace

TEST(Layouts, EveryLayoutOfAKindReadsToThePlainFilesNumbers) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    std::vector<Generated> files;
    for (std::size_t i = 0; i < Rules.size(); ++i) {
        const std::string kind = Rules[i].Kind;
        files.push_back({"plain" + std::to_string(i), "--kind " + kind});
        files.push_back({"variant" + std::to_string(i),
                         "--kind " + kind + " --layout " + Rules[i].Layout + " --layout-seed " + std::to_string(i)});
    }
    Generate(dir, files);
    for (std::size_t i = 0; i < Rules.size(); ++i) {
        SCOPED_TRACE(std::string(Rules[i].Kind) + " --layout " + Rules[i].Layout + ": " + Rules[i].Grammar);
        const std::string n = std::to_string(i);
        EXPECT_NE(ReadFile(dir + "/plain" + n), ReadFile(dir + "/variant" + n)) << "the layout changed nothing";
        EXPECT_EXIT(CompareReads(dir + "/plain" + n, dir + "/variant" + n), ::testing::ExitedWithCode(0),
                    "LAYOUT same");
    }
}

// Every rule of a kind at once, and twenty random choices of rules and
// places, read as the plain file does.
TEST(Layouts, RandomLayoutsOfEveryKindReadAsThePlainFile) {
    if (!RequireTool("python3")) return;
    const std::vector<std::string> kinds = {"micromag", "micromag --units hybrid --adjusted", "hyst", "series15",
                                            "vsmforc", "vsmcsv", "lakeshore --units hybrid"};
    const std::string dir = MakeTempDir();
    std::vector<Generated> files;
    std::vector<std::vector<Generated>> variants(kinds.size());
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::string K = "k" + std::to_string(k);
        files.push_back({K + "plain", "--kind " + kinds[k]});
        variants[k].push_back({K + "all", "--kind " + kinds[k] + " --layout variants"});
        for (int seed = 1; seed <= 20; ++seed)
            variants[k].push_back({K + "r" + std::to_string(seed),
                                   "--kind " + kinds[k] + " --layout random --layout-seed " + std::to_string(seed)});
        files.insert(files.end(), variants[k].begin(), variants[k].end());
    }
    Generate(dir, files);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::string plain = dir + "/k" + std::to_string(k) + "plain";
        for (const Generated& v : variants[k]) {
            SCOPED_TRACE(v.Options);
            EXPECT_EXIT(CompareReads(plain, dir + "/" + v.Name), ::testing::ExitedWithCode(0), "LAYOUT same");
        }
    }
}

// The layouts one step off a rule: read on, they would take the wrong line
// for a point, so they stop, naming the file and the line.
TEST(Layouts, TheNeighbourOfARuleStopsNamingFileAndLine) {
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    Generate(dir, {{"mm", "--kind micromag --points 30"}, {"vsm", "--kind vsmforc --points 30"}});
    const std::string mm = ReadFile(dir + "/mm");
    const std::string vsm = ReadFile(dir + "/vsm");
    // The first calibration line and the first FORC of the MicroMag file.
    const std::string units = "(Oe)           (emu)   \n";
    const std::size_t at = mm.find(units) + units.size();
    const std::string calib = mm.substr(at, mm.find('\n', at) - at);
    const long calibLine = 1 + std::count(mm.begin(), mm.begin() + static_cast<long>(at), '\n');
    const auto line = [](long n) { return std::to_string(n); };
    // The first point of the VSM FORC file, after its 0,0 line: its temperature.
    const std::size_t first = vsm.find("\n\n", vsm.find("Temperature (K)\n")) + 2;
    const std::size_t firstEnd = vsm.find('\n', first);
    const std::string temperature = vsm.substr(vsm.rfind(',', firstEnd) + 1, firstEnd - vsm.rfind(',', firstEnd) - 1);
    const long vsmLine = 1 + std::count(vsm.begin(), vsm.begin() + static_cast<long>(first), '\n');
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> wanted;
    };
    const std::vector<Case> cases = {
        {"units line without white space after its last word",
         Edit(mm, units, "(Oe)           (emu)\n"),
         {"Line " + line(calibLine) + " of data.frc should be empty",
          "the units line ends right after its last word",
          FatalText("No blank line after saturation segment:" + calib + ".")}},
        {"a point right after a calibration line", Edit(mm, calib + "\n\n", calib + "\n"),
         {"Line " + line(calibLine + 1) + " of data.frc should be empty: it follows the calibration line of FORC 1",
          "!Error: No blank line after saturation segment:"}},
        {"a sign apart from its number", Edit(mm, "\n" + calib.substr(0, 1), "\n" + calib.substr(0, 1) + " "),
         {FatalText("Bad data line " + line(calibLine) + " of data.frc, field " + calib.substr(0, 1) + " " +
                   calib.substr(1, calib.find(',') - 1) + " is not a finite number: " + calib.substr(0, 1) + " " +
                   calib.substr(1))}},
        {"a blank inside a number", Edit(mm, calib, calib.substr(0, 3) + " " + calib.substr(3)),
         {"!Error: Bad data line " + line(calibLine) + " of data.frc, no comma after the field: "}},
        {"text in place of the empty line that ends a FORC", LineReplaced(mm, static_cast<int>(calibLine) + 3, "x"),
         {FatalText("Bad data line " + line(calibLine + 3) + " of data.frc, field x is not a finite number: x")}},
        {"VSM FORC line without its temperature", Edit(vsm, "," + temperature + "\n", "\n"),
         {"!Error: Bad data line " + std::to_string(vsmLine) + " of data.frc, no comma after the moment: "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult r = ReadDataFile(c.text);
        EXPECT_EQ(r.status, 1) << r.out;
        ExpectInOrder(r.out, c.wanted);
    }
}

// The same rules on the hand-written fixtures of tests/data, which no
// generator wrote: each edit is one layout of the rule, and the file reads
// to the numbers of the fixture as it stands.
TEST(Layouts, HandWrittenFixturesInEveryLayoutReadAsThemselves) {
    struct Case {
        const char* fixture;
        const char* rule;
        std::vector<std::pair<std::string, std::string>> edits;  // each first occurrence
    };
    const std::string units = "(Oe)           (emu)   \n";
    const std::vector<Case> cases = {
        {"micromag_forc.frc", "units-gap", {{units, units + "\n \t\n\n"}}},
        {"micromag_forc.frc", "units-tail", {{units, "(Oe)\t(emu) \t\n"}}},
        {"micromag_forc.frc", "header-gap", {{"\nSCRIPT\n", "\n\n\nSCRIPT\n"}}},
        {"micromag_forc.frc", "header-words",
         {{"Units of measure    cgs", "Units\tof  measure \t cgs  "},
          {"Slope correction    +1.500000E-04", "Slope\tcorrection \t +1.500000E-04 \t"}}},
        {"micromag_forc.frc", "submode-break",
         {{"field; First-order reversal curves\n", "field;\n  First-order reversal curves\n"}}},
        {"micromag_forc.frc", "calib-blank", {{"+5.000000E+03,+1.000000E-03\n\n", "+5.000000E+03,+1.000000E-03\n  \t\n"}}},
        {"micromag_forc.frc", "forc-blank",
         {{"-5.000000E-04\n\n+5.000000E+03", "-5.000000E-04\n\t\n+5.000000E+03"},
          {"+2.000000E-04\n\nMicroMag", "+2.000000E-04\n \nMicroMag"}}},
        {"micromag_forc.frc", "line-blanks", {{"+0.000000E+00,-6.000000E-04", "  +0.000000E+00 ,\t-6.000000E-04  "}}},
        {"series15_cgs.frc", "keyword-gap", {{"Smoothing = 3\n", "Smoothing = 3\n\n  \n"}}},
        {"series15_cgs.frc", "keyword-blanks", {{"PauseNtl = +1.000000E+00", " PauseNtl\t=  +1.000000E+00"}}},
        {"series15_cgs.frc", "keyword-blanks",
         {{"HNcr = +1.000000E+02", "HNcr\t=\t+1.000000E+02 "},
          {"NCrv = 3", " NCrv  = 3\t"},
          {"Smoothing = 3", "Smoothing\t= 3"},
          {"NData = 9", "NData =\t 9 "}}},
        {"vsm_forc.txt", "keyword-gap", {{"Smoothing = 0\n", "Smoothing = 0\n\n  \n"}}},
        {"vsm_forc.txt", "keyword-blanks", {{"PauseNtl = 1", "  PauseNtl\t=\t1"}}},
        {"vsm_forc.txt", "keyword-blanks",
         {{"HNcr = 100", "HNcr  =\t100\t"}, {"NCrv = 3", "\tNCrv = 3 "}, {"NData = 6", "NData\t=  6"}}},
        {"vsm_forc.txt", "calib-blank", {{"0,0,300\n\n100,", "0,0,300\n \n100,"}}},
        {"vsm_forc.txt", "forc-blank", {{"100,-5.0e-4,300\n\n0,0", "100,-5.0e-4,300\n\t\n0,0"}}},
        {"vsm_forc.txt", "line-blanks", {{"0,-6.0e-4,300", "0, -6.0e-4,\t300  "}}},
        {"vsm_data.dat", "comment-gap", {{"\"HNCR 100\",,,,,\r\n", "\"HNCR 100\",,,,,\r\n\r\n"}}},
        {"vsm_data.dat", "line-blanks", {{",3.0,300,0,-6.0e-4,1e-7", ",3.0,300, 0, -6.0e-4 ,1e-7"}}},
    };
    const std::string dir = MakeTempDir();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.fixture) + " " + c.rule);
        const std::string plain = Fixture(c.fixture);
        std::string text = plain;
        for (const auto& e : c.edits) text = Edit(text, e.first, e.second);
        const std::string p = dir + "/plain" + std::to_string(i), v = dir + "/variant" + std::to_string(i);
        WriteFile(p, plain);
        WriteFile(v, text);
        EXPECT_EXIT(CompareReads(p, v), ::testing::ExitedWithCode(0), "LAYOUT same");
    }
    // Line ends of every fixture: CR LF for LF and back, no last line end.
    for (const char* f : {"micromag_forc.frc", "series15_cgs.frc", "vsm_forc.txt", "vsm_data.dat", "lakeshore_forc.txt"}) {
        SCOPED_TRACE(f);
        const std::string plain = Fixture(f);
        const bool crlf = plain.find("\r\n") != std::string::npos;
        const std::string p = dir + "/" + f, swapped = dir + "/swapped-" + f, cut = dir + "/cut-" + f;
        WriteFile(p, plain);
        WriteFile(swapped, crlf ? FromCrLf(plain) : ToCrLf(plain));
        std::string noEnd = plain;
        noEnd.erase(noEnd.size() - (crlf ? 2 : 1));
        WriteFile(cut, noEnd);
        EXPECT_EXIT(CompareReads(p, swapped), ::testing::ExitedWithCode(0), "LAYOUT same");
        // The VSM FORC fixture's last line is the empty line that ends its
        // last FORC: without its line end that line is gone, a file cut short.
        if (std::string(f) != "vsm_forc.txt") {
            EXPECT_EXIT(CompareReads(p, cut), ::testing::ExitedWithCode(0), "LAYOUT same");
        }
    }
}
