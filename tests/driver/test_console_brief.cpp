// The brief console: which lines of a start-up and of one slope key a user
// sees, and a run whose console is brief from its first line.
#include <gtest/gtest.h>

#include <string>

#include "driver/startup_console.h"
#include "support/test_support.h"

namespace {

// A line as the full console prints it, and whether the brief one leaves it out: true means
// dropped. Echo letters can run into a line's start, as in "P;P;P;L;Field ranges", which still has
// to be kept.
struct LineCase {
    const char* line;
    bool trace;
};

// Lines of "talvex sample_vsm.frc" with the default script, then of key S.
const LineCase kLines[] = {
    {"Read iMonitor=0, MaxFrac=0.9, 0.9, fPos=-1, -1\n", true},
    {"%SWidStrip=0.6, WinLength=0\n", true},
    {"Video Mode of monitor 0: 1280 X 1024\n", true},
    {"Wid=1152, ht=921, f=576, NextX=2, NextY=1.6\n", true},
    {"Context version string: 4.5 (Compatibility Profile) Mesa 22.3.6, probably max that hardware allows.\n", true},
    {"Created windowG;#;#;A;Ignore command to read AGM file data.agm, use dragged file x.frc instead.\n", true},
    {"Reading AGM file : sample_vsm.frc .\n", true},
    {"Read Hb1=-998.8\n", true},
    {"Read NForc=77\n", false},
    {"Done reading headers; NForcF=77, NData estimate is 3080, SlopeCorrection=0\n", true},
    {"Read 77 FORCs, Found 3003 points, allocated space for 3080\n", false},
    {"P;P;P;L;Field ranges: [-998.829 < H < 1000.05]  [-998.829 < HR < 1000.04] \n", false},
    {"CalcRev got M Ranges: [0.00125431 < Mr < 0.0024965] \n", false},
    {"Starting CalcPlaquettes with long FORC #43\n", true},
    {"Last tic for axis Hb at 1000\n", true},
    {"Reversible fraction: 0.248701\n", false},
    {"Changing slope correction from 0 to -1.24938e-07\n", false},
    {"Smoothed density, SF 3: 2850 of 2850 cells defined\n", false},
    {"Increment selected point from 760 to 761\n", true},
    {"FindClose moving from pt #38 at 0.587895 to 526.638\n", true},
    {"  move right: found H past H0 at #59 at 552.877\n", true},
    {"Cursor at H=526.638, Pt #761 i.e. FORC #38, M=0.00232885\n", false},
    {"On FORC #3 DriftCor from M=0.1 to M=0.2\n", true},
    {"!Error: Couldn't open x.frc for reading, press key", false},
    {"Q;", false},
    {"\n", true},
    {"File ends with: End of data\n", true},
    {"ReadINSTRUMENT |C|H|S|U|Units:cgsT|!|\n", false},
    {"ReadPROCESSING |B|D|D|N|N|O|O|P|S|!|\n", true},
    {"Read MicroMag 2900/3900 Data File (Series 0016.002)\n", false},
};

// Asks IsInternalTrace directly, without running the program. Several lines differ little but fall
// on opposite sides: "Read Hb1=-998.8" is dropped and "Read NForc=77" kept, so a rule on the first
// word alone would not do.
TEST(ConsoleBrief, InternalTracesAreLeftOutAndResultsKept) {
    for (const LineCase& c : kLines) EXPECT_EQ(IsInternalTrace(c.line), c.trace) << c.line;
}

TEST(ConsoleBrief, AReadKeepsItsCountsWithoutTheReadersTraces) {
    // The console setting has to come before AGM_Read, or the reader's lines would be printed in
    // full.
    const RunResult r = RunScript(
        "SetGlobal Console brief\n"
        "AGM_Read " + SourcePath("examples/sample_vsm.frc") + " DROP_FIRST 0\n"
        "Quit\n");
    EXPECT_EQ(r.status, 0) << r.out;
    // The progress letters are taken off the line they run into.
    EXPECT_NE(r.out.find("\nRead 77 FORCs, Found 3003 points"), std::string::npos) << r.out;
    // These searches would also pass on empty output; the counts found above and the "Q;" below
    // show that the run did print.
    for (const char* gone : {"Reading AGM file", "Read NData=", "Done reading", "ABCDEFG"})
        EXPECT_EQ(r.out.find(gone), std::string::npos) << gone << "\n" << r.out;
    // The echo of Quit is kept in brief mode too, and shows that the script got past the read.
    EXPECT_NE(r.out.find("Q;"), std::string::npos) << r.out;
}

TEST(ConsoleBrief, BadWordStops) {
    const RunResult r = RunScript("SetGlobal Console short\nQuit\n");
    // An unknown word is an error, not a silent fall back to full: the status is 1, where a script
    // that reaches Quit gives 0.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("SetGlobal Console: give brief or full, read \"short\""), std::string::npos) << r.out;
}

}  // namespace
