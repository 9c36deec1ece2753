// The keyboard handler, called in-process through its GLFW callback signature
// on a real window (the test runs under Xvfb), with a small data set made here.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/script.h"
#include "display/model.h"
#include "driver/keys.h"
#include "engine/agm.h"
#include "engine/smoothing.h"
#include "engine/string_model.h"
#include "support/test_support.h"

namespace {

// One window with three plots: the FORCs (with a density curve), the graphs
// Mr and MrH (MrH hidden), and a density plane that stays hidden.
const char* const kWindow =
    "WindowV 0 0.3 0.3 -1 -1\n"
    "Subwin HM_Type MvH 1 1\n"
    "Subwin Graph_Type Graphs 1 1\n"
    "Subwin Preis_Type Dens 1 1\n"
    "EndStripe\n"
    "!\n";

// Four FORCs; M = H/100 + 10 x FORC, so every point has its own moment:
//   FORC 0: HR 300, H 300 400 500      points 0..2
//   FORC 1: HR 200, H 200 300          points 3..4
//   FORC 2: HR 100, H 100 200 300 400  points 5..8
//   FORC 3: HR 0,   H 0 100 200        points 9..11
// The HNet as the field grid makes it: the reversal fields from the lowest
// up, then the upper points of FORC 0.
//   node   0    1    2    3    4    5
//   HQ     0  100  200  300  400  500
//   FORC   3    2    1    0    0    0
//   point  9    5    3    0    1    2
const uint32_t kStart[] = {0, 3, 5, 9, 12};
// HData and HCor are both filled from this array, so raw and corrected fields start out equal. The
// entry at each start index is that FORC's reversal field: kH[kStart[2]] = kH[5] = 100. The cursor
// reports print that value as HR.
const float kH[] = {300, 400, 500, 200, 300, 100, 200, 300, 400, 0, 100, 200};
// The node arrays must be changed together with kH and kStart. For node i, kHQ[i] equals
// kH[kNodePt[i]], and that point lies inside FORC kNodeForc[i]. For example node 4 has HQ 400,
// point 1 has H 400, and point 1 lies in 0..2, the range of FORC 0.
const float kHQ[] = {0, 100, 200, 300, 400, 500};
const uint16_t kNodeForc[] = {3, 2, 1, 0, 0, 0};
const uint32_t kNodePt[] = {9, 5, 3, 0, 1, 2};

// Returns a writable heap copy, so that a case can change single entries (iStart[3], HNet_iPt[5])
// without touching the constants shared by later cases. The memory comes from new[], which is what
// NoHNet relies on when it calls delete[] on HQ.
template <typename T>
T* Copy(const T* src, size_t n) {
    T* p = new T[n];
    for (size_t i = 0; i < n; ++i) p[i] = src[i];
    return p;
}

// Stands in for reading a file and building the grid: the arrays go straight into TheAGM. It
// overwrites the pointers without freeing what they held, so it needs a fresh AGM whose
// FORCNet_Info and HNet_Info already exist. Each count set here must match the length of its
// arrays.
void LoadData() {
    AGM& a = *TheAGM;
    a.AGMode = 1;
    a.NForc = 4;
    // Four FORCs need five entries. The last one, 12, is the end of FORC 3, so iStart[f + 1] is a
    // valid end for the last FORC too.
    a.iStart = Copy(kStart, 5);
    const size_t n = 12;
    a.HData = Copy(kH, n);
    a.HCor = Copy(kH, n);
    a.MData = new float[n];
    a.MCor = new float[n];
    // Gives FORC 2, whose fields are 100 to 400, the moments 21, 22, 23 and 24. A moment in a
    // cursor report therefore tells which point was read: M=22 can come from point 6 and from no
    // other.
    for (uint32_t f = 0; f < 4; ++f)
        for (uint32_t j = kStart[f]; j < kStart[f + 1]; ++j) a.MData[j] = a.MCor[j] = kH[j] / 100 + 10.0f * f;
    // Both counts are set to the full 12. The guard test later lowers NV_ alone to 6, below the
    // end index 12, to make the start index run past the arrays.
    a.FORCNet_Info->NV_ = a.FORCNet_Info->NV = n;
    const size_t nodes = 6;
    a.HQ = Copy(kHQ, nodes);
    a.HNet_iFORC = Copy(kNodeForc, nodes);
    a.HNet_iPt = Copy(kNodePt, nodes);
    a.Mr = new float[nodes];
    a.MrH = new float[nodes];
    // Node 2 gets Mr 2.5 and MrH 0.03, the values the cursor reports show for iH=2. No two nodes
    // share a value, so a report that reads the wrong node fails its text comparison.
    for (size_t i = 0; i < nodes; ++i) {
        a.Mr[i] = 0.5f + i;
        a.MrH[i] = 0.01f * (i + 1);
    }
    a.HNet_Info->NV_ = a.HNet_Info->NV = nodes;
    // These flags decide which grid values the cursor report prints besides HQ. With both set it
    // shows Mr and MrH; the case ReportFollowsAFlags replaces them and then expects HQ alone.
    a.AFlags = AF_MR | AF_MRH;
}

// Looks the Thing up in the current Disp at each call. The lambdas in the case tables depend on
// this, since SetUp makes a new Display for every test.
Thing& Th(const std::string& name) { return Disp->FindThing(name); }
GLFWwindow* MainWindow() { return Disp->Windows.front().Handle; }

// The curve gets the address of the count, not its value, so the NetInfo behind it has to exist
// before this is called. SetUp adds both curves of a Thing before it takes pointers into Curvs,
// because a growing container may move its elements.
void AddCurv(Thing& t, uint32_t which, RangeId range, uint32_t* count) {
    t.Curvs.emplace_back(which, &t, 0, 0, count, &Disp->R(range), 0);
}

// Everything a key may raise starts lowered, so each case sees what it raised.
void LowerFlags() {
    // SmoothStale is not among the flags lowered here. A case that checks it after SetSmoothing
    // therefore sees the value left by that call unless the key itself changes it.
    Display& d = *Disp;
    d.Stale = d.SizeStale = d.ScaleStale = d.AxisStale = d.TicStale = d.CursorStale = d.ColorStale = false;
    d.ZoomStale = false;
    AGM& a = *TheAGM;
    a.DriftStale = 0;
    a.FudgeReport = 0;
    a.HNet_Info->DataStale = 0;
    a.FORCNet_Info->DataStale = 0;
    // PreisNet_Info is the one net that may be missing: SetUp creates it by hand, and one case
    // takes it away again.
    if (a.PreisNet_Info) a.PreisNet_Info->DataStale = 0;
}

// Sets the three parts of the cursor without checking that they agree. A valid cursor has its
// point inside its FORC and its node at the same field: (2, 6, 2) is point 6 of FORC 2 at H=200,
// and node 2 has HQ=200. The guard test passes values that break this on purpose.
void SetCursor(uint16_t forc, uint32_t pt, uint32_t iH) {
    Disp->iCursFORC = forc;
    Disp->iCursPt = pt;
    Disp->iCursH = iH;
}

// Gives each test its own Display and AGM in the globals the key handler works on. SetUp can also
// be called again inside a test to return to the starting state, which the tests with a loop of
// cases use after each case has altered the data.
class KeysTest : public ::testing::Test {
protected:
    // The order matters. Windows and Things come first because curves are attached to Things, the
    // net counts must exist before curves point to them, and the stale flags are lowered last so
    // that nothing done here is mistaken for the effect of a key.
    void SetUp() override {
        ResetScriptSettings();
        // The Shift+W test depends on this name: it looks for the written file as keys_syn.agm.
        TheScript->runID = "keys";
        FreshAGM();
        // The setup prints text of its own. Capturing it here keeps it out of the test log and
        // apart from the output that Press returns.
        CaptureOut([] {
            Disp = new Display();
            Disp->InitGLFW();
            std::istringstream block(kWindow);
            Disp->ReadWindow(block);
            // GLEW can load the GL entry points only while a GL context is current, so this has to
            // follow the creation of the window.
            ASSERT_EQ(Disp->GLEW_Setup(), 0);
        });
        AGM& a = *TheAGM;
        Thing& hm = Th("MvH");
        AddCurv(hm, 0, R_M, &a.FORCNet_Info->NV);
        // Only the FORC curve gets a colour cycle; the density curve added below stays without
        // one. The backquote cases need that difference, since the key acts on the curves with a
        // cycle.
        hm.Curvs.front().ColorCycle.reset(new ColorCycle());
        // Must come before the next line, which takes the address of its NV.
        a.PreisNet_Info = new NetInfo();
        AddCurv(hm, 1, R_M, &a.PreisNet_Info->NV);
        Thing& g = Th("Graphs");
        AddCurv(g, 2, R_Mr, &a.HNet_Info->NV);
        AddCurv(g, 3, R_MrH, &a.HNet_Info->NV);
        // MrH starts hidden, so that the cases can show that Caps Lock still selects it and that
        // the backquote key turns it on.
        g.Curvs.back().Show = false;
        // Flags 0 makes a Thing visible to the Tab walk. Dens is left out on purpose: it keeps the
        // hidden state it got from ReadWindow and has no selected curve, and both facts are
        // checked by cases below.
        for (Thing* t : {&hm, &g}) {
            t->Flags = 0;
            t->SelCurv = &t->Curvs.front();
        }
        Disp->SelThing = &g;
        LoadData();
        // A consistent start in the middle of a FORC: point 6 has a neighbour on either side, and
        // FORC 2 has one above and one below.
        SetCursor(2, 6, 2);
        // Off at the start, so a successful move can be seen to turn the cursor on and a refused
        // one to leave it off.
        Disp->CursorOn = false;
        LowerFlags();
    }

