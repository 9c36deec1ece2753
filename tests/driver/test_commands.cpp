// Recognition of every command word and SetGlobal key, and the commands that
// only set values, tried on whole scripts without a display.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// The groups below fill this by position, as name, script, status and fragments, so a new field
// belongs at the end.
struct CmdCase {
    // Becomes the last part of the test's name through Name, so it has to be letters, digits or
    // underscores and unique within its group; googletest stops at registration otherwise. Another
    // group may use the same name, since the group's own name goes in front.
    const char* name;
    // The whole script, each command ended by its newline. As a std::string it can have a model
    // put in front, as in kModel + "writeDensity\n". Cases that succeed end with Quit; those
    // stopped by an error can do without it.
    std::string script;
    // 0 where the script runs to its Quit, 1 where an !Error line stops it. Every case with 1 also
    // expects text of that line, so the status alone does not decide it.
    int status;
    // The text of one fragment has to be contiguous, while other output may stand between two. So
    // "S;Q;!;" claims that nothing was printed between the echo of SetGlobal and that of Quit.
    std::vector<std::string> expect;  // in order, after the start-up legend
};

// Carries only the parameter. One test body serves the groups Dispatch, WithoutDisplay, SetGlobal
// and Smoothing; a further group needs only its own INSTANTIATE_TEST_SUITE_P.
class Commands : public ::testing::TestWithParam<CmdCase> {};

TEST_P(Commands, Output) {
    const CmdCase& c = GetParam();
    RunResult r = RunScript(c.script, {}, "k");
    // Not an ASSERT: after a wrong status the fragments are still compared, and both failures
    // show.
    EXPECT_EQ(r.status, c.status) << r.out;
    // The position of the marker itself, not of the text behind it. DisplayWaitHasNoEcho and
    // DisplayFrameHasNoEcho have the marker in their fragment: the command's message must follow
    // the colon directly, so an echoed letter between them breaks the match. A start past the
    // marker would cut off the text these two look for.
    std::size_t at = r.out.find(" Read script commands:");
    // Has to end the test: without the marker, at is npos, which is no place to search from.
    ASSERT_NE(at, std::string::npos) << r.out;
    // The start position keeps short fragments such as "S;" or "Q;" from being met by text printed
    // before the first command was read.
    ExpectInOrder(r.out, c.expect, at);
}

// Gives googletest the case's name in place of an index: MinDH runs as
// Dispatch/Commands.Output/MinDH and can be picked by a filter.
std::string Name(const ::testing::TestParamInfo<CmdCase>& i) { return i.param.name; }

// The common tail of the refusals; a case puts the command in front, as in "!Error: AllocateGrid "
// + kNeedsDisplay. It is a std::string because two literals cannot be joined with +.
const std::string kNeedsDisplay = "needs the display: give \"OpenGL Setup\" first, press key";

