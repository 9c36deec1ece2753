// Lake Shore 8600-series VSM FORC files and the MicroMag-style export of the
// same software: what is read, the layouts that read, and the stops.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "engine/agm.h"

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

const char* const LS = "lakeshore_forc.txt";
const char* const MM = "micromag_forc.frc";

// Edits run in list order, each on the result of the one before, so a later edit can match text an
// earlier one put in. The text is taken by value and the caller's fixture string stays unchanged.
std::string Apply(std::string text, const Edits& edits) {
    for (const auto& e : edits) text = Edit(text, e.first, e.second);
    return text;
}

// The unit bytes of the instrument's ISO-8859-1 text.
const std::string Am2 = "A\xB7m\xB2";
// The literal is split after \xB5 because a hex escape takes every hex digit that follows:
// "\xB50H" would read the 0 as part of the escape. The same split is needed wherever this unit is
// spelled out below. The string doubles as search text for edits and as the end of expected
// messages, so it has to match the fixture's line byte for byte.
const std::string Table = "##DATA TABLE Moment (m) [" + Am2 + "] vs Field (\xB5" "0H) [T]";
// Carries its own line end, so LastRow + "\n" matches the row together with the empty line after
// it, and replacing that with LastRow drops just the empty line.
const std::string LastRow = "10,0,5,0.29994,1.152E-05,8.5,GOOD,GOOD\n";

}  // namespace

TEST(ReadLakeShore, PointsDriftUnitsAndSettings) {
    FreshAGM();
    ResetScriptSettings();
    Disp = nullptr;
    const std::string path = MakeTempDir() + "/ls.txt";
    WriteFile(path, ToCrLf(Fixture(LS)));
    TheScript->AGMFileName = path;
    const std::string out = CaptureOut([] {
        // This overload works on the global objects and finds its file through
        // TheScript->AGMFileName, so the name has to be set before the call. The other tests use
        // the overload that takes the file's text.
        ReadDataFile(*TheAGM);
    });
    const AGM& a = *TheAGM;
    EXPECT_EQ(a.AGMode, 4);
    EXPECT_EQ(a.UnitSystem, 1);
    EXPECT_EQ(a.HasCalibLine, 1);
    // Taken from the header's "Field step size: 100 mT" and given in the table's unit: 100 mT is
    // 0.1 T. The cgs case further down gets the same number from 0.1 Oe.
    EXPECT_FLOAT_EQ(a.HNcr, 0.1f);
    EXPECT_FLOAT_EQ(a.HSat, 1.5f);
    EXPECT_FLOAT_EQ(a.HCal, 0.29981130288479396f);  // the first calibration reading's field
    EXPECT_FLOAT_EQ(TheScript->Min_dH, 0.005f);
    ASSERT_EQ(a.NForc, 3);
    // Start offsets with one entry more than there are FORCs: FORC f holds the points from
    // starts[f] up to, but not including, starts[f + 1]. The three FORCs so have 1, 2 and 3
    // points, and the last entry, 6, is the total.
    const std::vector<uint32_t> starts = {0, 1, 3, 6};
    for (std::size_t f = 0; f < starts.size(); ++f) EXPECT_EQ(a.iStart[f], starts[f]) << "FORC " << f;
    // The flagged reading of the last FORC (moment "NaN") is left out.
    const float h[] = {0.30012f, 0.19995f, 0.30003f, 0.10008f, 0.19996f, 0.29994f};
    // These are the moments as the file gives them. The drift is kept apart in DriftM and not
    // applied here: the 1.02e-5 of the second FORC would otherwise be off by 1e-8, far more than
    // the float comparison allows.
    const float m[] = {1.15e-5f, 1.02e-5f, 1.151e-5f, 8.5e-6f, 1.01e-5f, 1.152e-5f};
    // An ASSERT, so that a wrong point count ends the test before the loop indexes the data
    // arrays.
    ASSERT_EQ(a.FORCNet_Info->NV, 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(a.HData[i], h[i]) << "point " << i;
        EXPECT_FLOAT_EQ(a.MData[i], m[i]) << "point " << i;
    }
    // Calibration moments 1.15328e-5, +1e-8, +2e-8: the drift of each FORC.
    EXPECT_FLOAT_EQ(a.MCal0, 1.1532817254763294e-05f);
    // Absolute tolerances are used because EXPECT_FLOAT_EQ allows only a few float spacings, which
    // is next to nothing around 0. For the other two, 1e-12 leaves room for rounding: floats near
    // 1.15e-5 lie about 9e-13 apart.
    EXPECT_NEAR(a.DriftM[0], 0, 1e-15);
    EXPECT_NEAR(a.DriftM[1], 1e-8, 1e-12);
    EXPECT_NEAR(a.DriftM[2], 2e-8, 1e-12);
    ExpectInOrder(out, {"Reading Lake Shore VSM FORC file", "Read NForc=3", "Lake Shore VSM software version 1.3",
                        "Units:SI", "Read HNcr=0.1, HSat=1.5", "ABCRead 3 FORCs, ",
                        "Left out 1 flagged readings (status other than GOOD): 1 'OVERLOAD'\n",
                        "Time stamps from 0 s to 8.5 s\n"});
}