    // Calls the handler directly and returns what it printed, so the effects are in place on
    // return and no event loop is involved. A null window means the first one. The scancode is
    // passed as 0, so cases are told apart by key, modifiers and action alone.
    std::string Press(int key, int mods = 0, int action = GLFW_PRESS, GLFWwindow* w = nullptr) {
        return CaptureOut([&] { KeyHandler(w ? w : MainWindow(), key, 0, action, mods); });
    }
};

const int SHIFT = GLFW_MOD_SHIFT;
const int CONTROL = GLFW_MOD_CONTROL;

// One key press with its starting state and the result it must have. Setup and check are functions
// because the tables are built before SetUp has created Disp and TheAGM; they look up the globals
// only when the test runs them.
struct KeyCase {
    const char* name;
    int key;
    int mods;
    std::function<void()> setup;
    // Compared for equality, not searched for. An extra line, or a second message from the same
    // key, fails the case.
    std::string out;               // the whole output of the key
    std::function<void()> check;   // the values and flags it must leave
    // Stands last and has a default, so that only the release and auto-repeat cases need to name
    // an action.
    int action = GLFW_PRESS;
};

// GoogleTest finds this by overload when it prints a parameter. Without it a failure would show
// the raw bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The setup for cases that start from the plain fixture state, and the default second step of At.
void Nothing() {}

// Adds a parameter to the existing fixture, which stays usable with TEST_F. The tables below are
// separate instantiations of this one suite, so they share its body and differ only in their
// prefix.
class KeyTable : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, OutputAndEffect) {
    const KeyCase& c = GetParam();
    // Runs after SetUp, so a case can replace anything the fixture prepared, including pointers it
    // sets to null.
    c.setup();
    // A mismatch here is not fatal. The check below still runs, and a failure then shows both the
    // wrong text and the wrong state.
    EXPECT_EQ(Press(c.key, c.mods, c.action), c.out);
    c.check();
}

std::string CaseName(const ::testing::TestParamInfo<KeyCase>& i) { return i.param.name; }

// ---------------------------------------------------------------- settings

