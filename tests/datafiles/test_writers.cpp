// The writers of synthesized data: the "_syn.agm" FORC file and the ".Long" list.
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace {

// Checks the two writers of FORC data by reading their files back line by line. The writers take
// no arguments: points come from TheAGM, file names from TheScript and plot ranges from Disp, so
// the fixture renews these globals before each test and a test then changes what it is about. The
// expected header is built in one place and shared. The last two tests run the program itself on a
// script, once without a window and once with one.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);) lines.push_back(line);
    return lines;
}

// The fixed first 8 lines of the header; SynHeaderWith adds 22 more, so the data begin at index 30
// of the file.
const std::vector<std::string> SynHeader = {
    "MicroMag 2900/3900 Data File (Series 0016.002)",
    "Direct moment vs.field; First - order reversal curves",
    "",
    "INSTRUMENT",
    "This is a synthesized FORC file, with headers to look like a Princeton Measurements",
    "data file.",
    "",
    "SETTINGS",
};

// Header lines 1 to 30 for the given values, in the order they appear.
std::vector<std::string> SynHeaderWith(const std::string& momentRange, const std::string& hmin,
                                       const std::string& hmax, const std::string& mmin,
                                       const std::string& mmax, const std::string& hcmax,
                                       const std::string& nforc, const std::string& nsegs,
                                       const std::string& ndata) {
    std::vector<std::string> h = SynHeader;
    // Each element is a std::string because the loop deduces a single type from the braced list; a
    // bare literal among them would not compile. The field limits appear twice, as Left and Right
    // and again as Hb1 and Hb2.
    for (const std::string& l : {
             "Moment range   " + momentRange, std::string(), std::string("VIEWPORT"),
             "Left  " + hmin, "Right  " + hmax, "Bottom  " + mmin, "Top   " + mmax,
             std::string("Show X-axis? Yes"), std::string("Show Y-axis? Yes"), std::string(),
             std::string("SCRIPT"), "Hb1  " + hmin, "Hb2  " + hmax, std::string("Hc1   0"),
             "Hc2  " + hcmax, "NForc  " + nforc, "Number of Segments  " + nsegs,
             "Number of data  " + ndata, std::string(), std::string(),
             std::string("   Field  Moment "), std::string("   (Oe)   (emu)")})
        h.push_back(l);
    return h;
}

class WritersTest : public ::testing::Test {
protected:
    std::string dir;

    // The settings are reset before the names are set, so that the reset cannot undo them. The two
    // names differ on purpose: the "_syn.agm" file is named after runID, the ".Long" file after
    // AGMFileName.
    void SetUp() override {
        ResetScriptSettings();
        FreshAGM();
        FreshHeadlessDisplay();
        dir = MakeTempDir();
        TheScript->runID = dir + "/run";
        TheScript->AGMFileName = dir + "/sample.frc";
    }

    // Three FORCs, the middle one without points.
    static void ThreeFORCs() {
        AGM& a = *TheAGM;
        const float H[] = {1000, -1000, 0, 1000};
        const float M[] = {1.5f, -1.25f, 0.1234567f, 1e-7f};
        // ReallocFORCNet is given no count, so the number of points has to be in NVNeed before the
        // call, and the arrays are filled only after it.
        a.FORCNet_Info->NVNeed = 4;
        a.ReallocFORCNet();
        for (int i = 0; i < 4; ++i) {
            a.HData[i] = H[i];
            a.MData[i] = M[i];
        }
        a.NForc = 3;
        // NForc + 1 entries: FORC i has the points from iStart[i] up to iStart[i + 1]. The equal
        // entries 1 and 1 make the middle FORC empty, and the last one holds three points from
        // -1000 up to 1000.
        a.iStart = new uint32_t[4]{0, 1, 1, 4};
    }

    // Needs a display, so it cannot follow Disp = nullptr. No minimum is set for Hc, as the
    // header's Hc1 is 0 in each expected file.
    static void DisplayRanges(float hmin, float hmax, float mmin, float mmax, float hcmax) {
        Disp->V(V_H).Min = hmin;
        Disp->V(V_H).Max = hmax;
        Disp->V(V_M).Min = mmin;
        Disp->V(V_M).Max = mmax;
        Disp->V(V_Hc).Max = hcmax;
    }