// The instrument writes no empty line after the last segment, and maybe no
// line end after the last row: the end of the file ends the data. A file cut
// short is read as far as it goes, with a warning naming what is missing.
TEST(ReadLakeShore, LayoutsThatRead) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> wanted;
        // Rows that leave this out expect no warning at all; the loop checks the flag both ways.
        bool warns = false;
    };
    // The fixture ends with the last row's line end and one empty line. Taking 2 bytes off the
    // end, or 4 after ToCrLf, therefore leaves the last row without a line end.
    const std::string ls = Fixture(LS);
    const std::string whole = "ABCRead 3 FORCs, Found 6 points";
    // Shared by the two cuts that leave FORC segments 1 and 3. Whether calibration segment 4 is
    // still there changes only the letters printed before "Read 2 FORCs", not the warning.
    const std::string fewer = "Warning: data.frc holds 2 FORC segments (the last is segment 3), fewer than the 3 "
                              "its header announces: the measurement may have been stopped early; the points read "
                              "are kept\n";
    // The same table line with the middle dot, the superscript two and the micro sign as two-byte
    // UTF-8 sequences. Only this line is changed, so the column row keeps its single-byte units
    // and the two spellings have to compare as equal.
    const std::string utf8Table = "##DATA TABLE Moment (m) [A\xC2\xB7m\xC2\xB2] vs Field (\xC2\xB5" "0H) [T]";
    // Two cases hang on close numbers. Cut inside the last FORC, the highest field left is 0.10008
    // T; two steps of 0.1 T below 0.30012 T is 0.10012 T, so the warning just comes. With the 7.7
    // s reading flagged, segment 5 starts at 0.19996 T instead of 0.10008 T, just above the
    // 0.19995 T of segment 3, so the two FORCs change places. Changing these fixture fields even
    // slightly can turn either result.
    const std::vector<Case> cases = {
        {"the fixture", ls, {"Units:SI", "ABCRead 3 FORCs, Found 6 points, allocated space for 16\nLeft out 1 flagged"}},
        {"CR LF line ends", ToCrLf(ls), {"Units:SI", "ABCRead 3 FORCs, Found 6 points"}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + ls, {"Read #RUN ON SOFTWARE VERSION:", "ABCRead 3 FORCs, Found 6 points"}},
        {"units in UTF-8", Apply(ls, {{Table, utf8Table}}), {"Units:SI", "ABCRead 3 FORCs"}},
        {"cgs units",
         Apply(ls, {{Table, "##DATA TABLE Moment (m) [emu] vs Field (H) [Oe]"},
                    {"Field (\xB5" "0H) [T],Moment (m) [" + Am2 + "]", "Field (H) [Oe],Moment (m) [emu]"},
                    {"Field step size: 100 mT", "Field step size: 0.1 Oe"}}),
         {"Units:cgs", "Read HNcr=0.1,", "ABCRead 3 FORCs, Found 6 points"}},
        {"version after the colon", Apply(ls, {{"VERSION:\n1.3\n", "VERSION: 1.4\n"}}),
         {"software version 1.4\n", "ABCRead 3 FORCs"}},
        {"empty lines between segments", Apply(ls, {{"GOOD\n\n3,", "GOOD\n\n\n\n3,"}}), {"ABCRead 3 FORCs, Found 6"}},
        {"notes after the data", ls + "#DATA: 2\nmore\n", {"ABCFile ends with: #DATA: 2\nRead 3 FORCs"}},
        {"fewer FORCs than announced", Apply(ls, {{"Number of FORCs: 3", "Number of FORCs: 5"}}),
         {"ABCRead 3 FORCs, fewer than NForc = 5 promised!", "Warning: data.frc holds 3 FORC segments"}, true},
        {"no empty line after the last segment", Apply(ls, {{LastRow + "\n", LastRow}}), {whole}, false},
        {"nor a line end after the last row", ls.substr(0, ls.size() - 2), {whole}, false},
        {"the same with CR LF", ToCrLf(ls).substr(0, ToCrLf(ls).size() - 4), {whole}, false},
        {"blank lines after the last segment", Apply(ls, {{LastRow + "\n", LastRow + " \n\t\n"}}), {whole}, false},
        {"cut inside the last FORC", CutBefore(ls, "8,0,5,"),
         {"ABCRead 3 FORCs, Found 4 points",
          "Warning: the last FORC of data.frc (segment 5) reaches 0.10008 T, more than two field steps below "
          "0.30012 T, the median highest field of the other FORCs: the file may be cut short; its points are kept\n"},
         true},
        {"cut after a calibration segment", CutBefore(ls, "7,0,5,"),
         {"ABCRead 2 FORCs, fewer than NForc = 3 promised!", fewer}, true},
        {"cut after a FORC segment", CutBefore(ls, "6,0,4,"),
         {"ABRead 2 FORCs, fewer than NForc = 3 promised!", fewer}, true},
        {"a flagged calibration reading", Apply(ls, {{"3.1,GOOD,GOOD", "3.1,GOOD,BAD"}}),
         {"Left out 2 flagged readings", "1 FORCs have no good calibration reading"}},
        {"a stray CR before every CR LF", ToCrLf(Apply(ls, {{"GOOD\n", "GOOD\r\n"}})),
         {"ABCRead 3 FORCs, Found 6 points", "Left out 1 flagged readings (status other than GOOD): 1 'OVERLOAD'\n"}},
        {"blanks around a status and a number", Apply(ls, {{"4.6,GOOD,GOOD", "4.6, GOOD\t,\vGOOD "},
                                                          {"0.19995,1.02E-05", "0.19995 \r,\f1.02E-05\r"}}),
         {"ABCRead 3 FORCs, Found 6 points"}},
        {"the count names each status",
         Apply(ls, {{"4.6,GOOD,GOOD", "4.6,INVALID,GOOD"}, {"8.1,GOOD,GOOD", "8.1,GOOD,GO\rOD\x01"}}),
         {"ABCRead 3 FORCs, Found 4 points",
          "Left out 3 flagged readings (status other than GOOD): 1 'INVALID', 1 'OVERLOAD', 1 'GO\\rOD\\x01'\n"}},
        {"a FORC's first reading flagged: it starts above the FORC before it",
         Apply(ls, {{"7.7,GOOD,GOOD", "7.7,GOOD,INVALID"}}),
         {"Put the FORCs of data.frc in order by reversal field (the first good reading of each); moved: FORC 2 "
          "(segment 3), FORC 3 (segment 5)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = ReadDataFile(c.text);
        // A warning must leave the status at 0: a file cut short still counts as read.
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
        ExpectInOrder(r.out, c.wanted);
        // Compares presence with expectation, so an unexpected warning fails the case just as a
        // missing one does.
        EXPECT_EQ(r.out.find("Warning:") != std::string::npos, c.warns) << r.out;
    }
}

TEST(ReadLakeShore, BrokenFilesStopNamingTheLine) {
    struct Case {
        const char* what;
        // Applied before the cut, to a fresh copy of the fixture for each case.
        Edits edits;
        std::string cutAt;    // when set, the file ends right before this text
        std::string message;  // the text between "!Error: " and ", press key"
    };
    const std::string head = "Bad header line 31 of data.frc, ";
    const std::vector<Case> cases = {
        {"no number of FORCs", {{"Number of FORCs: 3\n", ""}}, "",
         "Bad header line 30 of data.frc, the header before the data table has no \"Number of FORCs\" line: " +
             Table},
        {"no field step", {{"Field step size: 100 mT\n", ""}}, "",
         "Bad header line 30 of data.frc, the header before the data table has no \"Field step size\" line: " +
             Table},
        {"number of FORCs no number", {{"Number of FORCs: 3", "Number of FORCs: many"}}, "",
         "Bad header line 21 of data.frc, the Number of FORCs is no whole number: Number of FORCs: many"},
        {"field step that overflows", {{"Field step size: 100 mT", "Field step size: 3e38 kOe"}}, "",
         "Bad header line 24 of data.frc, the value of Field step size is too large a field: Field step size: 3e38 kOe"},
        {"field step in gauss", {{"Field step size: 100 mT", "Field step size: 100 G"}}, "",
         "Bad header line 24 of data.frc, unknown field unit \"G\" of Field step size: Field step size: 100 G"},
        {"field unit of the table", {{"vs Field (\xB5" "0H) [T]", "vs Field (\xB5" "0H) [mT]"}}, "",
         head + "unknown field unit [mT] (T or Oe are read): ##DATA TABLE Moment (m) [" + Am2 +
             "] vs Field (\xB5" "0H) [mT]"},
        {"moment unit of the table", {{"Moment (m) [" + Am2 + "] vs", "Moment (m) [Am] vs"}}, "",
         head + "unknown moment unit [Am] (" + Am2 + " or emu are read): ##DATA TABLE Moment (m) [Am] vs Field (\xB5" "0H) [T]"},
        {"units of two systems", {{"Moment (m) [" + Am2 + "] vs", "Moment (m) [emu] vs"}}, "",
         head + "moment unit [emu] and field unit [T] are of two unit systems: ##DATA TABLE Moment (m) [emu] vs "
                "Field (\xB5" "0H) [T]"},
        {"no vs", {{"] vs Field", "] and Field"}}, "",
         head + "a data table line without \" vs \" (it should read \"##DATA TABLE Moment (m) [unit] vs Field (H) "
                "[unit]\"): ##DATA TABLE Moment (m) [" + Am2 + "] and Field (\xB5" "0H) [T]"},
        {"column in another unit", {{"Field (\xB5" "0H) [T],", "Field (\xB5" "0H) [mT],"}}, "",
         "Bad header line 32 of data.frc, column \"Field (\xB5" "0H) [mT]\" is not in the unit of the data table "
         "line: Step,Iteration,Segment,Field (\xB5" "0H) [mT],Moment (m) [A\xB7m\xB2],Time Stamp [s],Fiel..."},
        {"no segment column", {{"Iteration,Segment,", "Iteration,Part,"}}, "",
         "Bad header line 32 of data.frc, no Segment column in the column row: Step,Iteration,Part,Field (\xB5"
         "0H) [T],Moment (m) [A\xB7m\xB2],Time Stamp [s],Field St..."},
        {"ends in the header", {}, "##DATA", "data.frc ends before its data table (the line \"##DATA TABLE\")"},
        {"ends before the column row", {}, "Step,", "data.frc ends before the column row of its data table"},
        {"segment out of order", {{"4,0,3,", "4,0,5,"}}, "",
         "Bad data line 39 of data.frc, segment 5 out of order, segment 3 expected: 4,0,5,0.19995,1.02E-05,4.6,GOOD,GOOD"},
        {"calibration segment missing", {{"6,0,4,0.29985,1.1552817254763294E-05,6.2,GOOD,GOOD\n\n", ""}}, "",
         "Bad data line 42 of data.frc, segment 5 out of order, segment 4 expected: 7,0,5,0.10008,8.5E-06,7.7,GOOD,GOOD"},
        {"missing column", {{"4,0,3,0.19995,1.02E-05,4.6,GOOD,GOOD", "4,0,3,0.19995,1.02E-05,GOOD,GOOD"}}, "",
         "Bad data line 39 of data.frc, 7 columns where the column row has 8: 4,0,3,0.19995,1.02E-05,GOOD,GOOD"},
        {"extra column", {{"4,0,3,0.19995,1.02E-05,4.6,GOOD,GOOD", "4,0,3,0.19995,1.02E-05,4.6,GOOD,GOOD,1"}}, "",
         "Bad data line 39 of data.frc, more than the 8 columns of the column row: 4,0,3,0.19995,1.02E-05,4.6,GOOD,GOOD,1"},
        {"moment no number", {{"4,0,3,0.19995,1.02E-05,", "4,0,3,0.19995,1.02E-0x5,"}}, "",
         "Bad data line 39 of data.frc, moment 1.02E-0x5 is not a finite number: 4,0,3,0.19995,1.02E-0x5,4.6,GOOD,GOOD"},
        {"segment no number", {{"4,0,3,", "4,0,three,"}}, "",
         "Bad data line 39 of data.frc, segment three is not a whole number: 4,0,three,0.19995,1.02E-05,4.6,GOOD,GOOD"},
        {"cut inside the last row", {}, ",8.5,GOOD,GOOD",
         "Bad data line 47 of data.frc, 5 columns where the column row has 8: 10,0,5,0.29994,1.152E-05"},
        {"more FORCs than announced", {{"Number of FORCs: 3", "Number of FORCs: 2"}}, "",
         "More FORCs than specified in header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = Apply(Fixture(LS), c.edits);
        if (!c.cutAt.empty()) text = CutBefore(text, c.cutAt);
        RunResult r = ReadDataFile(text);
        EXPECT_EQ(r.status, 1) << r.out;
        // The added line end pins the end of the message, so extra text after the expected wording
        // fails the case.
        ExpectInOrder(r.out, {FatalText(c.message) + "\n"});
    }
}

// The MicroMag-style export names the software on its third line; its
// INSTRUMENT lines may stand there without the block's name line.
TEST(ReadLakeShore, MicroMagStyleExport) {
    // Used both as the line put into the file and as the text the reader has to echo.
    const std::string generated = "Generated by Lake Shore 8600 series VSM software version 1.3";
    // Line ends are made plain first because the second case searches for text that runs over
    // several lines with "\n" between them, which would not match CR LF.
    const std::string mm = FromCrLf(Fixture(MM));
    struct Case {
        const char* what;
        Edits edits;
        std::vector<std::string> wanted;
    };
    // The second case removes the INSTRUMENT line itself, so the block's entries follow the
    // software line directly. "ReadINSTRUMENT |" is expected all the same, which shows that the
    // block was still recognised.
    const std::vector<Case> cases = {
        {"with the block name", {{"Configuration: AGM", generated}},
         {"Read " + generated + "\n", "ReadINSTRUMENT |", "Units:cgs", "ABCRead 3 FORCs, Found 6 points"}},
        // In SI, so that a unit line passed over shows in the column titles.
        {"without the block name",
         {{"Configuration: AGM\n\nINSTRUMENT\n", generated + "\n"},
          {"Units of measure    cgs", "Units of measure    Hybrid SI"},
          {"(Oe)           (emu)", "(T)           (Am\xB2)"}},
         {"Read " + generated + "\n", "ReadINSTRUMENT |", "Units:Hybrid SI", "ABCRead 3 FORCs, Found 6 points"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = ReadDataFile(Apply(mm, c.edits));
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
        ExpectInOrder(r.out, c.wanted);
    }
}

// One hysteron written as a Lake Shore file: the density is 2 ms / h^2 in
// one cell and 0 in every other.
TEST(ReadLakeShore, SingleHysteronGivesItsOneCell) {
    // Without python3 the test returns here and checks nothing.
    if (!RequireTool("python3")) return;
    const std::string dir = MakeTempDir();
    const std::string cmd = "python3 '" + SourcePath("tools/forcgen.py") +
                            "' --kind lakeshore --units hybrid --crlf --points 100 --hmax 0.05 --step 0.005"
                            " --hysteron 0.01,0.03,2.5e-6 -o '" + dir + "/one.txt' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The script names its data file without a path, so it has to run with dir as its directory.
    // The density file takes its name from the data file: one.txt gives one_dens.csv.
    WriteFile(dir + "/one.scrpt", "AGM_Read one.txt KEEP_FIRST 0\nwriteDensity\nQuit\n");
    const RunResult r = RunTalvex({"one.scrpt"}, dir, "x");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
    std::istringstream rows(ReadFile(dir + "/one_dens.csv"));
    std::string line;
    // Takes the title row off the stream so that the loop counts data rows only.
    std::getline(rows, line);
    EXPECT_EQ(line.rfind("H1 (T),H2 (T),HRf (T),HRg (T)", 0), 0u) << line;
    int lit = 0, cells = 0;
    while (std::getline(rows, line)) {
        ++cells;
        const double dens = std::strtod(line.c_str() + line.rfind(',') + 1, nullptr);
        // Compares with exactly 0 on purpose: even a tiny rounding residue in another cell would
        // count as lit and fail the test.
        if (dens == 0) continue;
        ++lit;
        // Here 2 * 2.5e-6 / 0.005^2 = 0.2. At the cell's four corners the moment is +ms three
        // times and -ms once, on the lower FORC before it switches up, so the mixed difference has
        // the size 2 ms.
        EXPECT_NEAR(dens, 2 * 2.5e-6 / (0.005 * 0.005), 1e-4) << line;
        // The hysteron is down on the FORCs reversing below Hlo = 0.01 and
        // switches up at fields above Hhi = 0.03.
        double h1, h2, hrf, hrg;
        // All four fields must be read before use, since the variables start out uninitialised.
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf", &h1, &h2, &hrf, &hrg), 4) << line;
        // The 1e-6 settles which side a grid field equal to a switching field falls on. For grid
        // fields at multiples of 0.005, the cell lies between h1 = 0.03 and h2 = 0.035, and below
        // between hrg = 0.005 and hrf = 0.01.
        EXPECT_TRUE(h1 < 0.03 + 1e-6 && 0.03 + 1e-6 < h2) << line;
        EXPECT_TRUE(hrg < 0.01 - 1e-6 && 0.01 - 1e-6 < hrf) << line;
    }
    // Guards against a nearly empty output file: one holding just the right row would pass the
    // other checks.
    EXPECT_GT(cells, 50);
    EXPECT_EQ(lit, 1);
}