// A word can be wrong at two stages, and the messages differ. Axx matches no command and is
// "Unrecognized"; AGM_Rd is first taken for AGM_Read and then rejected by CheckScript, which names
// the word it wanted. Longer words can pass: AGM_Reader runs as AGM_Read and fails only on opening
// x.agm. An L word such as Lx is skipped with its line, and the next echo is that of Quit. In
// LSetUnknownLongName, 5000 letters come out as 77 and three dots, 80 characters in all.
INSTANTIATE_TEST_SUITE_P(
    Dispatch, Commands,
    ::testing::Values(
        CmdCase{"QuitWithoutDisplay", "Quit\n", 0, {"Q;!;\n"}},
        CmdCase{"MinDH", "Min_dH 0.25\nQuit\n", 0, {"M;Read Min dH = 0.25\n"}},
        CmdCase{"Pause", "Pause\nQuit\n", 0, {"P;\nVerbose = 0\n", "Q;"}},
        CmdCase{"ColorAdj", "ColorAdj x\nQuit\n", 1, {"C;!Error: ColorAdjust not debugged, press key"}},
        CmdCase{"DisplayWaitHasNoEcho", "DisplayWait\nQuit\n", 0,
                {" Read script commands:DisplayWait not implemented\nQ;"}},
        CmdCase{"DisplayFrameHasNoEcho", "DisplayFrame\n", 1,
                {" Read script commands:!Error: DisplayFrame " + kNeedsDisplay}},
        CmdCase{"LWordIgnored", "Lx whatever\nQuit\n", 0, {"L;Q;!;"}},
        CmdCase{"LSet", "LSet Hc0 12.5\nQuit\n", 0, {"L;LSet Hc0=12.5 @ 0x", "Q;"}},
        CmdCase{"LSetUnknown", "LSet Hq 1\nQuit\n", 1, {"!Error: Thing name not found:Hq, press key"}},
        // A name read from the script is shown cut short, however long it is.
        CmdCase{"LSetUnknownLongName", "LSet " + std::string(5000, 'q') + " 1\nQuit\n", 1,
                {"!Error: Thing name not found:" + std::string(77, 'q') + "..., press key"}},
        CmdCase{"AGMReaderPasses", "AGM_Reader x.agm KEEP_FIRST 0\n", 1, {"A;!Error: Couldn't open x.agm"}},
        CmdCase{"AGMRdSelectedThenRejected", "AGM_Rd\n", 1,
                {"!Error: CheckScript: begins AGM_Rd, should be AGM_Read, press key"}},
        CmdCase{"AGMReadBadOption", "AGM_Read x.agm KEEP 0\n", 1,
                {"!Error: CheckScript: begins KEEP, should be KEEP_FIRST"}},
        CmdCase{"AGMReadDropOption", "AGM_Read x.agm DROPFIRST 0\n", 1,
                {"!Error: CheckScript: begins DROPFIRST, should be DROP_FIRST"}},
        CmdCase{"UnrecognizedA", "Axx\n", 1, {"!Error: Unrecognized commandAxx, press key"}},
        CmdCase{"AllocateGridNeedsDisplay", "AllocateGrid 0 1 1 1 1\n", 1,
                {"!Error: AllocateGrid " + kNeedsDisplay}},
        CmdCase{"GLFinishNeedsDisplay", "GL..Finish\n", 1, {"G;!Error: GL..Finish " + kNeedsDisplay}},
        CmdCase{"OpenGLNeedsSetup", "OpenGL Start\n", 1,
                {"O;!Error: CheckScript: begins Start, should be Setup"}},
        CmdCase{"PlotBeforeOpenGL", "Plot HM H M Dis ! !\n", 1,
                {"P;!Error: Forgot to initiate OpenGL, press key"}},
        CmdCase{"WrongS", "Sxxx\n", 1, {"S;!Error: Wrong S* command:Sxxx, press key"}},
        CmdCase{"SetCurvNeedsDisplay", "SetCurv A B Watched\n", 1, {"!Error: SetCurv " + kNeedsDisplay}},
        CmdCase{"SetThingNeedsDisplay", "SetThing A Watched\n", 1, {"!Error: SetThing " + kNeedsDisplay}},
        CmdCase{"SetRangeNeedsDisplay", "SetRange H Limits 0 1\n", 1, {"!Error: SetRange " + kNeedsDisplay}},
        CmdCase{"WindowNeedsDisplay", "WindowV 0 0.5 0.5 0 0\n", 1, {"W;!Error: Window block " + kNeedsDisplay}},
        CmdCase{"VerboseOff", "Verbose off\nQuit\n", 0, {"V;Verbose off\n"}},
        CmdCase{"WriteAGMWord", "writeAG\n", 1, {"w;!Error: CheckScript: begins writeAG, should be writeAGM"}}),
    Name);

// Without a display and with no X server to reach (this binary runs without
// one): what needs a window says so, the analysis and its files do not.
const std::string kModel = "StringModel 1 8\nBiasMax 100 10\nCoercivity0 20 1\n!\n";
// Enough FORCs (40 reversal fields) for the smoothing factor to be chosen.
const std::string kLargerModel = "StringModel 1 40\nBiasMax 100 5\nCoercivity0 20 1\n!\n";