INSTANTIATE_TEST_SUITE_P(
    Settings, KeyTable,
    ::testing::Values(
        KeyCase{"ReleaseIsIgnored", 'W', 0, Nothing, "",
                [] {
                    // W would have set the scheme to 1 on a press, so the 0 proves that the
                    // release did nothing.
                    EXPECT_EQ(Disp->CS, 0);
                    EXPECT_FALSE(Disp->Stale);
                },
                GLFW_RELEASE},
        KeyCase{"AutoRepeatActs", 'W', 0, Nothing, "Toggled color scheme to #1\n\n",
                [] { EXPECT_EQ(Disp->CS, 1); }, GLFW_REPEAT},
        KeyCase{"ModeDigitWithoutMode", '3', SHIFT, Nothing, "Wrong key, there is no mode 3\n",
                [] { EXPECT_FALSE(Disp->Stale); }},
        KeyCase{"ShiftDigitRaisesMode", '1', SHIFT,
                [] {
                    // The key '1' belongs to Modes[1], while the message counts from zero and
                    // calls it mode[0]. The menu test prints the same Mode as Value=10, Inc=1, so
                    // one press with Shift gives 10 + 1 = 11.
                    TheAGM->Modes[1] = new Mode{1, 1, 10, "Bias", 1, 0};
                    TheAGM->NModes = 1;
                },
                "Increasing value of mode[0] = Bias, to 11\n\n",
                [] { EXPECT_FLOAT_EQ(TheAGM->Modes[1]->Value, 11); }},
        KeyCase{"DigitLowersMode", '1', 0,
                [] {
                    // The same Mode as in the case above; without Shift the increment is
                    // subtracted, 10 - 1 = 9.
                    TheAGM->Modes[1] = new Mode{1, 1, 10, "Bias", 1, 0};
                    TheAGM->NModes = 1;
                },
                "Decreasing value of mode[0] = Bias, to 9\n\n",
                [] { EXPECT_FLOAT_EQ(TheAGM->Modes[1]->Value, 9); }},
        KeyCase{"SemicolonContinues", ';', 0, Nothing, "", [] { EXPECT_TRUE(TheScript->ContinueKey); }},
        KeyCase{"EscapeBreaks", GLFW_KEY_ESCAPE, 0, Nothing, "", [] { EXPECT_TRUE(TheScript->BreakLoop); }},
        KeyCase{"PTogglesStepping", 'P', 0, Nothing, "", [] { EXPECT_TRUE(TheScript->Stepping); }},
        KeyCase{"VTogglesVerbose", 'V', 0, Nothing, "", [] { EXPECT_TRUE(TheScript->Verbose); }},
        KeyCase{"ShiftATogglesAspect", 'A', SHIFT, Nothing, "Toggled SquareAspectRatio to 0\n",
                [] {
                    // Both switches start out true. Each case checks that its key turns off one of
                    // them and leaves the other alone.
                    EXPECT_FALSE(Disp->SquareAspectRatio);
                    EXPECT_TRUE(Disp->ConsistentScales);
                    EXPECT_TRUE(Disp->ScaleStale && Disp->Stale);
                }},
        KeyCase{"ATogglesConsistentScales", 'A', 0, Nothing, "Toggled MaintainScale to 0\n",
                [] {
                    EXPECT_FALSE(Disp->ConsistentScales);
                    EXPECT_TRUE(Disp->SquareAspectRatio);
                    EXPECT_TRUE(Disp->ScaleStale && Disp->Stale);
                }},
        KeyCase{"BTogglesPlaquetteEdges", 'B', 0, Nothing, "",
                [] { EXPECT_TRUE(Disp->ShowPlaqEdges && Disp->Stale); }},
        KeyCase{"ShiftCRaisesColorIntensity", 'C', SHIFT,
                [] {
                    // Points the display at the axis of the hidden MrH curve and gives it values
                    // that halve exactly. The fixture leaves this pointer unset, and the next case
                    // shows that C also works without it.
                    Disp->MrHAxis = &Th("Graphs").Curvs.back().dAxis;
                    Disp->MrHAxis->pc = 8;
                    Disp->MrHAxis->ph = 4;
                },
                "Increasing color intensity by factor 2\nNow OverSat = 2\n",
                [] {
                    // The intensity goes up by the factor while the axis values go down by it:
                    // OverSat 1 becomes 2, pc 8 becomes 4 and ph 4 becomes 2.
                    EXPECT_FLOAT_EQ(TheAGM->OverSat, 2);
                    EXPECT_FLOAT_EQ(Disp->MrHAxis->pc, 4);
                    EXPECT_FLOAT_EQ(Disp->MrHAxis->ph, 2);
                    EXPECT_TRUE(Disp->ColorStale && Disp->AxisStale && Disp->Stale);
                }},
        KeyCase{"CLowersColorIntensityWithoutMrHAxis", 'C', 0, Nothing,
                "Decreasing color intensity by factor 0.5\nNow OverSat = 0.5\n",
                [] { EXPECT_FLOAT_EQ(TheAGM->OverSat, 0.5f); }},
        KeyCase{"ShiftDDropsOneMore", 'D', SHIFT | CONTROL, Nothing, "increase # to drop at right, now 1\n",
                [] {
                    // Control is held as well, which on its own would toggle DropFirst. With both
                    // modifiers Shift decides: DropRight moves and DropFirst stays 0.
                    EXPECT_EQ(TheAGM->DropRight, 1);
                    EXPECT_EQ(TheAGM->DropFirst, 0);
                    // The number of dropped points affects the grid and the density alike, so both
                    // nets have to be marked for new data.
                    EXPECT_TRUE(TheAGM->HNet_Info->DataStale && TheAGM->PreisNet_Info->DataStale);
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"DAtZeroOnlyReports", 'D', 0, Nothing, "Can't decrease # to drop, already zero!\n",
                [] {
                    // At the floor the key prints its message and raises no flag, so nothing is
                    // computed again for an unchanged value.
                    EXPECT_EQ(TheAGM->DropRight, 0);
                    EXPECT_FALSE(TheAGM->HNet_Info->DataStale || TheAGM->PreisNet_Info->DataStale);
                    EXPECT_FALSE(Disp->Stale);
                }},
        KeyCase{"DDropsOneLess", 'D', 0, [] { TheAGM->DropRight = 2; }, "decrease # to drop at right to 1\n",
                [] {
                    EXPECT_EQ(TheAGM->DropRight, 1);
                    EXPECT_TRUE(TheAGM->HNet_Info->DataStale && Disp->Stale);
                }},
        KeyCase{"ControlDTurnsDropFirstOn", 'D', CONTROL, Nothing, "Toggle DropFirst: nowtrue\n",
                [] {
                    // The switch goes between 0 and 2, not between 0 and 1, although the message
                    // prints it as true or false.
                    EXPECT_EQ(TheAGM->DropFirst, 2);
                    EXPECT_TRUE(TheAGM->HNet_Info->DataStale && Disp->Stale);
                }},
        KeyCase{"ControlDTurnsDropFirstOff", 'D', CONTROL, [] { TheAGM->DropFirst = 2; },
                "Toggle DropFirst: nowfalse\n", [] { EXPECT_EQ(TheAGM->DropFirst, 0); }},
        // Without a density plot there is no PreisNet_Info to mark.
        KeyCase{"DWithoutPreisNet", 'D', SHIFT, [] { TheAGM->PreisNet_Info = nullptr; },
                "increase # to drop at right, now 1\n", [] { EXPECT_TRUE(TheAGM->HNet_Info->DataStale); }},
        KeyCase{"ShiftETurnsDriftOn", 'E', SHIFT, [] { TheAGM->DriftFactor = 0.3f; },
                "\n>>>>>  Changed drift correction factor, now 1\n",
                [] {
                    // Turning the correction on starts from 1 whatever factor was stored. The 0.3
                    // from the setup is neither kept nor stepped to 0.4.
                    EXPECT_TRUE(TheAGM->DriftOn);
                    EXPECT_FLOAT_EQ(TheAGM->DriftFactor, 1);
                    EXPECT_TRUE(TheAGM->DriftStale && TheAGM->HNet_Info->DataStale &&
                                TheAGM->PreisNet_Info->DataStale && Disp->Stale);
                }},
        KeyCase{"ShiftERaisesDrift", 'E', SHIFT,
                [] {
                    // DriftOn has to be set by hand: with the correction off, Shift+E would turn
                    // it on at 1 instead of adding a step of 0.1 to 1.5.
                    TheAGM->DriftOn = 1;
                    TheAGM->DriftFactor = 1.5f;
                },
                "\n>>>>>  Changed drift correction factor, now 1.6\n",
                [] { EXPECT_FLOAT_EQ(TheAGM->DriftFactor, 1.6f); }},
        KeyCase{"ShiftEAtTwoOnlyReports", 'E', SHIFT,
                [] {
                    // The upper limit itself is a permitted value, and the next press at exactly
                    // 2.0 is refused with the flags left down.
                    TheAGM->DriftOn = 1;
                    TheAGM->DriftFactor = 2.0f;
                },
                "Can't increase Drift Correction, already 2.0!\n",
                [] {
                    EXPECT_FLOAT_EQ(TheAGM->DriftFactor, 2.0f);
                    EXPECT_FALSE(TheAGM->DriftStale || Disp->Stale);
                }},
        KeyCase{"ELowersDrift", 'E', 0,
                [] {
                    TheAGM->DriftOn = 1;
                    TheAGM->DriftFactor = 1.0f;
                },
                "\n>>>>>  Changed drift correction factor, now 0.9\n",
                [] {
                    EXPECT_FLOAT_EQ(TheAGM->DriftFactor, 0.9f);
                    EXPECT_TRUE(TheAGM->DriftStale && Disp->Stale);
                }},
        KeyCase{"EWithDriftOffOnlyReports", 'E', 0, [] { TheAGM->DriftFactor = 1.0f; },
                "Drift Correction is off, cap E to turn it on\n",
                [] {
                    // Unlike Shift+E, the unshifted key does not turn the correction on. The
                    // factor stays 1 and no recalculation is asked for.
                    EXPECT_FALSE(TheAGM->DriftOn);
                    EXPECT_FLOAT_EQ(TheAGM->DriftFactor, 1.0f);
                    EXPECT_FALSE(TheAGM->DriftStale);
                }},
        KeyCase{"EAtMinusOneOnlyReports", 'E', 0,
                [] {
                    // The lower end of the range is -1, not 0, so the factor may pass through zero
                    // and become negative.
                    TheAGM->DriftOn = 1;
                    TheAGM->DriftFactor = -1.0f;
                },
                "Can't decrease Drift Correction, already -1.0!\n",
                [] {
                    EXPECT_FLOAT_EQ(TheAGM->DriftFactor, -1.0f);
                    EXPECT_FALSE(TheAGM->DriftStale || Disp->Stale);
                }},
        KeyCase{"ShiftFRaisesKeyFactor", 'F', SHIFT, Nothing,
                "Changing keyboard increment factor from 1 to 2\n\n",
                [] { EXPECT_FLOAT_EQ(Disp->KeyFactor, 2); }},
        KeyCase{"FLowersKeyFactor", 'F', 0, Nothing, "Changing keyboard increment factor from 1 to 0.5\n\n",
                [] { EXPECT_FLOAT_EQ(Disp->KeyFactor, 0.5f); }},
        KeyCase{"ShiftIRaisesInteraction", 'I', SHIFT,
                [] {
                    // The change is the step times the key factor: 10 x 0.5 = 5. Choosing a factor
                    // other than 1 shows that it is applied.
                    TheAGM->InteractionStep = 10;
                    Disp->KeyFactor = 0.5f;
                },
                "Changing interaction from 0 to 5\n\n",
                [] {
                    // A new interaction changes the corrected data, not just the picture, so
                    // DriftStale is raised along with Stale.
                    EXPECT_FLOAT_EQ(TheAGM->Interaction, 5);
                    EXPECT_TRUE(TheAGM->DriftStale && Disp->Stale);
                }},
        KeyCase{"ILowersInteraction", 'I', 0, [] { TheAGM->InteractionStep = 10; },
                "Changing interaction from 0 to -10\n\n", [] { EXPECT_FLOAT_EQ(TheAGM->Interaction, -10); }},
        KeyCase{"ShiftKSquaresSensitivity", 'K', SHIFT, Nothing,
                "Increasing keyboard sensitivity factor to 4\n\n",
                [] { EXPECT_FLOAT_EQ(Disp->KeySensitivity, 4); }},
        KeyCase{"KTakesRootOfSensitivity", 'K', 0, Nothing,
                "Decreasing keyboard sensitivity factor to 1.41421\n\n",
                [] { EXPECT_FLOAT_EQ(Disp->KeySensitivity, 1.4142135f); }},
        // Squaring once more would leave the float range: every scaled key
        // would then work with an infinite factor (or zero, unshifted).
        KeyCase{"ShiftKStopsBeforeInfinity", 'K', SHIFT, [] { Disp->KeySensitivity = 1e20f; },
                "Can't increase keyboard sensitivity factor, already 1e+20\n",
                [] { EXPECT_FLOAT_EQ(Disp->KeySensitivity, 1e20f); }},
        KeyCase{"RRescales", 'R', 0, Nothing, "Rescaling M, H\n",
                [] {
                    // From FORCMode 0 a rescale only affects scales and colours. DriftStale stays
                    // down because the corrected moments are still valid.
                    EXPECT_TRUE(Disp->ScaleStale && Disp->ColorStale && Disp->Stale);
                    EXPECT_FALSE(TheAGM->DriftStale);
                }},
        KeyCase{"RBackToTotalMoment", 'R', 0, [] { TheAGM->FORCMode = 2; }, "Rescaling M, H\n",
                [] {
                    // Here R also leaves the special FORC mode. The corrected data belonged to
                    // mode 2, so DriftStale must be raised as well.
                    EXPECT_EQ(TheAGM->FORCMode, 0);
                    EXPECT_TRUE(TheAGM->DriftStale);
                }},
        KeyCase{"ShiftSRaisesSlope", 'S', SHIFT,
                [] {
                    // Works like the interaction step: 0.25 x 2 = 0.5 is added to the slope
                    // correction.
                    TheAGM->SlopeStep = 0.25f;
                    Disp->KeyFactor = 2;
                },
                "Changing slope correction from 0 to 0.5\n\n",
                [] {
                    EXPECT_FLOAT_EQ(TheAGM->SlopeCorrection, 0.5f);
                    EXPECT_TRUE(TheAGM->DriftStale && Disp->Stale);
                }},
        KeyCase{"SLowersSlope", 'S', 0, [] { TheAGM->SlopeStep = 0.25f; },
                "Changing slope correction from 0 to -0.25\n\n",
                [] { EXPECT_FLOAT_EQ(TheAGM->SlopeCorrection, -0.25f); }},
        KeyCase{"WTogglesColorScheme", 'W', 0, [] { Disp->CS = 1; }, "Toggled color scheme to #0\n\n",
                [] {
                    EXPECT_EQ(Disp->CS, 0);
                    EXPECT_TRUE(Disp->ColorStale && Disp->Stale);
                }},
        KeyCase{"ShiftZZoomsIn", 'Z', SHIFT, [] { Disp->SelWin = nullptr; }, "Zoom by factor 2\n",
                [] {
                    // The setup cleared SelWin, so the last check shows that the handler selects
                    // the window the key came from before it acts on the zoom.
                    EXPECT_FLOAT_EQ(Disp->ZoomFactor, 2);
                    EXPECT_TRUE(Disp->ZoomStale && Disp->Stale);
                    EXPECT_EQ(Disp->SelWin, &Disp->Windows.front());
                }},
        KeyCase{"ZZoomsOut", 'Z', 0, Nothing, "Zoom by factor 0.5\n",
                [] { EXPECT_FLOAT_EQ(Disp->ZoomFactor, 0.5f); }}),
    CaseName);

// ------------------------------------------------------- the smoothed density

void SetSmoothing(const char* text) {
    // Brings the AGM into a smoothed state for the cases below. The text has the form the parser
    // accepts, and an empty result from it means that there was no error.
    SmoothingSettings s;
    ASSERT_EQ(ParseSmoothing(text, s), "");
    // What this prints is captured and dropped, so a case compares only the text of its key.
    CaptureOut([&] { TheAGM->SetSmoothing(s); });
    // Applying the settings may raise stale flags. They are lowered again so that the checks see
    // those of the key alone.
    LowerFlags();
}

// These cases cover the range of the smoothing factor, 0 to 20. Zero means the exact density, and
// the value 1 is skipped in both directions: Shift+G goes from 0 to 2 and G from 2 to 0.
INSTANTIATE_TEST_SUITE_P(
    Smoothing, KeyTable,
    ::testing::Values(
        // SF 1 leaves every cell undefined: the key steps over it.
        KeyCase{"ShiftGRaisesPastOne", 'G', SHIFT, Nothing,
                "Smoothing factor now 2\nShowing the smoothed density, SF 2\n",
                [] {
                    EXPECT_EQ(TheAGM->Smoothing.SF, 2);
                    // A factor above 0 needs a smoothing pass, so SmoothStale goes up together
                    // with Stale.
                    EXPECT_EQ(TheAGM->SmoothStale, 1);
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"ShiftGRaisesByOne", 'G', SHIFT, [] { SetSmoothing("4"); },
                "Smoothing factor now 5\nShowing the smoothed density, SF 5\n",
                [] { EXPECT_EQ(TheAGM->Smoothing.SF, 5); }},
        KeyCase{"GLowersPastOneToTheExactDensity", 'G', 0, [] { SetSmoothing("2"); },
                "Smoothing factor now 0\nShowing the exact density\n",
                [] {
                    EXPECT_TRUE(TheAGM->Smoothing.Exact());
                    // The exact density needs no smoothing pass, so the request is gone even
                    // though the picture must be drawn again.
                    EXPECT_EQ(TheAGM->SmoothStale, 0);
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"GAtZeroIsTheFloor", 'G', 0, Nothing,
                "Can't lower the smoothing factor, already 0 (the exact density)\n",
                [] {
                    EXPECT_TRUE(TheAGM->Smoothing.Exact());
                    EXPECT_FALSE(Disp->Stale);
                }},
        KeyCase{"ShiftGAtTwenty", 'G', SHIFT, [] { SetSmoothing("20"); },
                "Can't raise the smoothing factor, already 20\n",
                [] {
                    // 20 is the highest factor the key reaches. The refused press changes nothing
                    // and asks for no redraw.
                    EXPECT_EQ(TheAGM->Smoothing.SF, 20);
                    EXPECT_FALSE(Disp->Stale);
                }},
        KeyCase{"GStepsTheFarValueOfVariableSmoothing", 'G', 0, [] { SetSmoothing("3 Vary 3 2 0.1 0.2"); },
                "Smoothing factor now 2 Vary 2 2 0.1 0.2\nShowing the smoothed density, SF 2 Vary 2 2 0.1 0.2\n",
                [] {
                    // In the text "3 Vary 3 2 0.1 0.2" the leading factor and the first value
                    // after Vary both go from 3 to 2. The remaining three numbers are left as they
                    // were.
                    EXPECT_TRUE(TheAGM->Smoothing.Variable);
                    EXPECT_EQ(TheAGM->Smoothing.Sc0, 2);
                }},
        KeyCase{"UShowsTheSignificance", 'U', 0, [] { SetSmoothing("3"); },
                "Showing the significance (smoothed value / standard error), SF 3\n",
                [] {
                    // U only switches what is shown. Whether Shift is held makes no difference:
                    // the next case presses it with Shift and gets the opposite toggle.
                    EXPECT_TRUE(TheAGM->ShowSignificance);
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"UAgainShowsTheValue", 'U', SHIFT,
                [] {
                    SetSmoothing("3");
                    TheAGM->ShowSignificance = true;
                },
                "Showing the smoothed density, SF 3\n", [] { EXPECT_FALSE(TheAGM->ShowSignificance); }},
        KeyCase{"UWithTheExactDensity", 'U', 0, Nothing,
                "Showing the exact density\n"
                "The significance is shown once the smoothing factor is above 0 (Shift+G)\n",
                [] { EXPECT_TRUE(TheAGM->ShowSignificance); }}),
    CaseName);

// ------------------------------------------------------- plots and curves

INSTANTIATE_TEST_SUITE_P(
    PlotsAndCurves, KeyTable,
    ::testing::Values(
        KeyCase{"TTogglesTheSelectedThing", 'T', 0, Nothing,
                "Toggle something in Thing Graphs, curve w/dVbl Mr\nToggling Rectify to 1 for Mr\n"
                "Toggle something in Thing Graphs, curve w/dVbl MrH\nToggling Rectify to 1 for MrH\n",
                [] {
                    // T goes through the curves of the selected Thing, the hidden MrH included, as
                    // the expected output shows. Rectify belongs to the variable behind the range
                    // and not to the curve itself.
                    EXPECT_EQ(Disp->R(R_Mr).Vbl->Rectify, 1);
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"GraveHidesSelectedCurve", '`', 0, Nothing, "Turned off display of Curv Mr\n",
                [] {
                    // Hiding a curve can change the range the plot has to cover, so the scale is
                    // marked stale too.
                    EXPECT_FALSE(Th("Graphs").Curvs.front().Show);
                    EXPECT_TRUE(Disp->ScaleStale && Disp->Stale);
                }},
        KeyCase{"GraveShowsHiddenCurve", '`', 0,
                [] { Th("Graphs").SelCurv = &Th("Graphs").Curvs.back(); },
                "Turned on display of Curv MrH\n", [] { EXPECT_TRUE(Th("Graphs").Curvs.back().Show); }},
        // Only the curves with a colour cycle answer; the density curve has none.
        KeyCase{"GraveTogglesIncColorOnFORCs", '`', 0, [] { Disp->SelThing = &Th("MvH"); },
                "For Curv M, toggled IncColor to 1\n\n",
                [] {
                    // On the FORC plot the unshifted key switches the colour cycle and not the
                    // visibility, so Show must still be true. This branch leaves Stale down.
                    EXPECT_TRUE(Th("MvH").Curvs.front().ColorCycle->Active);
                    EXPECT_TRUE(Th("MvH").Curvs.front().Show);
                    EXPECT_FALSE(Disp->Stale);
                }},
        KeyCase{"ShiftGraveStepsFORCMode", '`', SHIFT, [] { Disp->SelThing = &Th("MvH"); },
                "Incremented FORCMode to 1\n",
                [] {
                    // With Shift the same key steps FORCMode from 0 to 1, and the curve M is no
                    // longer shown.
                    EXPECT_EQ(TheAGM->FORCMode, 1);
                    EXPECT_FALSE(Th("MvH").Curvs.front().Show);
                }},
        KeyCase{"GraveOnDensityPlaneDoesNothing", '`', 0, [] { Disp->SelThing = &Th("Dens"); }, "",
                [] { EXPECT_FALSE(Disp->Stale); }},
        KeyCase{"GraveOnGraphWithoutCurves", '`', 0,
                [] {
                    // Clearing the curves leaves SelCurv pointing at a destroyed one, so it is set
                    // to null in the same step.
                    Th("Graphs").Curvs.clear();
                    Th("Graphs").SelCurv = nullptr;
                },
                "Thing Graphs has no curves\n", [] { EXPECT_FALSE(Disp->Stale); }},
        KeyCase{"CapsLockReportsHiddenCurve", GLFW_KEY_CAPS_LOCK, 0, Nothing,
                "Increment Selected Curv from Mr to hidden \nMrH\n",
                [] {
                    // Hidden curves take part in the Caps Lock walk and are only marked as hidden
                    // in the message. Otherwise MrH could not be selected in order to show it
                    // again.
                    EXPECT_EQ(Th("Graphs").SelCurv, &Th("Graphs").Curvs.back());
                    EXPECT_FALSE(Disp->Stale);
                }},
        KeyCase{"CapsLockWrapsToFirstCurve", GLFW_KEY_CAPS_LOCK, 0,
                [] { Th("Graphs").SelCurv = &Th("Graphs").Curvs.back(); },
                "Increment Selected Curv from MrH to Mr\n",
                [] { EXPECT_EQ(Th("Graphs").SelCurv, &Th("Graphs").Curvs.front()); }},
        KeyCase{"CapsLockWithoutCurves", GLFW_KEY_CAPS_LOCK, 0,
                [] {
                    // SetUp gave Dens no curves and no SelCurv. The key must report that and must
                    // not follow the null pointer.
                    Disp->SelThing = &Th("Dens");
                },
                "Thing Dens has no curves\n", [] { EXPECT_EQ(Th("Dens").SelCurv, nullptr); }},
        KeyCase{"TabToNextShownThing", GLFW_KEY_TAB, 0, [] { Disp->SelThing = &Th("MvH"); },
                "\nIncrement Selected Thing from MvH to Graphs\n\n",
                [] {
                    // Tab follows the order of the Subwin lines in the window block: MvH, Graphs,
                    // Dens, then MvH again.
                    EXPECT_EQ(Disp->SelThing, &Th("Graphs"));
                    EXPECT_TRUE(Disp->Stale);
                }},
        KeyCase{"TabSkipsHiddenAndWraps", GLFW_KEY_TAB, 0, Nothing,
                "\nIncrement Selected Thing from GraphsDont draw Thing Dens\n to MvH\n\n",
                [] { EXPECT_EQ(Disp->SelThing, &Th("MvH")); }},
        KeyCase{"TabComesBackWhenOthersHidden", GLFW_KEY_TAB, 0, [] { Th("MvH").Flags = 1; },
                "\nIncrement Selected Thing from GraphsDont draw Thing Dens\nDont draw Thing MvH\n to Graphs\n\n",
                [] { EXPECT_EQ(Disp->SelThing, &Th("Graphs")); }},
        // Every Thing hidden: one walk round the window, then the selection stays.
        KeyCase{"TabWithAllHiddenKeepsSelection", GLFW_KEY_TAB, 0,
                [] { Th("MvH").Flags = Th("Graphs").Flags = 1; },
                "\nIncrement Selected Thing from GraphsDont draw Thing Dens\nDont draw Thing MvH\n"
                "Dont draw Thing Graphs\n to Graphs\n\n",
                [] { EXPECT_EQ(Disp->SelThing, &Th("Graphs")); }}),
    CaseName);

// The scissor keys: '[' by 100, '\' by 1, ']' by 10; Shift raises.
TEST_F(KeysTest, ScissorKeysMoveTheSelectedThing) {
    // Each key appears with Shift and without, and the signed step is the expected change of
    // ScisY.
    struct {
        int key, mods, step;
    } const cases[] = {{'[', SHIFT, 100}, {'[', 0, -100}, {'\\', SHIFT, 1},
                       {'\\', 0, -1},     {']', SHIFT, 10}, {']', 0, -10}};
    Thing& g = Th("Graphs");
    for (const auto& c : cases) {
        // Read again for each case, because the moves add up on the same Thing. Over the six cases
        // they cancel: +100 -100 +1 -1 +10 -10.
        const int before = g.ScisY;
        // Lowered in each round, so that every press has to raise the flag by itself.
        Disp->Stale = false;
        EXPECT_EQ(Press(c.key, c.mods), "Changed ScisY to " + std::to_string(before + c.step) + "\n")
            << c.key << "/" << c.mods;
        EXPECT_EQ(g.ScisY, before + c.step);
        EXPECT_TRUE(Disp->Stale);
    }
}

// Keys that work on the selection only report when there is none.
TEST_F(KeysTest, KeysNeedingASelectionReportWithoutOne) {
    Disp->SelThing = nullptr;
    // The character keys are cast to int because a braced list in a range-for needs a single
    // element type, and the GLFW key constants are ints.
    for (int key : {int('T'), int('['), int('\\'), int(']'), int('`'), GLFW_KEY_TAB, GLFW_KEY_CAPS_LOCK}) {
        EXPECT_EQ(Press(key), "No Thing is selected\n") << key;
        EXPECT_EQ(Disp->SelThing, nullptr);
    }
    // Checked once after the loop: none of the seven keys lowers the flag, so a single one raising
    // it would still show here.
    EXPECT_FALSE(Disp->Stale);
}

// The selection lies in the first window, the key comes from the second:
// the walk cycles the second window's Things from its first one.
TEST_F(KeysTest, TabInAnotherWindowCyclesThatWindow) {
    // A second window block adds another window behind the first one. Its output is captured so
    // that it does not reach the test log.
    CaptureOut([] {
        std::istringstream block("WindowH 0 0.2 0.2 -1 -1\nSubwin HM_Type Other1 1 1\n"
                                 "Subwin HM_Type Other2 1 1\nEndStripe\n!\n");
        Disp->ReadWindow(block);
    });
    // Taken after ReadWindow has added the window, so back() is the new one.
    Window& second = Disp->Windows.back();
    // Things start hidden after ReadWindow, so one of the two has to be made visible. Leaving
    // Other1 hidden shows that the walk starts at the first Thing and skips it.
    Th("Other2").Flags = 0;  // Other1 stays hidden
    Disp->SelThing = &Th("Graphs");
    // Passing the second window's handle is what separates this case from the other Tab cases,
    // where the key comes from the window that holds the selection.
    EXPECT_EQ(Press(GLFW_KEY_TAB, 0, GLFW_PRESS, second.Handle),
              "\nIncrement Selected Thing from GraphsDont draw Thing Other1\n to Other2\n\n");
    // The window of the key becomes the selected one, and the selected Thing moves there with it.
    EXPECT_EQ(Disp->SelWin, &second);
    EXPECT_EQ(Disp->SelThing, &Th("Other2"));
}

TEST_F(KeysTest, MenuListsRangesKeysAndModes) {
    // The menu prints these limits. No frame has been drawn that could have set them, so the test
    // supplies round numbers.
    Disp->V(V_H).Min = -1000;
    Disp->V(V_H).Max = 1000;
    Disp->V(V_M).Min = -5;
    Disp->V(V_M).Max = 5;
    // Adds the last line of the menu, which lists the modes with their context, value and
    // increment.
    TheAGM->Modes[1] = new Mode{1, 1, 10, "Bias", 1, 0};
    TheAGM->NModes = 1;
    EXPECT_EQ(Press('M'),
              " [-1000 < H < 1000]  [-5 < M < 5] \n"
              "Keyboard menu: [a]spectRatio toggle, [F]udge Factor, [K]eyboard sensitivity,\n"
              " NumberOfElements (x2 or /2), Pause, Rescale, [V]erbose, WriteAGM,\n"
              " whiteBackground, Zoom; tab moves selection, arrows move cursor\n"
              "Mode 1: Bias, Context=1, Value=10, Inc=1\n");
}

TEST_F(KeysTest, ShiftWWritesTheSynthesizedFile) {
    // The handler writes its file into the working directory, so the test moves into a temporary
    // one and remembers where it came from.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    const std::string dir = MakeTempDir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const std::string out = Press('W', SHIFT);
    // The working directory belongs to the whole process. It is restored right after the key
    // press, before any check on the result, so a failed check cannot leave the later tests in the
    // temporary directory.
    ASSERT_EQ(chdir(old), 0);
    EXPECT_EQ(out, "Opened output  AGM file\n\n");
    // These are the points of FORC 0 as H,M pairs. Its moments are H/100 with no offset, so 300
    // goes with 3, 400 with 4 and 500 with 5.
    EXPECT_NE(ReadFile(dir + "/keys_syn.agm").find("\n300,3\n400,4\n500,5\n"), std::string::npos);
    // W without Shift toggles the colour scheme. The 0 shows that the shifted key did not do this
    // as well.
    EXPECT_EQ(Disp->CS, 0);
}

// Keys outside the table, and the modifier keys themselves.
TEST_F(KeysTest, KeysOutsideTheTable) {
    // Shift, Control and Alt on either side are silent, because a user presses them on the way to
    // a combination. The Super keys count as ordinary unknown keys and get the message, and so
    // does '0', although the other digits belong to modes.
    struct {
        int key;
        const char* out;
    } const cases[] = {
        {GLFW_KEY_LEFT_SHIFT, ""},           {GLFW_KEY_LEFT_CONTROL, ""},
        {GLFW_KEY_LEFT_ALT, ""},             {GLFW_KEY_RIGHT_SHIFT, ""},
        {GLFW_KEY_RIGHT_CONTROL, ""},        {GLFW_KEY_RIGHT_ALT, ""},
        {GLFW_KEY_LEFT_SUPER, "Wrong key pressed\n"},  {GLFW_KEY_RIGHT_SUPER, "Wrong key pressed\n"},
        {GLFW_KEY_MENU, "Wrong key pressed\n"},        {'0', "Wrong key pressed\n"},
        {GLFW_KEY_SPACE, "Wrong key pressed\n"},       {'=', "Wrong key pressed\n"},
        {'J', "Wrong key pressed\n"},                  {GLFW_KEY_ENTER, "Wrong key pressed\n"},
        {GLFW_KEY_F1, "Wrong key pressed\n"},          {GLFW_KEY_KP_1, "Wrong key pressed\n"},
        {GLFW_KEY_UNKNOWN, "Wrong key pressed\n"},
    };
    // Shift is held for each key, so the table also shows that a modifier does not give these keys
    // a meaning.
    for (const auto& c : cases) EXPECT_EQ(Press(c.key, SHIFT), c.out) << c.key;
    EXPECT_FALSE(Disp->Stale);
    EXPECT_EQ(Disp->SelWin, &Disp->Windows.front());
}

TEST_F(KeysTest, UnknownWindowStops) {
    // The GL driver runs threads of its own; a forked child must not rely on them.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The address of the Windows container is not null and cannot be the handle of a real window.
    // The handler has to compare it with its windows and stop, without handing it to GLFW.
    EXPECT_FATAL(KeyHandler(reinterpret_cast<GLFWwindow*>(&Disp->Windows), 'W', 0, GLFW_PRESS, 0),
                 "!Error: Window handle not found, press key");
}

// ------------------------------------------------------------ the cursor

void ExpectCursor(uint16_t forc, uint32_t pt, uint32_t iH) {
    // The three values are checked separately, so a failure shows which part of the cursor is
    // wrong.
    EXPECT_EQ(Disp->iCursFORC, forc);
    EXPECT_EQ(Disp->iCursPt, pt);
    EXPECT_EQ(Disp->iCursH, iH);
}

// A move ends in the report and raises the cursor flags.
std::function<void()> MovedTo(uint16_t forc, uint32_t pt, uint32_t iH) {
    // Captures by copy, because the returned function runs long after this call and its arguments
    // are gone.
    return [=] {
        ExpectCursor(forc, pt, iH);
        EXPECT_TRUE(Disp->CursorOn && Disp->CursorStale && Disp->Stale);
    };
}

// A limit leaves the cursor where it was, flags down.
std::function<void()> StaysAt(uint16_t forc, uint32_t pt, uint32_t iH) {
    // Used for refused moves. All three flags must be down, so a move that changes nothing also
    // asks for no redraw.
    return [=] {
        ExpectCursor(forc, pt, iH);
        EXPECT_FALSE(Disp->CursorOn || Disp->CursorStale || Disp->Stale);
    };
}

// Builds a setup that places the cursor and then runs a second step, which can damage or shorten
// the arrays. At(2, 8, 4, NoHNet), for instance, starts at the end of FORC 2 with the grid taken
// away.
std::function<void()> At(uint16_t forc, uint32_t pt, uint32_t iH, std::function<void()> more = Nothing) {
    return [=] {
        SetCursor(forc, pt, iH);
        more();
    };
}

// Takes away HQ alone and leaves the other node arrays and the node count in place. A null HQ is
// therefore enough for the cursor keys to treat the grid as missing.
void NoHNet() {
    delete[] TheAGM->HQ;
    TheAGM->HQ = nullptr;
}

// The expected values follow from the data set. Hc is (H - HR) / 2 and Hb is (H + HR) / 2: at
// H=400 on the FORC with HR=100 they are 150 and 250. A move along a FORC also searches the grid
// for the node at the new field, and a move between FORCs first searches the new FORC for the old
// field, then the grid. The FindClose lines trace these searches, so a change of the order alters
// the expected text.
INSTANTIATE_TEST_SUITE_P(
    Cursor, KeyTable,
    ::testing::Values(
        KeyCase{"RightAlongFORC", GLFW_KEY_RIGHT, 0, At(2, 5, 1),
                "\nIncrement selected point from 5 to 6\n"
                "FindClose moving from pt #1 at 100 to 200\n"
                "  move right: found H past H0 at #2 at 200\n"
                "Cursor at H=200, Pt #6 i.e. FORC #2, M=22\n"
                "  iH=2, HR=100, Hc=50, Hb=150\n"
                "  HQ=200, Mr=2.5, MrH=0.03\n",
                MovedTo(2, 6, 2)},
        KeyCase{"RightAtEndOfFORCGoesDown", GLFW_KEY_RIGHT, 0, At(1, 4, 3),
                "\nIncrement selected point from 4 to 5\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "FindClose moving from pt #3 at 300 to 400\n"
                "  move right: found H past H0 at #4 at 400\n"
                "Cursor at H=400, Pt #8 i.e. FORC #2, M=24\n"
                "  iH=4, HR=100, Hc=150, Hb=250\n"
                "  HQ=400, Mr=4.5, MrH=0.05\n",
                MovedTo(2, 8, 4)},
        // The last point of the last FORC: there is no FORC below, so the one above.
        KeyCase{"RightAtEndOfLastFORCGoesUp", GLFW_KEY_RIGHT, 0, At(3, 11, 2),
                "\nIncrement selected point from 11 to 12\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "FindClose moving from pt #2 at 200 to 400\n"
                "  move right: found H past H0 at #4 at 400\n"
                "Cursor at H=400, Pt #8 i.e. FORC #2, M=24\n"
                "  iH=4, HR=100, Hc=150, Hb=250\n"
                "  HQ=400, Mr=4.5, MrH=0.05\n",
                MovedTo(2, 8, 4)},
        // Neither neighbour reaches past 400: the HNet carries on, into FORC 0.
        KeyCase{"RightPastBothNeighboursAlongHNet", GLFW_KEY_RIGHT, 0, At(2, 8, 4),
                "\nIncrement selected point from 8 to 9\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "Higher FORC also fails\n"
                " move iH along HNet from 4\n"
                "Cursor at H=500, Pt #2 i.e. FORC #0, M=5\n"
                "  iH=5, HR=300, Hc=100, Hb=400\n"
                "  HQ=500, Mr=5.5, MrH=0.06\n",
                MovedTo(0, 2, 5)},
        KeyCase{"RightAtEndOfHNet", GLFW_KEY_RIGHT, 0, At(0, 2, 5),
                "\nIncrement selected point from 2 to 3\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "Higher FORC also fails\n"
                " move iH along HNet from 5\n"
                "iH can't increase, H is at maximum\n",
                StaysAt(0, 2, 5)},
        KeyCase{"RightWithoutHNet", GLFW_KEY_RIGHT, 0, At(2, 8, 4, NoHNet),
                "\nIncrement selected point from 8 to 9\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "Higher FORC also fails\n"
                "iH can't increase, H is at maximum\n",
                StaysAt(2, 8, 4)},
        KeyCase{"RightOnOneNodeHNet", GLFW_KEY_RIGHT, 0,
                At(2, 8, 0, [] { TheAGM->HNet_Info->NV = 1; }),
                "\nIncrement selected point from 8 to 9\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "Higher FORC also fails\n"
                " move iH along HNet from 0\n"
                "iH can't increase, H is at maximum\n",
                StaysAt(2, 8, 0)},
        // An HNet without nodes is no HNet: the report has no grid line.
        KeyCase{"RightOnEmptyHNet", GLFW_KEY_RIGHT, 0, At(2, 6, 9, [] { TheAGM->HNet_Info->NV = 0; }),
                "\nIncrement selected point from 6 to 7\n"
                "Cursor at H=300, Pt #7 i.e. FORC #2, M=23\n\n",
                MovedTo(2, 7, 9)},
        KeyCase{"RightOntoNodeOutsideTheData", GLFW_KEY_RIGHT, 0,
                At(2, 8, 4, [] { TheAGM->HNet_iPt[5] = 50; }),
                "\nIncrement selected point from 8 to 9\n"
                "Can't go right, at end of FORC! Try next FORC down\n"
                "Lower FORC fails, try higher\n"
                "Higher FORC also fails\n"
                " move iH along HNet from 4\n"
                "HNet node #5 points outside the data (Pt #50, FORC #0), cursor stays\n",
                StaysAt(2, 8, 4)},
        KeyCase{"LeftAlongFORC", GLFW_KEY_LEFT, 0, At(2, 6, 2),
                "\nDecrease selected point from 6 to 5\n"
                "FindClose moving from pt #2 at 200 to 100\n"
                "  move left: found H past H0 at #1 at 100\n"
                "Cursor at H=100, Pt #5 i.e. FORC #2, M=21\n"
                "  iH=1, HR=100, Hc=0, Hb=100\n"
                "  HQ=100, Mr=1.5, MrH=0.02\n",
                MovedTo(2, 5, 1)},
        KeyCase{"LeftAtStartOfFORCGoesDownTheHNet", GLFW_KEY_LEFT, 0, At(1, 3, 2),
                "\nDecrease selected point from 3 to ??\n"
                "   Can't go left, am at beginning of FORC .  Go down too.\n"
                "Cursor at H=100, Pt #5 i.e. FORC #2, M=21\n"
                "  iH=1, HR=100, Hc=0, Hb=100\n"
                "  HQ=100, Mr=1.5, MrH=0.02\n",
                MovedTo(2, 5, 1)},
        KeyCase{"LeftAtStartOfHNet", GLFW_KEY_LEFT, 0, At(3, 9, 0),
                "\nDecrease selected point from 9 to ??\n"
                "   Can't go left, am at beginning of FORC .  Go down too.\n"
                "Can't go left, H at minimum\n",
                StaysAt(3, 9, 0)},
        KeyCase{"LeftWithoutHNet", GLFW_KEY_LEFT, 0, At(1, 3, 2, NoHNet),
                "\nDecrease selected point from 3 to ??\n"
                "   Can't go left, am at beginning of FORC .Can't go left, H at minimum\n",
                StaysAt(1, 3, 2)},
        KeyCase{"DownToNearestField", GLFW_KEY_DOWN, 0, At(1, 4, 3),
                "\nDOWN key from FORC 1\n"
                "FindClose moving from pt #6 at 200 to 300\n"
                "  move right: found H past H0 at #7 at 300\n"
                "FindClose moving from pt #3 at 300 to 300\n"
                "  move left: found H past H0 at #3 at 300\n"
                "Cursor at H=300, Pt #7 i.e. FORC #2, M=23\n"
                "  iH=3, HR=100, Hc=100, Hb=200\n"
                "  HQ=300, Mr=3.5, MrH=0.04\n",
                MovedTo(2, 7, 3)},
        // A hysteresis loop keeps the offset from the start of the curve.
        KeyCase{"DownKeepsOffsetInHysteresisMode", GLFW_KEY_DOWN, 0,
                At(1, 4, 3, [] { TheAGM->AGMode = 0; }),
                "\nDOWN key from FORC 1\n"
                "FindClose moving from pt #3 at 300 to 200\n"
                "  move left: found H past H0 at #2 at 200\n"
                "Cursor at H=200, Pt #6 i.e. FORC #2, M=22\n"
                "  iH=2, HR=100, Hc=50, Hb=150\n"
                "  HQ=200, Mr=2.5, MrH=0.03\n",
                MovedTo(2, 6, 2)},
        KeyCase{"DownAtLastFORC", GLFW_KEY_DOWN, 0, At(3, 10, 1),
                "\nDOWN key from FORC 3\nAt last FORC, can't go down\n", StaysAt(3, 10, 1)},
        KeyCase{"DownOntoEmptyFORC", GLFW_KEY_DOWN, 0,
                At(2, 6, 2, [] { TheAGM->iStart[3] = 12; }),
                "\nDOWN key from FORC 2\nFORC #3 has no points, cursor stays\n", StaysAt(2, 6, 2)},
        KeyCase{"UpOntoShorterFORC", GLFW_KEY_UP, 0, At(2, 8, 4),
                "\nUP key from FORC 2\n"
                "FindClose moving from pt #4 at 300 to 400\n"
                "  move right: found H past H0 at #4 at 300\n"
                "FindClose moving from pt #4 at 400 to 300\n"
                "  move left: found H past H0 at #3 at 300\n"
                "Cursor at H=300, Pt #4 i.e. FORC #1, M=13\n"
                "  iH=3, HR=200, Hc=50, Hb=250\n"
                "  HQ=300, Mr=3.5, MrH=0.04\n",
                MovedTo(1, 4, 3)},
        // The offset 3 lies past the end of the two-point FORC 1: the point
        // stays on FORC 1 instead of landing in FORC 2.
        KeyCase{"UpOntoShorterFORCInHysteresisMode", GLFW_KEY_UP, 0,
                At(2, 8, 4, [] { TheAGM->AGMode = 0; }),
                "\nUP key from FORC 2\n"
                "FindClose moving from pt #4 at 400 to 300\n"
                "  move left: found H past H0 at #3 at 300\n"
                "Cursor at H=300, Pt #4 i.e. FORC #1, M=13\n"
                "  iH=3, HR=200, Hc=50, Hb=250\n"
                "  HQ=300, Mr=3.5, MrH=0.04\n",
                MovedTo(1, 4, 3)},
        KeyCase{"UpFromFirstPointHintsAndMoves", GLFW_KEY_UP, 0, At(2, 5, 1),
                "\nUP key from FORC 2\n"
                " -- at first point of FORC, need go right too!\n"
                "FindClose moving from pt #3 at 200 to 100\n"
                "  move left: found H past H0 at #3 at 200\n"
                "FindClose moving from pt #1 at 100 to 200\n"
                "  move right: found H past H0 at #2 at 200\n"
                "Cursor at H=200, Pt #3 i.e. FORC #1, M=12\n"
                "  iH=2, HR=200, Hc=0, Hb=200\n"
                "  HQ=200, Mr=2.5, MrH=0.03\n",
                MovedTo(1, 3, 2)},
        KeyCase{"UpAtFirstFORC", GLFW_KEY_UP, 0, At(0, 1, 4),
                "\nUP key from FORC 0\nAt first FORC, can't go up\n", StaysAt(0, 1, 4)},
        // The report shows what exists: MrH2 and HNet_M only with their flags.
        KeyCase{"ReportFollowsAFlags", GLFW_KEY_RIGHT, 0,
                At(2, 5, 1, [] { TheAGM->AFlags = AF_HNETM; }),
                "\nIncrement selected point from 5 to 6\n"
                "FindClose moving from pt #1 at 100 to 200\n"
                "  move right: found H past H0 at #2 at 200\n"
                "Cursor at H=200, Pt #6 i.e. FORC #2, M=22\n"
                "  iH=2, HR=100, Hc=50, Hb=150\n"
                "  HQ=200\n",
                MovedTo(2, 6, 2)}),
    CaseName);

// The cursor keys before there are data, and with a cursor left over from a
// larger data set: reported, nothing read, nothing changed.
TEST_F(KeysTest, CursorKeysGuardTheArrays) {
    // Each setup breaks one condition for reading the arrays. Point 6 exists but lies outside
    // points 3..4 of FORC 1, so checking it against the total alone would not be enough. Node 6 is
    // the first index past the six nodes 0..5, and FORC 7 is past the four that exist.
    struct {
        const char* name;
        std::function<void()> setup;
        std::string out;
    } const cases[] = {
        {"NoFORCs", [] { TheAGM->NForc = 0; }, "Cursor can't move, there are no FORC data\n"},
        {"NoStartIndex", [] { TheAGM->iStart = nullptr; }, "Cursor can't move, there are no FORC data\n"},
        {"NoCorrectedPoints", [] { TheAGM->HCor = nullptr; }, "Cursor can't move, there are no FORC data\n"},
        {"StartIndexBeyondArrays", [] { TheAGM->FORCNet_Info->NV_ = 6; },
         "Cursor can't move, there are no FORC data\n"},
        {"PointPastTheData", [] { SetCursor(3, 20, 0); },
         "Cursor can't move, it is outside the data: Pt #20, FORC #3, iH=0\n"},
        {"PointInAnotherFORC", [] { SetCursor(1, 6, 2); },
         "Cursor can't move, it is outside the data: Pt #6, FORC #1, iH=2\n"},
        {"FORCPastTheData", [] { SetCursor(7, 6, 2); },
         "Cursor can't move, it is outside the data: Pt #6, FORC #7, iH=2\n"},
        {"NodePastTheHNet", [] { SetCursor(2, 6, 6); },
         "Cursor can't move, it is outside the data: Pt #6, FORC #2, iH=6\n"},
    };
    for (const auto& c : cases) {
        // Each case damages the data or the cursor, so the state is built anew. Without this,
        // NForc = 0 from the first case would hide what the later ones test.
        SetUp();
        c.setup();
        // Remembered after the setup, because several cases place the cursor themselves and that
        // odd position is what must stay unchanged.
        const uint16_t forc = Disp->iCursFORC;
        const uint32_t pt = Disp->iCursPt, iH = Disp->iCursH;
        // The keys are pressed one after another on the same state. The first refusal must leave
        // it as it was for the next one to print the same text.
        for (int key : {GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_UP})
            EXPECT_EQ(Press(key), c.out) << c.name << " key " << key;
        ExpectCursor(forc, pt, iH);
        EXPECT_FALSE(Disp->Stale || Disp->CursorOn) << c.name;
    }
}

// ------------------------------------------------------------ cells (N)

class CellsTest : public KeysTest {
protected:
    // Adds a string model of 5 cells to the fixture. The base part has to run first, since it
    // resets the script settings and replaces TheAGM, whose arrays belong to the model's data from
    // here on.
    void SetUp() override {
        KeysTest::SetUp();
        CaptureOut([] {
            std::istringstream block("1 5\n!\n");
            TheScript->StringModel = new StringModel(block);
            // Allocates the arrays for the 5 cells, so that a later N has something to release and
            // to build again.
            TheScript->StringModel->AllocStringModel();
        });
        LowerFlags();
        // LowerFlags knows nothing of the model, so its flag is lowered separately.
        TheScript->StringModel->ModelStale = 0;
    }
};

// The message must come before anything is released: iStart is still there afterwards, and the
// data stay usable.
TEST_F(CellsTest, NWithoutModelOnlyReports) {
    TheScript->StringModel = nullptr;
    EXPECT_EQ(Press('N'), "Can't change number of cells except in model\n");
    EXPECT_NE(TheAGM->iStart, nullptr);
    EXPECT_FALSE(Disp->Stale);
}

// On a chain of 5 cells with the sensitivity 2: N halves rounding up,
// Shift+N doubles; either way the model is rebuilt for the new count.
TEST_F(CellsTest, NHalvesRoundingUpAndShiftNDoubles) {
    // Both cases start from 5 cells: 5 / 2 = 2.5 is rounded up to 3, and 5 x 2 gives 10.
    struct {
        int mods;
        uint16_t cells;
    } const cases[] = {{0, 3}, {SHIFT, 10}};
    for (const auto& c : cases) {
        // Starts again from 5 cells. Otherwise the second case would double the 3 left by the
        // first.
        SetUp();
        // Taken after SetUp, which creates a new model each time; a reference from before would
        // mean the old one.
        StringModel& m = *TheScript->StringModel;
        EXPECT_EQ(Press('N', c.mods),
                  "Enter DeAllocate\nChanged number of cells to " + std::to_string(c.cells) + "\n\n");
        EXPECT_EQ(m.nElt, c.cells);
        // A chain gives one FORC more than it has cells: 4 for 3 cells and 11 for 10.
        EXPECT_EQ(TheAGM->NForc, c.cells + 1);
        // The arrays were released on the way, so a non-null pointer shows that they have been
        // allocated again.
        EXPECT_NE(m.HUp, nullptr);
        // Only the storage is new at this point. The flag leaves the computing of the points to
        // the next frame.
        EXPECT_EQ(m.ModelStale, 1);
        EXPECT_TRUE(Disp->Stale);
        EXPECT_EQ(TheAGM->FudgeReport, 1);
    }
}

// A count past 16 bits would wrap to a much smaller model.
TEST_F(CellsTest, ShiftNRefusesACountPastSixteenBits) {
    StringModel& m = *TheScript->StringModel;
    // Doubling gives 80000, which would wrap to 80000 - 65536 = 14464 in 16 bits. The limit of
    // 65534 leaves room for the one extra FORC, since 65534 + 1 = 65535 is the largest 16-bit
    // value.
    m.nElt = 40000;  // as if the chain were that long; nothing is allocated for it
    EXPECT_EQ(Press('N', SHIFT), "Can't change number of cells to 80000, at most 65534\n");
    EXPECT_EQ(m.nElt, 40000);
    // The refusal comes before the old arrays are released, so the current model stays complete.
    EXPECT_NE(TheAGM->iStart, nullptr);
    EXPECT_FALSE(Disp->Stale);
}

// After N the points exist only as uninitialised arrays until the next frame
// computes them; an arrow key in the same event poll must not read them.
TEST_F(CellsTest, CursorWaitsForTheRebuiltModel) {
    Press('N');
    // The message is the same as with no data at all, and each of the four keys must give it,
    // since pressing one of them does not compute the model.
    for (int key : {GLFW_KEY_RIGHT, GLFW_KEY_LEFT, GLFW_KEY_DOWN, GLFW_KEY_UP})
        EXPECT_EQ(Press(key), "Cursor can't move, there are no FORC data\n") << key;
}

}  // namespace