    std::string SynFile() const { return ReadFile(dir + "/run_syn.agm"); }
};

TEST_F(WritersTest, SynAGMLayoutWithDisplayRanges) {
    ThreeFORCs();
    DisplayRanges(-1000, 1000, -2, 2.5f, 1000);
    std::string out = CaptureOut([] { TheAGM->WriteSynAGM(); });
    EXPECT_EQ(out, "Opened output  AGM file\n\n");
    // The moment range is 2.5 - (-2) = 4.5. There are two segments per FORC, 2 * 3 = 6, and the
    // data count includes the calibration lines: 4 points + 3 = 7.
    std::vector<std::string> want =
        SynHeaderWith("4.5", "-1000", "1000", "-2", "2.5", "1000", "3", "6", "7");
    // Each FORC is a calibration line, a blank line, its points and a blank line, so the empty one
    // shows two blanks in a row. The calibration moment is the top of the M range, 2.5, and
    // numbers keep six significant digits: 0.1234567 becomes 0.123457.
    for (const char* l : {
             "1200, 2.5  # calibration", "", "1000,1.5", "",
             "1200, 2.5  # calibration", "", "",  // a FORC without points
             "1200, 2.5  # calibration", "", "-1000,-1.25", "0,0.123457", "1000,1e-07", ""})
        want.push_back(l);
    EXPECT_EQ(Lines(SynFile()), want);
}

TEST_F(WritersTest, SynAGMWithoutDisplayTakesRangesFromPoints) {
    ThreeFORCs();
    // Without a display the limits come from the points: moments from -1.25 to 1.5, hence a range
    // of 2.75 and a calibration moment of 1.5.
    Disp = nullptr;
    CaptureOut([] { TheAGM->WriteSynAGM(); });
    std::vector<std::string> lines = Lines(SynFile());
    ASSERT_GE(lines.size(), 31u);
    // Hc of the last FORC reaches (1000 - -1000) / 2; the first calibration
    // line is 1.2 x the highest field.
    std::vector<std::string> head(lines.begin(), lines.begin() + 30);
    EXPECT_EQ(head, SynHeaderWith("2.75", "-1000", "1000", "-1.25", "1.5", "1000", "3", "6", "7"));
    EXPECT_EQ(lines[30], "1200, 1.5  # calibration");
}

TEST_F(WritersTest, NoFORCsGiveOnlyTheHeaders) {
    // A fresh AGM object: NForc 0 and no start index.
    for (bool withDisplay : {true, false}) {
        SCOPED_TRACE(withDisplay ? "display" : "no display");
        FreshAGM();
        if (!withDisplay) Disp = nullptr;
        CaptureOut([] {
            TheAGM->WriteSynAGM();
            TheAGM->WriteLongFile();
        });
        // With no FORCs the ranges are 0 even when a display exists, and no calibration line
        // follows the header.
        EXPECT_EQ(Lines(SynFile()), SynHeaderWith("0", "0", "0", "0", "0", "0", "0", "0", "0"));
        EXPECT_EQ(Lines(ReadFile(dir + "/sample.frc.Long")),
                  (std::vector<std::string>{"Following lines are HR, H, and M of FORC measurements",
                                            "H is in Oe, M is in emu", "0=NForc", "0=NData"}));
    }
}

TEST_F(WritersTest, LongFileListsEveryPointWithItsReversalField) {
    ThreeFORCs();
    std::string out = CaptureOut([] { TheAGM->WriteLongFile(); });
    EXPECT_EQ(out, "Opened output file " + dir + "/sample.frc.Long\n");
    // The first column repeats the first field of the point's FORC, -1000 for the last three rows.
    // The empty FORC counts in NForc but has no row, and NData leaves out calibration lines: 4
    // here against 7 in the other file.
    EXPECT_EQ(Lines(ReadFile(dir + "/sample.frc.Long")),
              (std::vector<std::string>{"Following lines are HR, H, and M of FORC measurements",
                                        "H is in Oe, M is in emu", "3=NForc", "4=NData",
                                        "1000 1000 1.5", "-1000 -1000 -1.25",
                                        "-1000 0 0.123457", "-1000 1000 1e-07"}));
}