// These cases depend on DISPLAY being unset, as the message expected of OpenGL Setup names the
// missing variable. The density cases show the order of work: the model is made, the plaquettes
// are calculated, then test_dens.csv is written. In DensityInAForeverLoop the file's line comes
// before the error, so the loop's body has run once when the loop is refused. Drift takes a factor
// from -1 to 2: 1.5 is accepted, 3 is out of range, and "on" already fails as a number.
INSTANTIATE_TEST_SUITE_P(
    WithoutDisplay, Commands,
    ::testing::Values(
        CmdCase{"OpenGLNeedsAWindowSystem", "OpenGL Setup\nQuit\n", 1, {"O;", "!Error: Cant initialize GLFW: X11: The DISPLAY environment variable is missing, press key"}},
        CmdCase{"DensityNeedsData", "writeDensity\nQuit\n", 1,
                {"w;!Error: writeDensity needs a plot of the density or FORC data to compute it from: read or make "
                 "FORC data first (AGM_Read or StringModel)"}},
        CmdCase{"DensityOfAStringModel", kModel + "writeDensity\nAGM_Long\nQuit\n", 0,
                {"S;Constructing StringModel", "w;", "Starting CalcPlaquettes", "Wrote ",
                 " plaquettes to test_dens.csv\n", "A;Opened output file test.Long\n", "Q;!;"}},
        // No key can end a loop that shows no frame, and writeDensity shows
        // none without a window.
        CmdCase{"DensityInAForeverLoop", kModel + "LoopWhile Forever\nwriteDensity\n! endLoop\nQuit\n", 1,
                {" plaquettes to test_dens.csv\n",
                 "!Error: LoopWhile Forever: the loop shows no frame, so no key can end it, press key"}},
        CmdCase{"DriftOn", "SetGlobal Drift 1.5\nQuit\n", 0, {"S;Drift correction on, factor 1.5\n", "Q;"}},
        CmdCase{"DriftOutOfRange", "SetGlobal Drift 3\n", 1,
                {"!Error: SetGlobal Drift: the factor must lie within -1 and 2, read 3, press key"}},
        CmdCase{"DriftNotANumber", "SetGlobal Drift on\n", 1, {"!Error: Read error after Drift"}}),
    Name);

// Keys are rejected in several ways, each with its own message. Xyz and Frame are taken for
// XtraPts and FrameDuration and then fail CheckScript's comparison of the word; Sx and Cx are bad
// tokens under a known first letter; Zebra matches nothing. Memory, Slope and Interaction print no
// confirmation, which their single fragment "S;Q;!;" checks, while XtraPts, OverSaturation and
// Stepping report the new value. Stepping takes "false" as well as "on", and reports it as off.
// Color, FracSat, TicNumber and SquareAsp stop the script when there is no display.
INSTANTIATE_TEST_SUITE_P(
    SetGlobal, Commands,
    ::testing::Values(
        CmdCase{"Memory", "SetGlobal Memory 1.5\nQuit\n", 0, {"S;Q;!;"}},
        CmdCase{"XtraPts", "SetGlobal XtraPts 3\nQuit\n", 0, {"Read XtraPts=3\n"}},
        CmdCase{"Xyz", "SetGlobal Xyz 3\n", 1, {"!Error: CheckScript: begins Xyz, should be XtraPts"}},
        CmdCase{"Slope", "SetGlobal Slope 0.5\nQuit\n", 0, {"S;Q;!;"}},
        CmdCase{"Interaction", "SetGlobal Interaction 2\nQuit\n", 0, {"S;Q;!;"}},
        CmdCase{"OverSaturation", "SetGlobal OverSaturation 4\nQuit\n", 0, {"Changed OverSat to 4\n"}},
        CmdCase{"SteppingOn", "SetGlobal Stepping on\nQuit\n", 0, {"Setting Stepping=on\n"}},
        CmdCase{"SteppingOff", "SetGlobal Stepping false\nQuit\n", 0, {"Setting Stepping=off\n"}},
        CmdCase{"OtherS", "SetGlobal Sx 1\n", 1, {"!Error: bad token Sx, press key"}},
        CmdCase{"OtherC", "SetGlobal Cx 1\n", 1, {"!Error: Bad token global Cx, press key"}},
        CmdCase{"Frame", "SetGlobal Frame 0.1\n", 1,
                {"!Error: CheckScript: begins Frame, should be FrameDuration"}},
        CmdCase{"Unknown", "SetGlobal Zebra 1\n", 1, {"!Error: Unrecognized SetGlobal command:Zebra, press key"}},
        CmdCase{"ColorNeedsDisplay", "SetGlobal Color PosCol 1 0 0 0 1 1\n", 1,
                {"!Error: SetGlobal Color " + kNeedsDisplay}},
        CmdCase{"FracSatNeedsDisplay", "SetGlobal FracSat 0.1\n", 1, {"!Error: SetGlobal FracSat " + kNeedsDisplay}},
        CmdCase{"TicNumberNeedsDisplay", "SetGlobal TicNumber 5\n", 1,
                {"!Error: SetGlobal TicNumber " + kNeedsDisplay}},
        CmdCase{"SquareAspNeedsDisplay", "SetGlobal SquareAsp on\n", 1,
                {"!Error: SetGlobal SquareAsp " + kNeedsDisplay}},
        CmdCase{"BadNumber", "SetGlobal XtraPts many\n", 1, {"!Error: Read error after "}}),
    Name);

