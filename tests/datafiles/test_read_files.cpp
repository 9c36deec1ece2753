// End-to-end reading of data files: "AGM_Read" on hand-written files of every
// kind and on broken variants of them, checking counts, messages and stops.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "datafiles/reader_test_util.h"

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

// Runs the edits in list order, each on the result of the one before, so a later edit sees what an
// earlier one put in. An empty list returns the text as it came, which is what the cases that
// merely cut a file short rely on.
std::string Apply(std::string text, const Edits& edits) {
    for (const auto& e : edits) text = Edit(text, e.first, e.second);
    return text;
}

// The tables below quote these fixtures letter for letter, down to runs of blanks, and many
// expected messages name a line by its number. Adding, dropping or re-spacing a header line in a
// fixture therefore means going through the edits and line numbers of the cases that use it.
const char* const MM = "micromag_forc.frc";
const char* const HY = "micromag_hyst.hys";
const char* const VF = "vsm_forc.txt";
const char* const VE = "vsm_forc_estimate.txt";
const char* const CS = "vsm_data.dat";
const char* const S15 = "series15_cgs.frc";
const char* const S15H = "series15_hybrid_crlf.frc";

}  // namespace

// Reads the fixtures unedited and checks three things of each run: it ends with status 0, no
// "!Error" is printed, and the listed pieces of output come in the listed order.
TEST(ReadDataFiles, EveryKindReadsWithItsCounts) {
    struct Case {
        const char* fixture;
        // Pieces of the program's output in the order they must be printed. A piece that spans a
        // line end or joins two messages, such as "ABCRead 3 FORCs", also pins that nothing is
        // printed between its parts.
        std::vector<std::string> wanted;
    };
    // The letters before "Read 3 FORCs" are the progress marks, one per FORC, with no line end
    // after them. The summary goes on with "Found 6 points, allocated space for 9" when room is
    // left over; when the points fill the arrays it stops after "FORCs, ". In the comma-separated
    // file a stray row after the first FORC prints its own message, so the marks are split into
    // "A" and, on the next line, "BC". Its room is 6 points plus 2 for each of 3 FORCs, 12.
    const std::vector<Case> cases = {
        {MM,
         {"ReadINSTRUMENT |", "Units:cgs", "Read SlopeCorrection = 0.00015", "Read NForc=3",
          "Read NData=9", "Done Reading SCRIPT block, at data",
          "Done reading headers; NForcF=3, NData estimate is 9, SlopeCorrection=0.00015",
          "Increase NData to 9", "Done reading AGM file headers",
          "ABCRead 3 FORCs, Found 6 points, allocated space for 9\n"}},
        {HY,
         {"Units:Hybrid SI", "Hysteresis mode NOT recently debugged, press key",
          "Read seg # 1 init. field=1, index =5", "Read seg # 2 init. field=-1, index =10",
          "Done reading headers; NForcF=2, NData estimate is 10", "ABRead 2 FORCs, \n"}},
        // NData is exactly the number of points and XtraPts is 0: the arrays
        // are full after the last point, which is no reason to stop.
        {VF,
         {"Date data taken  12/14/2015", "Filename \"sample.dat\"", "Read Hb1=-100", "Read HNcr=100",
          "Read NForc=3", "No slope correction", "Read NData=6", "Increase NData to 6",
          "ABCRead 3 FORCs, \n"}},
        {CS,
         {"Read:TITLE,FORC test sample", "Read [Data], next is header line",
          "Found Comment header, rest=\n", "Found time stamp header, rest= Stamp (sec)",
          "Set HCol=3, units=0", "Done reading header row; HCol=3, MCol=4", "Read NForcF=3",
          "Read NData=6", "Read HNcr=100", "Read slope correction = 0.00015",
          "At BEGINFORC, return from ReadHeaders", "Increase NData to 12",
          "ALine not part of FORC:,2.0,300,5000,1.0e-3,1e-7\nBCRead 3 FORCs, Found 6 points, "
          "allocated space for 12\n"}},
        {S15,
         {"Read MicroMag 2900/3900 Data File (Series 0015)\n",
          "Reading MicroMag Series 0015 FORC file", "Units:cgs", "Date data taken  05/19/2010",
          "Filename \"\"", "Read Hb1=-100", "Read HNcr=100", "Read NForc=3", "Read SmoothingF=3",
          "No slope correction", "Read NData=9", "Increase NData to 9",
          "ABCRead 3 FORCs, Found 6 points, allocated space for 9\n"}},
        {S15H,
         {"Read MicroMag 2900/3900 Data File (Series 0015) First-order reversal curves\n",
          "Reading MicroMag Series 0015 FORC file", "Units:Hybrid SI", "Filename \"sample",
          "Slope correction =0.0125", "ABCRead 3 FORCs, Found 6 points, allocated space for 9\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        RunResult r = ReadDataFile(Fixture(c.fixture));
        EXPECT_EQ(r.status, 0);
        // Looked for apart from the status, so that an error text in a run that still ended with 0
        // does not pass unseen. The whole output goes with the failure.
        EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
        ExpectInOrder(r.out, c.wanted);
    }
}

// Reads each fixture twice, once as stored and once with the other kind of line end, and wants the
// same output to the last character. That covers counts, echoed header values and room, not just
// the final summary.
TEST(ReadDataFiles, CrLfLineEndsReadExactlyAsLf) {
    // (Not the estimate file: its header asks more room than the file can
    // hold, and that room is told from the file's size in bytes.)
    for (const char* f : {MM, HY, VF, CS, S15, S15H}) {
        SCOPED_TRACE(f);
        std::string text = Fixture(f);
        // The fixtures are stored with either kind of line end, so the direction of the conversion
        // is chosen from the text itself and not from the file's name. Converting all of them one
        // way would compare some files with themselves.
        bool crlf = text.find("\r\n") != std::string::npos;
        RunResult a = ReadDataFile(text);
        RunResult b = ReadDataFile(crlf ? FromCrLf(text) : ToCrLf(text));
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(b.status, 0);
        // Compared whole, so a carriage return left at the end of an echoed value, which is hard
        // to see in a listing, makes the two runs differ.
        EXPECT_EQ(a.out, b.out);
    }
}

// Covers a header whose NData is 99999, which the reader takes as "not given" and replaces by an
// estimate from the field limits, the step HNcr and the smoothing. Three runs vary one thing at a
// time: the plain file, extra points per FORC, and smoothing.
TEST(ReadDataFiles, NDataEstimateFromFieldLimits) {
    // Hb -100..100, Hc 0..200, HNcr 10, no smoothing: 2*20*(10+20) = 1200,
    // and 2 extra points for each of the 20 announced FORCs.
    RunResult plain = ReadDataFile(Fixture(VE));
    EXPECT_EQ(plain.status, 0);
    // The last piece stops short of the number after "allocated space for": the 1200 points are
    // more than a file this small can hold, so the final room depends on its size in bytes and
    // would change with any edit to the fixture.
    ExpectInOrder(plain.out, {"Read NData=99999", "NData unspecified(99999), set=0 & try to get later",
                              "estimating NData from Hb,Hc: 1200Estimating NData=1200",
                              "Increase NData to 1200",
                              "ABRead 2 FORCs, fewer than NForc = 20 promised!\n"
                              "Read 2 FORCs, Found 3 points, allocated space for "});
    // The extra points are added after the estimate: "Estimating NData" still says 1200, and the
    // room becomes 1200 + 2*20 = 1240. The 20 is the count the header announces, not the 2 FORCs
    // the file really has.
    RunResult extra = ReadDataFile(Fixture(VE), "data.frc", "SetGlobal XtraPts 2\n");
    EXPECT_EQ(extra.status, 0);
    ExpectInOrder(extra.out, {"Estimating NData=1200", "Increase NData to 1240"});
    // Smoothing widens both ranges: Nb = 20+2, Nc = 20+4, 2*24*(12+22) = 1632.
    RunResult smooth = ReadDataFile(Edit(Fixture(VE), "Smoothing = 0", "Smoothing = 2"));
    // Both estimates follow 2*Nc*(Nc/2 + Nb). Without smoothing Nc and Nb are 20, which gives
    // 40*(10+20); with smoothing 2 the halved Nc is the 12 and Nb the 22, which gives 48*34 =
    // 1632.
    ExpectInOrder(smooth.out, {"Read SmoothingF=2", "Estimating NData=1632"});
}

// Damages one fixture per case, by edits, by cutting its end off, or both, and wants the run to
// end with status 1 and the exact stop message. The table follows the order of reading:
// recognition, header blocks, keyword headers, comma-separated headers, then data.
TEST(ReadDataFiles, BrokenFilesStopWithTheirMessage) {
    struct Case {
        const char* what;
        const char* fixture;
        // Made before the cut, so cutAt is looked up in the edited text.
        Edits edits;
        std::string cutAt;    // when set, the file ends right before this text
        std::string message;  // the text between "!Error: " and ", press key"
        std::string also = "";  // printed before the stop
    };
    // The line that closes a MicroMag file. It serves as the place to cut and as part of the
    // expected message, so the two cannot drift apart. The case that writes "Data file ends" with
    // a small f shows that the comparison minds capitals.
    const std::string end = "MicroMag 2900/3900 Data File ends";
    // Line numbers in the messages count from 1 at the top of the edited file. A long text is
    // quoted up to 77 characters and then "...", with line feeds shown as '?': in the first case
    // the title has 23 characters, so 54 question marks follow, 23 + 54 = 77. Its 70000 line feeds
    // take the search for ';' past 65536 characters though no single line is long.
    const std::vector<Case> cases = {
        // The title's text up to its ';' may span lines, within the line limit.
        {"no ';' after the title", MM, {{"Direct moment vs. field;", "Direct moment vs. field" + std::string(70000, '\n')}},
         "", "No ';' within 65536 characters of the second line of data.frc: Direct moment vs. field" +
                 std::string(54, '?') + "..."},
        // recognition
        {"first line", VF, {{";Quantum Design VSM FORC", "Hello"}}, "",
         "Bad AGMode in file:Hello (data.frc is of no known kind: its first line must begin \"MicroMag "
         "2900\", \";Quantum Design VSM FORC\", \"[Header]\" or \"#RUN ON SOFTWARE VERSION:\")"},
        {"sub mode", MM, {{"; First-order reversal curves", "; Remanence curves"}}, "",
         "Bad SubMode in fileRemanence curves"},
        {"no blank after vs.", MM, {{"vs. field", "vs.field"}}, "",
         "CheckScript: begins Direct moment vs.field, should be Direct moment vs. field"},
        {"VSM FORC second line", VF, {{"First-order reversal curves", "Reversal curves"}}, "",
         "CheckScript: begins Reversal curves, should be First-order reversal curves"},
        // MicroMag blocks
        {"block letter", MM, {{"SETTINGS", "ZETTINGS"}}, "",
         "in AGM file line, Unrecognized 1st character Z"},
        {"S block", MM, {{"SETTINGS", "SOTTINGS"}}, "", "Unrecognized block header SOTTINGS"},
        {"ends in a skipped block", MM, {}, "Moment range", "Error reading AGM file nearSETTINGS"},
        {"ends between blocks", MM, {}, "SCRIPT\n",
         "in AGM file line, Unrecognized 1st character (end of file)"},
        {"SI alone", MM, {{"Units of measure    cgs", "Units of measure    SI"}}, "",
         "Unrecognized unit system"},
        {"ends in INSTRUMENT", MM, {}, "Temperature in", "AGM file ends inside its INSTRUMENT block"},
        {"ends in PROCESSING", MM, {}, "Slope correction", "AGM file ends inside its PROCESSING block"},
        {"slope no number", MM, {{"Slope correction    +1.500000E-04", "Slope correction    steep"}},
         "", "Read error in AGM file"},
        {"VIEWPORT line", MM, {{"Show X-axis?", "Xaxis"}}, "", "Unrec. char in VIEWPORT block"},
        {"ends in VIEWPORT", MM, {}, "Show X-axis?", "Unrec. char in VIEWPORT block"},
        {"ends in SCRIPT", MM, {}, "Includes Msi", "Bad input file in ReadSCRIPT"},
        {"NCrv in SCRIPT", MM, {{"NForc               3", "NCrv 3"}}, "",
         "Unrecognized character in NCrv"},
        {"H word in SCRIPT", MM, {{"HSat ", "HXat "}}, "", "Unrecognized character in HXat"},
        {"N word in SCRIPT", MM, {{"NForc               3", "Nothing 3"}}, "",
         "Unrecognized character in Nothing"},
        {"Segments capitalised", MM, {{"Number of segments", "Number of Segments"}}, "",
         "Unrec. line:NumberofSegments"},
        {"data count no number", MM, {{"Number of data      9", "Number of data      many"}}, "",
         "after Number of Data lineNumber"},
        {"Msi answered yes", MM, {{"Msi(H)?    No", "Msi(H)?    Yes"}}, "", "What is Msi(h)???"},
        {"hysteresis loop answered yes", MM, {{"loop?  No", "loop?  Yes"}}, "",
         "Includes hysteresis loop? Odd"},
        {"Includes what", MM, {{"Includes magnetization?", "Includes remanence?"}}, "",
         "Unrec. char after 'Includes'"},
        {"Hysteresis line in a FORC file", MM, {{"PauseCal", "Hysteresis loop? yes\nPauseCal"}}, "",
         "word Hysteresisonly allowed here in PMC_Hyst mode!"},
        {"cgs units line with T", MM, {{"(Oe)", "(T)"}}, "", "CheckScript: begins (T), should be (Oe)"},
        {"NForc in a loop file", HY, {{"HSat ", "NForc 3\nHSat "}}, "",
         "word NForc not allowed in PMC_Hyst mode, only FORC or RFORC!"},
        {"segment number", HY, {{"     2,+1.0", "     3,+1.0"}}, "", "Segment number wrong"},
        {"SI units line with Oe", HY, {{"(T)            (Am", "(Oe)            (Am"}}, "",
         "CheckScript: begins (Oe), should be (T)"},
        // keyword header
        {"F word", VF, {{"Field range", "Fiald range"}}, "", "Unrecognized command in data file:Fiald"},
        {"Hb3", VF, {{"Hb2 = 100", "Hb3 = 100"}}, "", "Bad char after Hb: Hb3"},
        {"Hcx", VF, {{"Hc2 = 200", "Hcx = 200"}}, "", "Bad char after Hc: Hcx"},
        {"units SI", VF, {{"Units of measure: cgs", "Units of measure: SI"}}, "", "Unrecognized units SI"},
        {"99999 without Hc2", VF, {{"Hc2 = 200", "Hc2 = 0"}, {"NData = 6", "NData = 99999"}}, "",
         "NData=99999 and can't estimate from Hb,Hc!"},
        {"unknown line", VF, {{"Orientation = 0", "Xtra = 0"}}, "", "Unrecognized line Xtra"},
        {"date with 0 in a VSM FORC file", VF, {{"12/14/2015", "01/14/2015"}}, "",
         "Unrecognized line 01/14/2015"},
        {"no NData line", VF, {}, "NData = 6",
         "AGM file data.frc ends before the NData line of its header", "BL\n"},
        {"value no number", VF, {{"HNcr = 100", "HNcr = fast"}}, "",
         "Bad value of HNcr in AGM file header: fast"},
        {"Hc1 with estimate", VE, {{"Hc1 = 0", "Hc1 = 5"}}, "", "Hc1!=0!"},
        {"estimate without HNcr", VE, {{"HNcr = 10", "HNcr = 0"}}, "",
         "Can't estimate NData from Hb1=-100.000000, Hb2=100.000000, Hc2=200.000000, HNcr=0.000000"},
        // comma-separated header
        {"Magnetic", CS, {{"Magnetic Field (Oe)", "Magnetic field (Oe)"}}, "",
         "'Magnetic' line bad:Magnetic field (Oe)"},
        {"field unit", CS, {{"Field (Oe)", "Field (kOe)"}}, "", "Unrecognized field units"},
        {"emu with T", CS, {{"Field (Oe)", "Field (T)"}}, "", "Moment units wrong"},
        {"no H column", CS, {{"Magnetic Field (Oe)", "Field (Oe)"}}, "", "Found no H column"},
        {"no M column", CS, {{"Moment (emu)", "Signal (emu)"}}, "", "Found no M column"},
        {"unquoted comment", CS, {{"\"NFORC:3\"", "NFORC:3"}}, "", "non-comment before FORCs:NFORC:3"},
        {"preamble keyword", CS, {{"INFO,VSM", "INFX,VSM"}}, "",
         "CheckScript: begins INFX,VSM,APPNAME, should be INFO"},
        {"no BEGINFORC", CS, {}, "\"BEGINFORC\"", "data.frc not open! No call to ReadHeaders?"},
        {"ends inside the preamble", CS, {}, "5966800", "data.frc not open! No call to ReadHeaders?"},
        {"moment before field", CS, {{"Magnetic Field (Oe),Moment (emu)", "Moment (emu),Magnetic Field (Oe)"}},
         "", "Can't read the data of data.frc with field column 4 and moment column 3: the field "
             "must come after the first column and before the moment"},
        {"no column row", CS, {{"[Data]\nComment,Time Stamp (sec),Temperature (K),Magnetic Field "
                                "(Oe),Moment (emu),M. Std. Err. (emu)\n", "\n"}},
         "", "Can't read the data of data.frc with field column -1 and moment column -1: the field "
             "must come after the first column and before the moment"},
        // data
        {"MicroMag data without comma", MM, {{"+1.000000E+02,-5.000000E-04", "+1.000000E+02;-5.000000E-04 x"}},
         "", "Bad data line 47 of data.frc, no comma after the field: +1.000000E+02;-5.000000E-04 x"},
        {"MicroMag without end line", MM, {}, end,
         "AGM file data.frc ends before its line \"" + end + "\""},
        {"calibration without blank line", MM, {{"+1.010000E-03\n\n", "+1.010000E-03\n"}}, "",
         "No blank line after saturation segment:+0.000000E+00,-6.000000E-04."},
        {"MicroMag arrays too small", MM, {{"Number of data      9", "Number of data      5"}}, "",
         "More points in data.frc than the 5 its header makes room for",
         "Too many points, iPoint=5=5\n"},
        {"moment no number", MM, {{"+0.000000E+00,-6.000000E-04", "+0.000000E+00,abc"}}, "",
         "Bad data line 51 of data.frc, moment abc is not a finite number: +0.000000E+00,abc"},
        {"end line", MM, {{end, "MicroMag 2900/3900 Data file ends"}}, "",
         "CheckScript: begins MicroMag 2900/3900 Data file ends, should be " + end},
        {"more FORCs than NForc", MM, {{"NForc               3", "NForc               2"}}, "",
         "More FORCs than specified in header", "FORC 3 of data.frc, ending before line 60, is past the 2 FORCs of its header\n"},
        {"loop without end line", HY, {}, end,
         "AGM file data.frc ends before its line \"" + end + "\""},
        {"VSM FORC without comma", VF, {{"100,-5.0e-4,300", "100;-5.0e-4,300"}}, "",
         "Bad data line 36 of data.frc, no comma after the field: 100;-5.0e-4,300"},
        {"dummy calibration", VF, {{"0,0,300\n\n100", "1,0,300\n\n100"}}, "", "!",
         "Dummy calibration line should have 0,0; H=1,M=0\n"},
        {"VSM FORC arrays too small", VF, {{"NData = 6", "NData = 5"}}, "",
         "More points in data.frc than the 5 its header makes room for",
         "Too many points, iPoint=5=5\n"},
        {"more FORCs than NCrv", VF, {{"NCrv = 3", "NCrv = 2"}}, "", "More FORCs than specified in header",
         "FORC 3 of data.frc, ending before line 49, is past the 2 FORCs of its header\n"},
        {"NCrv 0", VF, {{"NCrv = 3", "NCrv = 0"}}, "", "More FORCs than specified in header"},
        {"VSM FORC ends inside a FORC", VF, {}, "100,2.0e-4,300", "AGM file data.frc ends inside a FORC"},
        {"blank row between FORCs", CS, {{"\"note\",,,,,\n", "\n"}}, "", "Blank line in input file",
         "Line 26 of data.frc is blank between FORCs\n"},
        {"row between FORCs", CS, {{"\"note\",,,,,", "note,,,,,"}}, "", "note,,,,,"},
        {"csv ends inside a FORC", CS, {}, "\"ENDFORC\",,,,,\n\"note\"", "AGM file data.frc ends inside a FORC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The line ends are made plain first because many edits and cut texts contain "\n" and
        // would not match a file stored with CR LF.
        std::string text = FromCrLf(Fixture(c.fixture));
        text = Apply(text, c.edits);
        if (!c.cutAt.empty()) {
            std::size_t p = text.find(c.cutAt);
            // Ends the test if the cut text is missing. Without it, substr with npos would keep
            // the whole file, and the case would try an undamaged one.
            ASSERT_NE(p, std::string::npos);
            text = text.substr(0, p);
        }
        RunResult r = ReadDataFile(text);
        EXPECT_EQ(r.status, 1) << r.out;
        // The text in `also` has to come before the stop, which shows that the detail line is
        // printed while the run is still going. The line end after the stop text pins that nothing
        // else follows on that line.
        ExpectInOrder(r.out, {c.also, FatalText(c.message) + "\n"});
    }
}

// Two ways in which AGM_Read cannot open its file, a name that does not exist and a second read
// within one run. Both give the same message, so the second case must also show where in the run
// it came.
TEST(ReadDataFiles, OpeningStops) {
    // No file is made for this run, so the name in the script leads nowhere.
    RunResult missing = RunScript("AGM_Read none.frc KEEP_FIRST 0\nQuit\n");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find(FatalText("Couldn't open none.frc for reading")), std::string::npos);
    // The file stays open after reading: a second file in the same run is refused.
    RunResult twice = RunScript("AGM_Read data.frc KEEP_FIRST 0\nAGM_Read data.frc KEEP_FIRST 0\nQuit\n",
                                {{"data.frc", Fixture(VF)}});
    EXPECT_EQ(twice.status, 1);
    // The file is there and readable, as the first read proves by getting to its summary. Wanting
    // that summary before the stop makes sure it is the second command that was refused, not the
    // first.
    ExpectInOrder(twice.out, {"ABCRead 3 FORCs", FatalText("Couldn't open data.frc for reading")});
}

// The counterpart of the broken files: departures from the usual layout that must still read to
// the end with status 0. Most print a notice, and the table pins that notice together with the
// counts that follow from it.
TEST(ReadDataFiles, LayoutVariantsThatRead) {
    struct Case {
        const char* what;
        const char* fixture;
        Edits edits;
        std::vector<std::string> wanted;
    };
    // Some counts show what a variant costs. With the blank line after 0,0 missing, the data line
    // met in its place is used up, so 5 points are found while room for 6 was made. Without an
    // NForc line the reader goes on with 50 FORCs, reads the 3 that are there and says so. The
    // byte-order mark case wants "Read ;Quantum" with nothing in between, so the mark must be gone
    // before the line is echoed.
    const std::vector<Case> cases = {
        {"segments not twice NForc", MM, {{"Number of segments  6", "Number of segments  5"}},
         {"NSegs=5 should be twice NForc= 3 and it isn't! Will reserve space for larger.",
          "ABCRead 3 FORCs, Found 6 points"}},
        {"no NForc line", MM, {{"NForc               3\n", ""}},
         {"Done reading headers; NForcF=50",
          "ABCRead 3 FORCs, fewer than NForc = 50 promised!\nRead 3 FORCs, Found 3 FORCs, tho file "
          "promised 50\nWe'll assume you deleted some bad ones\nFound 6 points, allocated space for 9"}},
        {"Adjusted title line", MM, {{"      Field", "   Adjusted       Adjusted\n      Field"}},
         {"Read 'Adjusted' line, had string Adjusted", "ABCRead 3 FORCs, Found 6 points"}},
        {"sub mode on the next line", MM, {{"; First-order", ";\n   First-order"}},
         {"ABCRead 3 FORCs, Found 6 points"}},
        {"slope correction N/A", MM, {{"Slope correction    +1.500000E-04", "Slope correction    N/A"}},
         {"SlopeCorrection=0\n", "ABCRead 3 FORCs"}},
        // A field that does not rise by more than 5 % of HNcr is dropped; the
        // next point is compared with the one kept before it.
        {"close point", MM, {{"+0.000000E+00,-2.000000E-04\n", "+0.000000E+00,-2.000000E-04\n+3.000000E+00,-1.000000E-04\n"}},
         {"Skipping point with with H=0,M=-0.0002, too close to next point at H=3,M = -0.0001, # 4",
          "Read 3 FORCs, Found 6 points"}},
        {"falling field", MM, {{"+0.000000E+00,-2.000000E-04\n", "+0.000000E+00,-2.000000E-04\n-3.000000E+01,-1.000000E-04\n"}},
         {"Skipping point with with H=0,M=-0.0002, too close to next point at H=-30", "Found 6 points"}},
        // A Series 0015 title followed by the block header's second line is
        // read as the block header it is.
        {"block header with Series 0015 title", MM, {{"(Series 0016)", "(Series 0015)"}},
         {"ReadINSTRUMENT |", "ABCRead 3 FORCs, Found 6 points"}},
        {"loop ends without empty line", HY, {{"+2.000000E-06\n\nMicroMag", "+2.000000E-06\nMicroMag"}},
         {"ABRead 2 FORCs, \n"}},
        {"loop with empty lines between segments", HY, {{"-2.000000E-06\n\n-1.0", "-2.000000E-06\n\n\n\n-1.0"}},
         {"ABRead 2 FORCs, \n"}},
        {"dummy calibration without blank line", VF, {{"0,0,300\n\n100,-5.0e-4", "0,0,300\n100,-5.0e-4"}},
         {"AShould be blank line after 0,0\nBCRead 3 FORCs, Found 5 points, allocated space for 6"}},
        {"VSM FORC ends at a text line", VF, {{"100,2.0e-4,300\n\n", "100,2.0e-4,300\n\nEnd of data\n"}},
         {"ABCFile ends with: End of data\nRead 3 FORCs"}},
        // NDATA 0, no estimate: the two extra points per FORC of a csv file
        // make room for exactly the 6 points.
        {"csv filled exactly", CS, {{"\"NDATA 6\"", "\"NDATA 0\""}},
         {"Estimating NData=0", "Increase NData to 6", "BCRead 3 FORCs, \n"}},
        {"csv colon before NDATA", CS, {{"\"NDATA 6\"", "\"NDATA:6\""}},
         {"Read NData=0", "Estimating NData=0", "Increase NData to 6"}},
        {"VSM FORC with a byte-order mark", VF, {{";Quantum Design VSM FORC", "\xEF\xBB\xBF;Quantum Design VSM FORC"}},
         {"Read ;Quantum Design VSM FORC\n", "Read 3 FORCs"}},
        {"csv blank inside BEGINFORC", CS, {{"\"note\"", "\"BEGINFORC \""}}, {"BCRead 3 FORCs, Found 6 points"}},
        // Counts are read whole: an exponent is part of the number (room is
        // then made for what the file can hold).
        {"count with an exponent", MM, {{"Number of data      9", "Number of data      4e9"}},
         {"Read NData=4000000000", "The header asks room for 3999999997 points, more than data.frc",
          "ABCRead 3 FORCs, Found 6 points"}},
        {"whole count written as a decimal", VF, {{"NData = 6", "NData = 6.0"}}, {"Read NData=6", "ABCRead 3 FORCs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = ReadDataFile(Apply(FromCrLf(Fixture(c.fixture)), c.edits));
        EXPECT_EQ(r.status, 0) << r.out;
        ExpectInOrder(r.out, c.wanted);
    }
    // A last row that ends with the file instead of a line end must count like any other. The
    // conversion to plain line ends comes first so that dropping one character removes the whole
    // line end and leaves no carriage return behind.
    std::string noFinalLineEnd = FromCrLf(Fixture(CS));
    noFinalLineEnd.pop_back();
    RunResult r = ReadDataFile(noFinalLineEnd);
    EXPECT_EQ(r.status, 0) << r.out;
    ExpectInOrder(r.out, {"BCRead 3 FORCs, Found 6 points"});
}

// A header may announce far more points than its file can contain. The reader then cuts the room
// down to what the file's size allows, says so, and reads the data as usual. A count that is too
// small is not raised in the same way and ends in a stop.
TEST(ReadDataFiles, AbsurdPointCountsCostNoMemory) {
    struct Case {
        const char* fixture;
        Edits edits;
        // Compared as text with the number in the message. For the comma-separated file it is 6
        // above the header's count, 2 extra points for each of its 3 FORCs. It stays empty in the
        // case that expects no such message.
        const char* asked = "";  // the room the header asks for
    };
    const std::vector<Case> cases = {
        {VF, {{"NData = 6", "NData = 4000000000"}}, "4000000000"},
        {MM, {{"Number of data      9", "Number of data      4000000000"}}, "4000000000"},
        {CS, {{"\"NDATA 6\"", "\"NDATA 4000000000\""}}, "4000000006"},
        // More calibration points than data: the count must not wrap around.
        {MM, {{"Number of data      9", "Number of data      1"}, {"NForc               3", "NForc               9"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string text = Apply(FromCrLf(Fixture(c.fixture)), c.edits);
        RunResult r = ReadDataFile(text);
        // The number of edits decides which outcome is expected: one edit means a count cut down
        // and a good read, two mean the stop for lack of room. A new case with another number of
        // edits needs its own way to tell.
        if (c.edits.size() == 1) {
            EXPECT_EQ(r.status, 0) << r.out;
            // The limit is one point for every 4 bytes of the file, rounded down, plus 2; a line
            // as short as "1,2" with its line end takes 4 bytes. A file of 1000 bytes would get
            // room for 252 points. It is worked out from the edited text, since a longer count in
            // the header makes the file itself longer.
            std::string room = "room for " + std::to_string(text.size() / 4 + 2) + " points\n";
            // The same room must show up twice, in the notice and again in the final summary, so
            // the cut number is the one really used for the arrays.
            ExpectInOrder(r.out, {"The header asks room for " + std::string(c.asked) +
                                      " points, more than data.frc (" +
                                      std::to_string(text.size()) + " bytes) can hold; " + room,
                                  "Read 3 FORCs, Found 6 points, allocated space for " +
                                      std::to_string(text.size() / 4 + 2)});
        } else {
            // Room for 1 point; the file holds 6.
            EXPECT_EQ(r.status, 1) << r.out;
            // The check comes before the second point is stored: one point is in, the array of one
            // is full, and the message shows the index and the limit, both 1.
            ExpectInOrder(r.out, {"Too many points, iPoint=1=1\n",
                                  FatalText("More points in data.frc than the 1 its header makes room for")});
        }
    }
}

// Makes a request for memory fail for real. Three things have to fit together: a count the header
// reader accepts, a file big enough that the count is not cut down, and a memory limit below what
// the arrays need.
TEST(ReadDataFiles, AllocationFailureIsAFatalStop) {
    // The file's size bounds the points asked for: a sparse file of 2.1 GB
    // (no disk used) lets the header's count be asked for as it stands; a
    // memory limit makes that fail.
    std::string dir = MakeTempDir();
    // The folder, script and command are set up by hand here because the data file has to be
    // stretched after it is written and the program has to start under a shell's limit.
    WriteFile(dir + "/test.scrpt", "AGM_Read data.frc KEEP_FIRST 0\nQuit\n");
    // 500000000 points: within what the point arrays may hold, 8 GB of memory.
    std::string data = dir + "/data.frc";
    WriteFile(data, Edit(Fixture(VF), "NData = 6", "NData = 500000000"));
    // Growing the file keeps its text and adds NUL bytes that are never reached. By the rule of
    // one point per 4 bytes plus 2, this size allows 525000002 points, just over the 500000000
    // asked for. A clearly smaller file would have the count cut down and the allocation would
    // succeed.
    ASSERT_EQ(truncate(data.c_str(), 2100000000), 0);
    // The limit is in units of 1024 bytes, so about 2 GB of address space against the 8 GB needed.
    // The && keeps the program from starting without a limit if the shell refuses to set one.
    // Input comes from /dev/null so that nothing can wait at a terminal.
    std::string cmd = "cd '" + dir + "' && ulimit -v 2000000 && '" + std::string(TALVEX_EXE) +
                      "' test.scrpt < /dev/null > out.txt 2>&1";
    int status = std::system(cmd.c_str());
    std::string out = ReadFile(dir + "/out.txt");
    // "Enter prog" shows that the program itself got going. Where it cannot even start under the
    // limit, nothing can be said about its allocation, so the test is skipped and not failed.
    if (out.find("Enter prog") == std::string::npos) GTEST_SKIP() << "no run under a memory limit: " << out;
    // std::system returns a wait status, from which the exit code must be taken out. The shell
    // passes on the code of its last command, here the program.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(out.find(FatalText("Not enough memory for 500000000 points of data.frc")), std::string::npos)
        << out;
}

// A count in a header is read whole: a FORC count beyond 0 ... 65535 ends the
// run as the count check says, never as a silent 65535; a count that is not
// a whole number in range ("4e9" of an integer extraction was 4, "-1" was
// 4294967295) stops naming the line and the text.
TEST(ReadDataFiles, HeaderCountsAreReadWhole) {
    // One value in one header line is replaced per case. The run must end with status 1 whichever
    // of the two checks catches it, so `printed` carries the difference.
    struct Case {
        const char* fixture;
        std::string from;
        std::string to;
        std::string printed;
    };
    // Two checks meet here. A whole number that is no valid FORC count, such as 70000 or -1, gets
    // through the reading and is stopped by the count check, which quotes it unchanged. Text that
    // is not a whole number in the range of its field stops earlier, with line, text and range:
    // 4e10 is whole but above 4294967295, 3.5 is in range but not whole, and 6x has a letter after
    // the number.
    const std::vector<Case> cases = {
        {VF, "NCrv = 3", "NCrv = 70000", "Number of FORCs is too big:70000, max=65535\n"},
        {VF, "NCrv = 3", "NCrv = -1", "Number of FORCs is negative:-1\n"},
        {MM, "NForc               3", "NForc               70000", "Number of FORCs is too big:70000, max=65535\n"},
        {MM, "NForc               3", "NForc               -1", "Number of FORCs is negative:-1\n"},
        {CS, "\"NFORC:3\"", "\"NFORC:70000\"", "Number of FORCs is too big:70000, max=65535\n"},
        {MM, "Number of data      9", "Number of data      4.5", FatalText("Bad count in line 36 of data.frc: 4.5 (a whole number from 0 to 4294967295 is needed)") + "\n"},
        {MM, "Number of data      9", "Number of data      -1", FatalText("Bad count in line 36 of data.frc: -1 (a whole number from 0 to 4294967295 is needed)") + "\n"},
        {MM, "Number of data      9", "Number of data      4e10", FatalText("Bad count in line 36 of data.frc: 4e10 (a whole number from 0 to 4294967295 is needed)") + "\n"},
        {MM, "NForc               3", "NForc               3.5", FatalText("Bad count in line 35 of data.frc: 3.5 (a whole number from 0 to 65535 is needed)") + "\n"},
        {MM, "Number of segments  6", "Number of segments  6x", FatalText("Bad count in line 37 of data.frc: 6x (a whole number from 0 to 65535 is needed)") + "\n"},
        {VF, "NData = 6", "NData = 1e99", FatalText("Bad count in line 32 of data.frc: 1e99 (a whole number from 0 to 4294967295 is needed)") + "\n"},
        {VF, "Smoothing = 0", "Smoothing = 40000", FatalText("Bad count in line 23 of data.frc: 40000 (a whole number from -32768 to 32767 is needed)") + "\n"},
        {CS, "\"NDATA 6\"", "\"NDATA -6\"", FatalText("Bad count in line 15 of data.frc: -6 (a whole number from 0 to 4294967295 is needed)") + "\n"},
        {CS, "\"NFORC:3\"", "\"NFORC:3.5\"", FatalText("Bad count in line 14 of data.frc: 3.5 (a whole number from 0 to 65535 is needed)") + "\n"},
        {CS, "\"NFORC:3\"", "\"NFORC:-1\"", "Number of FORCs is negative:-1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        RunResult r = ReadDataFile(Edit(FromCrLf(Fixture(c.fixture)), c.from, c.to));
        EXPECT_EQ(r.status, 1) << r.out;
        ExpectInOrder(r.out, {c.printed});
    }
}

// A MicroMag FORC file has two segments per FORC: its segment count may be
// twice the FORC limit; a hysteresis loop has a curve per segment.
TEST(ReadDataFiles, SegmentCountsAreCheckedOnTheKindsLimit) {
    // Cases on both sides of the limit, so the expected status is part of the table.
    struct Case {
        const char* fixture;
        std::vector<std::pair<std::string, std::string>> edits;
        int status;
        std::string printed;
    };
    // The two lines of the MicroMag fixture that must agree, since the segment count should be
    // twice NForc. The cases that are meant to read change both together, for instance 40000 and
    // 80000.
    const std::string mmSegs = "Number of segments  6", mmForcs = "NForc               3";
    // The limit of 65535 applies to FORCs, so segments are halved first: 131070 / 2 = 65535 is the
    // largest that passes, and 131072 / 2 = 65536 is refused although NForc still says 3. For a
    // hysteresis file nothing is halved, and 70000 segments are too many as they stand. A negative
    // count is quoted as written, -2 and not -1.
    const std::vector<Case> cases = {
        {MM, {{mmForcs, "NForc               40000"}, {mmSegs, "Number of segments  80000"}}, 0,
         "Read 3 FORCs, fewer than NForc = 40000 promised!"},
        {MM, {{mmForcs, "NForc               65535"}, {mmSegs, "Number of segments  131070"}}, 0,
         "Read 3 FORCs, fewer than NForc = 65535 promised!"},
        {MM, {{mmSegs, "Number of segments  131072"}}, 1,
         "Number of FORCs (half the Number of segments) is too big:65536, max=65535\n"},
        {MM, {{mmSegs, "Number of segments  -2"}}, 1, "Number of FORCs (half the Number of segments) is negative:-2\n"},
        {HY, {{"Number of segments  2", "Number of segments  70000"}}, 1,
         "Number of segments (one curve each) is too big:70000, max=65535\n"},
    };
    for (const Case& c : cases) {
        // The last edit of each case is the one to the segment count, which makes it a fitting
        // label.
        SCOPED_TRACE(c.edits.back().second);
        std::string text = FromCrLf(Fixture(c.fixture));
        for (const auto& e : c.edits) text = Edit(text, e.first, e.second);
        RunResult r = ReadDataFile(text);
        EXPECT_EQ(r.status, c.status) << r.out;
        ExpectInOrder(r.out, {c.printed});
        // A count within the limit must not even be grumbled about: status 0 alone would let a
        // "too big" line through that did not stop the run.
        if (c.status == 0) {
            EXPECT_EQ(r.out.find("too big"), std::string::npos) << r.out;
        }
    }
}

// Names that are no regular file stop at once, naming what they are: a FIFO
// without a writer must not block the open, /dev/zero must not be read; a
// file of 2 GB without a line end stops at its first 64 KB.
TEST(ReadDataFiles, SpecialFilesAreRefusedAtOpen) {
    // The tail shared by the messages about files that open but are not recognised. The bracket it
    // closes is opened in the case's own text, just before the file's name.
    const std::string known = " is of no known kind: its first line must begin \"MicroMag 2900\", "
                              "\";Quantum Design VSM FORC\", \"[Header]\" or \"#RUN ON SOFTWARE VERSION:\")";
    // Each case makes one odd thing in a fresh folder and gives it to the program either as data
    // or as the script itself, because both are opened by name and both must be refused.
    struct Case {
        std::string name;  // made in the run's folder unless absolute
        char make;  // d directory, p FIFO, z link to /dev/zero, f file with `text`, s `text` and 2 GB of NULs, 0 nothing
        bool script;       // given as the script instead of to AGM_Read
        std::string text;
        std::string message;
    };
    // What a line of NULs looks like in a message: its first 77 characters, each shown as '?',
    // then the dots for the rest.
    const std::string nuls = std::string(77, '?') + "...";
    const std::vector<Case> cases = {
        {"dir.frc", 'd', false, "", "Can't read dir.frc: it is a directory, not a data file"},
        {"fifo.frc", 'p', false, "", "Can't read fifo.frc: it is a FIFO, not a data file"},
        {"/dev/zero", 0, false, "", "Can't read /dev/zero: it is a character device, not a data file"},
        {"/dev/null", 0, false, "", "Can't read /dev/null: it is a character device, not a data file"},
        {"dir.scrpt", 'd', true, "", "Can't read dir.scrpt: it is a directory, not a script"},
        {"fifo.scrpt", 'p', true, "", "Can't read fifo.scrpt: it is a FIFO, not a script"},
        {"zero.scrpt", 'z', true, "", "Can't read zero.scrpt: it is a character device, not a script"},
        // 2 GB of NULs after the text, as a sparse file: the line that runs
        // into them stops at 64 KB.
        {"sparse.agm", 's', false, "", "Line 1 of sparse.agm is longer than 65536 characters: " + nuls},
        {"sparse.frc", 's', false, "MicroMag 2900/3900 Data File (Series 0016)\n",
         "Line 2 of sparse.frc is longer than 65536 characters: " + nuls},
        {"sparse.scrpt", 's', true, "", "Line 1 of sparse.scrpt is longer than 65536 characters: " + nuls},
        {"sparse2.scrpt", 's', true, "Verbose off\n", "Line 2 of sparse2.scrpt is longer than 65536 characters: " + nuls},
        {"empty.frc", 'f', false, "", "Bad AGMode in file: (empty.frc" + known},
        {"plain.csv", 'f', false, "1,2\n3,4\n", "Bad AGMode in file:1,2 (plain.csv" + known},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = MakeTempDir();
        // Not used for the /dev names: their `make` is 0, so none of the steps below touches this
        // path, and the script gets the absolute name as it stands.
        std::string path = dir + "/" + c.name;
        if (c.make == 'd') {
            ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
        }
        if (c.make == 'p') {
            // Nobody opens the other end, so an ordinary blocking open for reading would wait for
            // good. The kind of file has to be found out in some way that does not wait.
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        }
        if (c.make == 'z') {
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        }
        // Has to come before the stretching below, which needs an existing file and keeps the text
        // at its start.
        if (c.make == 'f' || c.make == 's') WriteFile(path, c.text);
        if (c.make == 's') {
            // 2147483648 bytes. The shift is done in off_t because 1 << 31 does not fit in a
            // 32-bit int.
            ASSERT_EQ(truncate(path.c_str(), off_t(1) << 31), 0);
        }
        // Written for the script cases too, where it is left unused and the program is given the
        // odd name instead.
        WriteFile(dir + "/test.scrpt", "AGM_Read " + c.name + " KEEP_FIRST 0\nQuit\n");
        // Within 256 MB of address space: the reading itself must not grow.
        RunResult r = RunTalvex({c.script ? c.name : "test.scrpt"}, dir, "", 10, std::size_t(256) << 20);
        EXPECT_EQ(r.status, 1) << r.out;
        ExpectInOrder(r.out, {FatalText(c.message) + "\n"});
    }
}

// Every line of a header is read within 64 KB, whichever reader takes it:
// a block skipped whole, a keyword's value, a comma-separated field, the
// MicroMag title up to its ';'. The stop names the line and shows its start.
TEST(ReadDataFiles, HeaderLinesOverTheLimitStopNamingTheLine) {
    // At 70000 characters it is over the limit of 65536 on its own, whatever the line held before.
    // It contains no line end, comma or ';', so no reader can find a place to stop early.
    const std::string sevens(70000, '7');
    // Names a line by its opening text and its number. The digits go in right after `from`, and
    // what followed on that line is pushed behind them.
    struct Case {
        const char* fixture;
        std::string from;  // the start of a line, lengthened after it
        int line;
    };
    // Chosen to reach the different readers: title, block lines, a skipped block, the units row,
    // keywords and comma-separated rows. The lengthening adds no lines, so the numbers are those
    // of the fixture. The title case differs from the one with 70000 line feeds among the broken
    // files: there the lines are short and the search for ';' gives up, here the single line is
    // too long.
    const std::vector<Case> cases = {
        {MM, "Direct moment vs. field", 2},  // no ';' before the limit
        {MM, "Hardware version    0003", 7},
        {MM, "Field range         +1.000000E+04", 16},  // SETTINGS: a skipped block
        {MM, "Left                -1.000000E+04", 20},
        {MM, "Number of data      9", 36},
        {MM, "       (Oe)           (emu)", 44},
        {VF, "Configuration: VSM", 3},
        {VF, "Hb1 = -100", 11},
        {VF, "NData = 6", 32},
        {CS, "TITLE,FORC test sample", 5},
        {CS, "Comment,Time Stamp (sec)", 13},
        {CS, "\"HNCR 100\"", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const std::string text = FromCrLf(Fixture(c.fixture));
        // The first match is taken, so a text that also occurs earlier in the fixture would
        // lengthen the wrong line and the expected number would be off.
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        const std::string edited = text.substr(0, at + c.from.size()) + sevens + text.substr(at + c.from.size());
        RunResult r = ReadDataFile(edited);
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string line = c.from + sevens;  // each `from` begins its line
        // The quoted part is the opening text filled up with sevens to 77 characters: "NData = 6"
        // has 9, so 68 sevens follow. Cutting the joined string works out the same for any length
        // of `from`.
        ExpectInOrder(r.out, {FatalText("Line " + std::to_string(c.line) + " of data.frc is longer than 65536 "
                                        "characters: " + line.substr(0, 77) + "...") + "\n"});
    }
}

// One mark per FORC, 'A' for the first; past '~' (the 62nd) they wrap round
// to '!' and stay printable: no DEL, no byte above 127, no control character
// that would move the console's cursor or ring.
TEST(ReadDataFiles, ProgressMarksGoOnPastZAndStayPrintable) {
    // 27 FORCs go just one past 'Z', and 200 go round the whole set of marks twice.
    struct Case {
        int forcs;
        const char* start;  // the first marks
    } cases[] = {{27, "ABCDEFGHIJKLMNOPQRSTUVWXYZ["}, {200, "ABC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.forcs);
        // Keeps the header alone, up to the first calibration line, so the data can be made to any
        // length.
        std::string head = CutBefore(Fixture(VF), "0,0,300");
        head = Edit(head, "NCrv = 3", "NCrv = " + std::to_string(c.forcs));
        // Each FORC made below has a single point, so the point count equals the FORC count. The
        // arrays are then exactly full, which is why the expected summary ends right after "FORCs,
        // ".
        head = Edit(head, "NData = 6", "NData = " + std::to_string(c.forcs));
        std::string body;
        // A FORC here is the dummy calibration line, a blank line, one data line and another blank
        // line. The field falls by 5 per FORC, from 1000 to 1000 - 5*199 = 5 in the longer case,
        // so the values stay distinct and above zero.
        for (int f = 0; f < c.forcs; ++f) body += "0,0,300\n\n" + std::to_string(1000 - 5 * f) + ",1e-4,300\n\n";
        RunResult r = ReadDataFile(head + body);
        EXPECT_EQ(r.status, 0) << r.out;
        std::string marks;
        // There are 94 printable characters from '!' (33) to '~' (126). The offset 32 makes FORC 0
        // an 'A' (33 + 32 = 65); FORC 61 gives 33 + 93 = 126, '~', and FORC 62 gives (62 + 32) %
        // 94 = 0, back to '!'.
        for (int f = 0; f < c.forcs; ++f) marks += static_cast<char>('!' + (f + 32) % 94);
        // Holds the formula against marks written out by hand, so that a slip in the formula
        // cannot quietly become the expected result.
        EXPECT_EQ(marks.compare(0, std::string(c.start).size(), c.start), 0) << marks;
        // Looks at the turn itself, the marks of FORCs 61, 62 and 63. The three characters need at
        // least 64 FORCs, so a case of exactly 63 would fail here.
        if (c.forcs > 62) {
            EXPECT_EQ(marks.substr(61, 3), "~!\"");
        }
        // The marks must stand in one unbroken run directly before the summary; a message or line
        // end between them would break the match.
        ExpectInOrder(r.out, {marks + "Read " + std::to_string(c.forcs) + " FORCs, \n"});
        // Goes over the whole output, not just the marks. Only line feeds and codes 32 to 126
        // pass, so a carriage return fails too. The unsigned type makes a high byte print as, say,
        // 200 and not as a negative number.
        for (unsigned char ch : r.out) EXPECT_TRUE(ch == '\n' || (ch >= 32 && ch < 127)) << static_cast<int>(ch);
    }
}

// Varies the Series 0015 file in both directions: header values that may be missing or changed and
// still give 3 FORCs and 6 points, then changes that must stop the run.
TEST(ReadDataFiles, OlderMicroMagSeries) {
    // Keyword lines that real files leave without a value.
    struct Case {
        const char* from;
        const char* to;
        const char* printed;
    };
    // A missing limit is echoed as N/A and does not hinder the reading. The last two cases show
    // that extra blanks before N/A make no difference and that a real slope is taken as a number,
    // -4.500000E-03 being printed as -0.0045.
    const std::vector<Case> cases = {
        {"Hb1 = -1.000000E+02", "Hb1 = N/A", "Read Hb1=N/A"},
        {"Hb2 = +1.000000E+02", "Hb2 = N/A", "Read Hb2=N/A"},
        {"Hc1 = +0.000000E+00", "Hc1 = N/A", "Read Hc1=N/A"},
        {"Hc2 = +2.000000E+02", "Hc2 = N/A", "Read Hc2=N/A"},
        {"HNcr = +1.000000E+02", "HNcr = N/A", "Read HNcr=N/A"},
        {"Smoothing = 3", "Smoothing = N/A", "Read SmoothingF=N/A"},
        {"Slope corr. = N/A", "Slope corr. =   N/A", "No slope correction"},
        {"Slope corr. = N/A", "Slope corr. = -4.500000E-03", "Slope correction =-0.0045"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // The fixture is edited as stored. That works because none of the texts replaced in this
        // test contains a line end.
        RunResult r = ReadDataFile(Edit(Fixture(S15), c.from, c.to));
        EXPECT_EQ(r.status, 0) << r.out;
        ExpectInOrder(r.out, {c.printed, "ABCRead 3 FORCs, Found 6 points"});
    }
    struct Stop {
        const char* from;
        const char* to;
        std::string message;
    };
    // In the first case "Hybrid" is accepted and the word after it is then checked, so the message
    // complains of "units" alone. "mks" fails one step earlier, as a unit system that is not
    // known.
    const std::vector<Stop> stops = {
        {"Units of measure :  cgs", "Units of measure :  Hybrid units", "CheckScript: begins units, should be SI"},
        {"Units of measure :  cgs", "Units of measure :  mks", "Unrecognized units mks"},
        {"First-order reversal curves", "Hysteresis loop", "CheckScript: begins Hysteresis loop, should be First-order reversal curves"},
        {"+1.000000E+02,-5.000000E-04", "+1.000000E+02 -5.000000E-04",
         "Bad data line 37 of data.frc, no comma after the field: +1.000000E+02 -5.000000E-04"},
    };
    for (const Stop& s : stops) {
        SCOPED_TRACE(s.to);
        RunResult r = ReadDataFile(Edit(Fixture(S15), s.from, s.to));
        EXPECT_EQ(r.status, 1);
        ExpectInOrder(r.out, {FatalText(s.message)});
    }
}

// Tries the ways in which the square in the moment unit may be written. It is a matter of bytes:
// the same sign is one byte in Latin-1 and two in UTF-8, and some files have a plain 2.
TEST(ReadDataFiles, SiMomentUnitSpellings) {
    // There is no SI fixture of this kind, so one is made from the cgs file by changing its units
    // line and the unit row above the data. The numbers stay as they are, which is enough since
    // only recognition and counts are checked.
    std::string si = Edit(Fixture(MM), "Units of measure    cgs", "Units of measure    Hybrid SI");
    // UNIT is a marker that each case replaces by its own spelling. The field unit must change
    // along with it, because the reader wants (T) in an SI file.
    si = Edit(si, "(Oe)           (emu)", "(T)           UNIT");
    struct Case {
        std::string unit;
        bool reads;
    };
    // The bytes are written as hex escapes so that the test does not depend on the encoding of
    // this source. An escape runs on over any hex digits after it; here a bracket or the next
    // backslash ends it. "(Am)" shows that the unit without its square is not taken as near
    // enough.
    const std::vector<Case> cases = {
        {"(Am\xB2)", true},       // older software, Latin-1 superscript two
        {"(Am2)", true},          // newer software
        {"(Am\xC2\xB2)", true},   // UTF-8 superscript two
        {"(Am)", false},
        {"(emu)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        RunResult r = ReadDataFile(Edit(si, "UNIT", c.unit));
        if (c.reads) {
            EXPECT_EQ(r.status, 0) << r.out;
            ExpectInOrder(r.out, {"Units:Hybrid SI", "ABCRead 3 FORCs, Found 6 points"});
        } else {
            EXPECT_EQ(r.status, 1);
            // Whichever spelling was refused, the message names the Latin-1 form as the wanted
            // one, with its single raw byte.
            ExpectInOrder(r.out, {FatalText("CheckScript: begins " + c.unit + ", should be (Am\xB2)")});
        }
    }
}