TEST_F(WritersTest, SIUnitsNameTeslaInLongFileOnly) {
    ThreeFORCs();
    TheAGM->UnitSystem = 1;
    CaptureOut([] {
        TheAGM->WriteSynAGM();
        TheAGM->WriteLongFile();
    });
    // The superscript two is the single byte B2, as in Latin-1, and not the two bytes of UTF-8; a
    // change of encoding would break this comparison.
    EXPECT_EQ(Lines(ReadFile(dir + "/sample.frc.Long"))[1], "H is in T, M is in Am\xB2");
    EXPECT_EQ(Lines(SynFile())[29], "   (Oe)   (emu)");
}

TEST_F(WritersTest, LongFileOfSynthesizedDataIsNamedAfterTheRun) {
    ThreeFORCs();
    // An empty AGMFileName makes the writer fall back on runID for the name.
    TheScript->AGMFileName.clear();
    std::string out = CaptureOut([] { TheAGM->WriteLongFile(); });
    EXPECT_EQ(out, "Opened output file " + dir + "/run.Long\n");
    // Four header lines and four points.
    EXPECT_EQ(Lines(ReadFile(dir + "/run.Long")).size(), 8u);
}

TEST_F(WritersTest, UnwritableFilesAreReportedAndTheRunGoesOn) {
    ThreeFORCs();
    // The folder "missing" is never created, so both files fail to open. Both calls share one
    // capture, which shows that the second writer still runs after the first has failed.
    TheScript->runID = dir + "/missing/run";
    TheScript->AGMFileName = dir + "/missing/sample.frc";
    std::string out = CaptureOut([] {
        TheAGM->WriteSynAGM();
        TheAGM->WriteLongFile();
    });
    // The design's line, then the file and the reason.
    EXPECT_EQ(out, "Couldn't write output AGM file\nCouldn't write " + dir +
                       "/missing/run_syn.agm: No such file or directory\n\n"
                       "Couldn't write output.Long file\nCouldn't write " + dir +
                       "/missing/sample.frc.Long: No such file or directory\n");
}

// The synthesized grid written out: one calibration line per FORC, 1.2 x the
// H range's top, and every point of the grid.
TEST_F(WritersTest, SynthesizedGridRoundTrip) {
    // Fields from -1000 to 1000 in steps of 100 give 21 reversal fields. The curve reversing at
    // 1000 has one point and each next one has one more, so the grid holds 21 * 22 / 2 = 231
    // points.
    std::istringstream grid("-1000 1000 100 1000 1000");
    // The text starts with a newline because in a script the block begins on the line after the
    // Synthesize command; "!" closes it.
    std::istringstream block("\nHysteron -100 200 1\n!\n");
    CaptureOut([&] {
        TheAGM->AllocateGrid(grid);
        TheAGM->Synth(block);
        TheAGM->WriteSynAGM();
        TheAGM->WriteLongFile();
    });
    std::vector<std::string> syn = Lines(SynFile());
    EXPECT_EQ(syn[23], "NForc  21");
    // The 231 points and one calibration line for each of the 21 FORCs.
    EXPECT_EQ(syn[25], "Number of data  252");
    int calib = 0, points = 0;
    for (size_t i = 30; i < syn.size(); ++i) {
        // Starts behind the 30 header lines. The blank after the comma tells a calibration line
        // from a point, which is written without one; other lines that are not empty count as
        // points.
        if (syn[i].rfind("1200, ", 0) == 0) ++calib;
        else if (!syn[i].empty()) ++points;
    }
    EXPECT_EQ(calib, 21);
    EXPECT_EQ(points, 231);
    EXPECT_EQ(syn[32], "1000,1");  // curve 0, above the hysteron's down field

    std::vector<std::string> lng = Lines(ReadFile(dir + "/sample.frc.Long"));
    ASSERT_EQ(lng.size(), 4u + 231u);
    EXPECT_EQ(lng[4], "1000 1000 1");
    EXPECT_EQ(lng.back(), "-1000 1000 1");
    // The last curve has 21 points, so this is its first, at the reversal field -1000. The
    // hysteron is down there with -1 and, past its up field of 200, is back at 1 by the curve's
    // last point.
    EXPECT_EQ(lng[lng.size() - 21], "-1000 -1000 -1");
}