// The smoothed density's settings: 'S' with 'm' second, and 'H'.
INSTANTIATE_TEST_SUITE_P(
    Smoothing, Commands,
    ::testing::Values(
        CmdCase{"Factor", "SetGlobal Smoothing 5\nQuit\n", 0, {"S;Smoothing factor now 5\n", "Q;!;"}},
        CmdCase{"Variable", "SetGlobal Smoothing 8 Vary 2 2 0.1 0.1 ! the far value 8\nQuit\n", 0,
                {"S;Smoothing factor now 8 Vary 2 2 0.1 0.1\n", "Q;!;"}},
        CmdCase{"BackToExact", "SetGlobal Smoothing 5\nSetGlobal Smoothing 0\nQuit\n", 0,
                {"Smoothing factor now 5\n", "S;Smoothing factor now 0\n", "Q;!;"}},
        CmdCase{"FactorOneIsMostlyUndefined", "SetGlobal Smoothing 1\nQuit\n", 0,
                {"Smoothing factor now 1\n", "fewer than the 10 a fit needs: the smoothed map is mostly undefined\n",
                 "Q;!;"}},
        CmdCase{"Negative", "SetGlobal Smoothing -1\n", 1,
                {"!Error: SetGlobal Smoothing: \"-1\" is not a smoothing factor (a whole number 0 to 20) "
                 "(read \"-1\"), press key"}},
        CmdCase{"NotANumber", "SetGlobal Smoothing NaN\n", 1,
                {"!Error: SetGlobal Smoothing: \"NaN\" is not a smoothing factor"}},
        CmdCase{"AboveTwenty", "SetGlobal Smoothing 21\n", 1,
                {"!Error: SetGlobal Smoothing: \"21\" is not a smoothing factor"}},
        CmdCase{"Fraction", "SetGlobal Smoothing 2.5\n", 1,
                {"!Error: SetGlobal Smoothing: \"2.5\" is not a smoothing factor"}},
        CmdCase{"Missing", "SetGlobal Smoothing\nQuit\n", 1,
                {"!Error: SetGlobal Smoothing: no smoothing factor given (read \"\")"}},
        // A short Vary line does not take the words of the next line.
        CmdCase{"VaryTooShort", "SetGlobal Smoothing 8 Vary 2 2\nQuit\n", 1,
                {"!Error: SetGlobal Smoothing: 8 Vary needs four numbers Sc0 Sb0 Lc Lb, read 2 "
                 "(read \"8 Vary 2 2\")"}},
        CmdCase{"VaryOutOfRange", "SetGlobal Smoothing 4 Vary 6 2 0.1 0.1\n", 1,
                {"!Error: SetGlobal Smoothing: Sc0 6 is not within 1 and the far value 4"}},
        CmdCase{"Misspelt", "SetGlobal Smoothness 5\n", 1,
                {"!Error: CheckScript: begins Smoothness, should be Smoothing"}},
        CmdCase{"HalfDensityOn", "SetGlobal HalfDensity on\nQuit\n", 0,
                {"S;Setting HalfDensity=on, density files carry -1/2 d2M/dHdHR\n", "Q;!;"}},
        CmdCase{"HalfDensityOff", "SetGlobal HalfDensity off\nQuit\n", 0,
                {"S;Setting HalfDensity=off, density files carry -d2M/dHdHR\n", "Q;!;"}},
        CmdCase{"HalfMisspelt", "SetGlobal Half on\n", 1, {"!Error: CheckScript: begins Half, should be HalfDensity"}},
        // The factor chosen from the data by cross-validation, for the signal
        // region or the whole map; Choose is the older name of Auto.
        CmdCase{"ChosenFromTheData", kLargerModel + "SetGlobal Smoothing Auto\nQuit\n", 0,
                {"Cross-validation scores (mean squared difference from the exact density of 3 x 3 step cells "
                 "left out of the fit), cells on every FORC:\n",
                 "  SF 2: ", "Signal region: ", " scored cells, within 3 field steps of the ",
                 "Smoothing factor chosen: ",
                 ", the smallest factor that no larger one beats by more than their paired standard error, of SF 2 to ",
                 "Smoothing factor now ", "Q;!;"}},
        CmdCase{"ChosenForTheWholeMap", kLargerModel + "SetGlobal Smoothing Auto map\nQuit\n", 0,
                {"Cross-validation scores", " for the whole map, the lowest score of SF 2 to ", "Q;!;"}},
        CmdCase{"AutoWithABadWord", kLargerModel + "SetGlobal Smoothing Auto mop\n", 1,
                {"!Error: SetGlobal Smoothing: \"mop\" after Auto should be map or Vary (read \"Auto mop\")"}},
        CmdCase{"VariableChosenFromTheData", kLargerModel + "SetGlobal Smoothing Auto Vary\nQuit\n", 0,
                {"Cross-validation scores", "Smoothing factor now ", "Q;!;"}},
        CmdCase{"ChooseIsAuto", kLargerModel + "SetGlobal Smoothing Choose\nQuit\n", 0,
                {"Cross-validation scores", "Smoothing factor chosen: ", "Q;!;"}},
        // Too few FORCs for a window: the exact density, and why.
        CmdCase{"AutoOnTooFewForcs", kModel + "SetGlobal Smoothing Auto\nQuit\n", 0,
                {"Smoothing factor chosen: 0, the exact density. Smoothing: 9 FORCs with reversal fields over 8 "
                 "field steps, too few for a window: SF 2 needs 10 steps\n",
                 "Smoothing factor now 0\n", "Q;!;"}},
        CmdCase{"AutoWithoutData", "SetGlobal Smoothing Auto\n", 1,
                {"!Error: SetGlobal Smoothing Auto needs FORC data: read or make it first, press key"}},
        CmdCase{"ChooseWithoutData", "SetGlobal Smoothing Choose\n", 1,
                {"!Error: SetGlobal Smoothing Choose needs FORC data: read or make it first, press key"}},
        // Without a display the density file is that of the smoothed analysis.
        CmdCase{"SmoothedDensityWithoutDisplay", kModel + "SetGlobal Smoothing 2\nwriteDensity\nQuit\n", 0,
                {"Smoothing factor now 2\n", "w;", "Starting CalcPlaquettes", "Smoothed density, SF 2: ",
                 " plaquettes to test_dens.csv\n", "Q;!;"}}),
    Name);

}  // namespace