// The script commands, with no data at all: both files hold their headers.
TEST(WriterCommands, WriteAGMAndAGMLongFromScript) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", "writeAGM\nAGM_Long\nQuit\n");
    RunResult r = RunTalvex({"test.scrpt"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    // The output holds a letter and a semicolon for each command, so this one string also checks
    // the order in which the commands ran. With no data file named, both outputs take their name
    // from the script, "test".
    EXPECT_NE(r.out.find("w;Opened output  AGM file\n\nA;Opened output file test.Long\nQ;"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(Lines(ReadFile(dir + "/test_syn.agm")).size(), 30u);
    EXPECT_EQ(Lines(ReadFile(dir + "/test.Long")).size(), 4u);
}

// A whole run with a window: the grid, the synthesis, one frame (which sets
// the plot ranges) and both writers. Windows need an X server, so the run goes
// through the tests' private Xvfb wrapper.
TEST(WriterCommands, SynthesizedRunWritesDisplayRanges) {
    // Ends the test early where the X server is not installed.
    if (!RequireTool("Xvfb")) return;
    std::string dir = MakeTempDir();
    // The order of the commands matters: the data have to exist before the frame is drawn, and the
    // frame has to be drawn before writeAGM, which puts the plot ranges into the header.
    WriteFile(dir + "/test.scrpt",
              "OpenGL Setup\n"
              "WindowH 0 0.5 0.5 -1 -1\nSubwin HM_Type FORCs 1 1\nEndStripe\n!\n"
              "GL..Finish\n"
              "AllocateGrid -1000 1000 100 1000 1000\n"
              "Synthesize\nHysteron -100 200 1\n!\n"
              "Plot FORCs H M Dis ! !\n"
              "DisplayFrame\n"
              "writeAGM\nAGM_Long\nQuit\n");
    // Input comes from /dev/null and the run is cut off after 120 seconds, so a program that waits
    // or hangs cannot block the tests. Its output goes to a file, which is read back to explain a
    // failure.
    std::string cmd = "cd '" + dir + "' && sh '" + SourcePath("tests/run-xvfb") +
                      "' timeout 120 '" + TALVEX_EXE + "' test.scrpt </dev/null >.stdout 2>.stderr";
    int st = std::system(cmd.c_str());
    std::string out = ReadFile(dir + "/.stdout");
    // std::system returns a wait status and not an exit code; WEXITSTATUS has a meaning only if
    // the shell ended normally.
    ASSERT_TRUE(WIFEXITED(st)) << out;
    EXPECT_EQ(WEXITSTATUS(st), 1) << out;  // Quit with a display open
    std::vector<std::string> syn = Lines(ReadFile(dir + "/test_syn.agm"));
    ASSERT_GE(syn.size(), 31u) << out;
    std::vector<std::string> head(syn.begin(), syn.begin() + 30);
    // The same grid as in the round trip above, so again 21 FORCs and 252 data, now with 2 * 21 =
    // 42 segments. The moments run from -1 to 1, a range of 2.
    EXPECT_EQ(head, SynHeaderWith("2", "-1000", "1000", "-1", "1", "1000", "21", "42", "252"));
    EXPECT_EQ(syn[30], "1200, 1  # calibration");
    std::vector<std::string> lng = Lines(ReadFile(dir + "/test.Long"));
    ASSERT_EQ(lng.size(), 4u + 231u);
    EXPECT_EQ(lng[2], "21=NForc");
}

}  // namespace
