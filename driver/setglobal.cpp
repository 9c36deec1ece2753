// The SetGlobal keys: run-wide settings of the Script, AGM and Display objects.
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "display/model.h"
#include "driver/startup_console.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/end_points.h"
#include "engine/field_window.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing.h"
#include "engine/smoothing_auto.h"

// Keys that act on the display go through here, because Disp stays null until the script has set
// it up. The key is passed only for the message.
static Display& DisplayFor(const std::string& key) {
    if (!Disp) FatalStop("SetGlobal " + key + " needs the display: give \"OpenGL Setup\" first");
    return *Disp;
}

static void PrintTriple(const float* c) {
    std::cout << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")";
}

// The line gives a name and six numbers: three components for scheme 0, then three for scheme 1.
// They are read straight into the display's table.
static void SetColor(Script& s, std::istream& is) {
    Display& d = DisplayFor("Color");
    std::string name;
    is >> name;
    int i = d.FindColor(name);
    for (int scheme = 0; scheme < 2; ++scheme) {
        std::cout << "Set Color scheme #" << scheme << ": ";
        for (int k = 0; k < 3; ++k) is >> d.Colors[i][scheme][k];
    }
    std::cout << "Set Color " << name << "[scheme 0] = ";
    PrintTriple(d.Colors[i][0]);
    std::cout << "\n  , Scheme 1 = ";
    PrintTriple(d.Colors[i][1]);
    std::cout << std::endl;
    // Density and bar curves keep their own copies of the colours.
    d.ColorStale = true;
    d.Stale = true;
    (void)s;
}

// The words after "SetGlobal Smoothing": the factor, and when the same line
// goes on with "Vary", that word and its four numbers; or "Auto" ("Choose")
// and, on the same line, "map" or "Vary". Nothing is read past
// the line's end, so a short Vary line cannot take the next command's words;
// the rest of the line is left to the end of the command.
static std::string SmoothingWords(std::istream& is) {
    // The >> operator would skip a newline as if it were a blank. This skips only blanks within
    // the line, so that the next peek can still see where the line ends.
    auto skipBlanks = [&] {
        while (is.peek() == ' ' || is.peek() == '\t' || is.peek() == '\r') is.get();
    };
    skipBlanks();
    std::string text;
    // A bare "SetGlobal Smoothing" leaves text empty here, and the empty text goes on to
    // ParseSmoothing.
    if (is.peek() != '\n') is >> text;
    skipBlanks();
    if (text == "Auto" || text == "Choose") {
        // One letter decides whether a second word is taken; its spelling is checked later. "Auto
        // mop" comes back whole and is refused in ChooseSmoothing, while a word with another first
        // letter stays in the stream.
        if (is.peek() == 'm' || is.peek() == 'V') {
            std::string w;
            is >> w;
            text += " " + w;
        }
        return text;
    }
    if (is.peek() != 'V') return text;
    // Five words at most: Vary and its four numbers. "3 Vary 1 2" ends at the newline and comes
    // back as it stands, for ParseSmoothing to judge.
    for (int i = 0; i < 5; ++i) {
        skipBlanks();
        const int c = is.peek();
        if (c == '\n' || c == std::char_traits<char>::eof()) break;
        std::string w;
        is >> w;
        text += " " + w;
    }
    return text;
}

// "SetGlobal Smoothing Auto" (and "Choose", its older name): the classic
// factor chosen from the data, for the signal region or, with "map", for
// the whole map; with "Vary", variable smoothing when it scores better. The scores need the corrected points, so the analysis pass
// runs first.
static void ChooseSmoothing(AGM& a, const std::string& words) {
    // Splits at the first space: "Auto map" gives "Auto" and "map". For "Auto" alone find returns
    // npos, so first takes the whole text and rest is empty, which selects the rule for the signal
    // region.
    const std::string first = words.substr(0, words.find(' '));
    const std::string rest = words.size() > first.size() ? words.substr(first.size() + 1) : "";
    if (!rest.empty() && rest != "map" && rest != "Vary")
        FatalStop("SetGlobal Smoothing: \"" + ShownText(rest) + "\" after " + first +
                  " should be map or Vary (read \"" + ShownText(words) + "\")");
    // Marked stale ahead of Analyse, so the points to be scored are asked for anew and not taken
    // from an earlier pass.
    TheAnalysis->Stale = true;
    a.Analyse();
    if (!(a.NForc > 0 && a.iStart && a.HData))
        FatalStop("SetGlobal Smoothing " + words + " needs FORC data: read or make it first");
    if (rest == "Vary")
        ChooseVariableSmoothingFromData(a);
    else
        ChooseSmoothingFromData(a, rest == "map" ? SmoothingRule::Map : SmoothingRule::Signal);
}

// Automatic choice and given numbers part here by the first word. Numbers are parsed into a local
// object and reach the model only when ParseSmoothing has returned no complaint.
static void SetSmoothing(AGM& a, std::istream& is) {
    const std::string text = SmoothingWords(is);
    if (text.rfind("Auto", 0) == 0 || text.rfind("Choose", 0) == 0) {
        ChooseSmoothing(a, text);
        return;
    }
    SmoothingSettings set;
    const std::string bad = ParseSmoothing(text, set);
    if (!bad.empty()) FatalStop("SetGlobal " + bad + " (read \"" + ShownText(text) + "\")");
    a.SetSmoothing(set);
    std::cout << "Smoothing factor now " << SmoothingScriptForm(set) << std::endl;
    if (set.SF == 1)
        std::cout << "A window of one field step each way holds about 4 points at a cell's centre, "
                     "fewer than the 10 a fit needs: the smoothed map is mostly undefined"
                  << std::endl;
}

// "SetGlobal FigureRange Measured | Full | HC1:HC2,HB1:HB2": the window of
// writeFigure, writeGrid and writeProfiles.
static void SetFigureRange(AGM& a, std::istream& is) {
    // One word is read, so a window has to be written without blanks, as in 0:100,-50:50.
    std::string text;
    is >> text;
    if (text == "Measured" || text == "measured") {
        a.Range.Choice = RangeChoice::Measured;
    } else if (text == "Full" || text == "full") {
        a.Range.Choice = RangeChoice::Full;
    } else {
        FieldWindow w;
        // The parse only tests the text: w is dropped, and the range keeps the window as text in
        // Given.
        const std::string bad = ParseFieldWindow(text, 0, w);
        if (!bad.empty()) FatalStop("SetGlobal FigureRange: Measured, Full or a window: " + bad);
        a.Range.Choice = RangeChoice::Given;
        a.Range.Given = text;
    }
    std::cout << "Setting FigureRange=" << ShownText(text) << std::endl;
}

// "SetGlobal Console brief | full": the brief console leaves out the internal traces.
static void SetConsole(std::istream& is) {
    std::string word;
    is >> word;
    if (word != "brief" && word != "full")
        FatalStop("SetGlobal Console: give brief or full, read \"" + ShownText(word) + "\"");
    SetConsoleBrief(word == "brief");
    std::cout << "Setting Console=" << word << std::endl;
}

// "SetGlobal Labels on" and "SetGlobal FillPanel on": the plots are laid
// out anew and scaled again at the next frame.
static void SetDisplayFlag(Script& s, std::istream& is, const char* name, bool& flag) {
    // The flag is a member of the display, reached by the callers through DisplayFor. That has
    // already established that Disp exists, which is why it is dereferenced below without a test.
    s.ReadBool(flag, is);
    Display& d = *Disp;
    d.LabelsLaidOut = false;
    d.SizeStale = d.ScaleStale = d.ColorStale = true;
    d.Stale = true;
    std::cout << "Setting " << name << "=" << (flag ? "on" : "off") << std::endl;
}

// Carries out one SetGlobal command from the stream. A few letters of the key pick the candidate,
// then CheckScript gets the key together with the full name, so a new key needs letters that tell
// it from its neighbours. The values are read from the same stream, and the caches that depend on
// them are marked stale.
void SetGlobalCommand(Script& s, std::istream& is) {
    std::string key;
    is >> key;
    // Gives a null character past the key's end, so short keys can be tested at fixed positions:
    // "C" alone matches no branch and ends as a bad token.
    auto at = [&](std::size_t i) { return key.size() > i ? key[i] : '\0'; };
    AGM* ap = TheAGM;  // made at start-up; in-process tests may run without one
    // The model is asked for only by the keys that use it, so the others also work in a run
    // without one.
    auto agm = [&]() -> AGM& {
        if (!ap) FatalStop("SetGlobal " + key + " needs the data model");
        return *ap;
    };
    switch (at(0)) {
        case 'C':
            // The third letter parts Color from the two that begin with "Con", and the fifth parts
            // those: o in Console, i in ConsistentScales.
            if (at(2) == 'l') {
                s.CheckScript(key, "Color");
                SetColor(s, is);
            } else if (at(2) == 'n' && at(4) == 'o') {
                s.CheckScript(key, "Console");
                SetConsole(is);
            } else if (at(2) == 'n') {
                s.CheckScript(key, "ConsistentScales");
                Display& d = DisplayFor("ConsistentScales");
                s.ReadBool(d.ConsistentScales, is);
            } else {
                FatalStop("Bad token global " + ShownText(key));
            }
            break;
        case 'D': {
            // The drift correction on, as Shift+E turns it on, at a chosen
            // factor within the keys' limits: runs without a keyboard can set it.
            s.CheckScript(key, "Drift");
            float factor = 0;
            is >> factor;
            // A word that is no number leaves the factor at 0, which lies within the limits, so
            // the range test alone would not notice it.
            s.CheckRead(key, is);
            // Written as a negated "within" so that NaN, which fails both comparisons, is refused
            // too.
            if (!(factor >= -1.0f && factor <= 2.0f)) {
                std::ostringstream v;
                v << factor;
                FatalStop("SetGlobal Drift: the factor must lie within -1 and 2, read " + v.str());
            }
            AGM& a = agm();
            a.DriftOn = 1;
            a.DriftFactor = factor;
            a.DriftStale = 1;
            std::cout << "Drift correction on, factor " << factor << std::endl;
            break;
        }
        case 'E': {
            s.CheckScript(key, "EndPoints");
            std::string mode;
            is >> mode;
            EndPointMode m;
            if (!EndPointModeFromName(mode, m))
                FatalStop("SetGlobal EndPoints: give extrapolate, drop or keep, read \"" + ShownText(mode) + "\"");
            agm().EndPoints = m;
            std::cout << "Setting EndPoints=" << EndPointModeName(m) << std::endl;
            break;
        }
        case 'F':
            // FillPanel and FigureRange both have i as second letter, so the narrower test for
            // "il" must come first. The other two differ at the fourth letter: c in FracSat, m in
            // FrameDuration.
            if (at(1) == 'i' && at(2) == 'l') {
                s.CheckScript(key, "FillPanel");
                SetDisplayFlag(s, is, "FillPanel", DisplayFor("FillPanel").FillPanel);
            } else if (at(1) == 'i') {
                s.CheckScript(key, "FigureRange");
                SetFigureRange(agm(), is);
            } else if (at(3) == 'c') {
                s.CheckScript(key, "FracSat");
                // The display is looked up before the number is read, so a script without one
                // stops with the model's fraction unchanged.
                Display& d = DisplayFor("FracSat");
                is >> agm().FractionSaturated;
                std::cout << "Set FractionSaturated to " << agm().FractionSaturated << std::endl;
                d.SatStale = true;
            } else {
                s.CheckScript(key, "FrameDuration");
                Display& d = DisplayFor("FrameDuration");
                is >> d.FrameInterval;
                std::cout << "Read frame interval = " << d.FrameInterval << std::endl;
            }
            break;
        case 'H': {
            s.CheckScript(key, "HalfDensity");
            bool half = false;
            s.ReadBool(half, is);
            // Stored before the message is printed, because DensityConvention describes the model
            // as it now stands.
            agm().HalfDensity = half;
            std::cout << "Setting HalfDensity=" << (half ? "on" : "off") << ", density files carry "
                      << DensityConvention(agm()) << std::endl;
            break;
        }
        case 'I':
            s.CheckScript(key, "Interaction");
            is >> agm().Interaction;
            // The step is a fifth of the value and is set along with it: 0.5 gives 0.1, and 0
            // gives a step of 0.
            agm().InteractionStep = 0.2f * agm().Interaction;
            break;
        case 'L':
            s.CheckScript(key, "Labels");
            SetDisplayFlag(s, is, "Labels", DisplayFor("Labels").Labels);
            break;
        case 'M':
            s.CheckScript(key, "Memory");
            is >> s.MemoryFudge;
            break;
        case 'O':
            s.CheckScript(key, "OverSaturation");
            is >> agm().OverSat;
            std::cout << "Changed OverSat to " << agm().OverSat << std::endl;
            break;
        case 'R': {
            s.CheckScript(key, "Remanence");
            // ReadBool fills a bool, while the script keeps this setting as 0 or 1, hence the
            // local variable.
            bool on = false;
            s.ReadBool(on, is);
            s.Remanence = on ? 1 : 0;
            std::cout << "Setting Remanence=" << (on ? "on" : "off") << ", a remanence file of multiple segments "
                      << "gives its " << (on ? "remanence" : "in-field") << " FORCs" << std::endl;
            break;
        }
        case 'S':
            // The second letter is enough here: a, m, l, q and t each belong to one key.
            if (at(1) == 'a') {
                s.CheckScript(key, "Saturate");
                Display& d = DisplayFor("Saturate");
                // The start value is out of range, so input that ends before a number cannot pass
                // as 0, which means off. A word that is no number does leave 0, so the stream is
                // checked ahead of the range.
                float p = -1;
                is >> p;
                s.CheckRead(key, is);
                if (!(p >= 0 && p <= 100)) {
                    std::ostringstream v;
                    v << p;
                    FatalStop("SetGlobal Saturate: a percentile from 0 (off) to 100, read " + v.str());
                }
                d.SaturatePercentile = p;
                // The percentile changes only how values map to colours, so the colours and the
                // frame are marked stale, not the sizes or scales.
                d.ColorStale = d.Stale = true;
                std::cout << "Setting Saturate=" << p << std::endl;
            } else if (at(1) == 'm') {
                s.CheckScript(key, "Smoothing");
                SetSmoothing(agm(), is);
            } else if (at(1) == 'l') {
                s.CheckScript(key, "Slope");
                is >> agm().SlopeCorrection;
                // Slope keeps the same fifth as Interaction: a correction of 2 gives a step of
                // 0.4.
                agm().SlopeStep = 0.2f * agm().SlopeCorrection;
            } else if (at(1) == 'q') {
                s.CheckScript(key, "SquareAsp");
                Display& d = DisplayFor("SquareAsp");
                s.ReadBool(d.SquareAspectRatio, is);
                std::cout << "Setting SquareAspectRatio=" << (d.SquareAspectRatio ? "on" : "off")
                          << std::endl;
            } else if (at(1) == 't') {
                s.CheckScript(key, "Stepping");
                s.ReadBool(s.Stepping, is);
                std::cout << "Setting Stepping=" << (s.Stepping ? "on" : "off") << std::endl;
            } else {
                FatalStop("bad token " + ShownText(key));
            }
            break;
        case 'T':
            // The two keys share their first three letters, so the fourth decides; whatever is not
            // N is checked against TicLength.
            if (at(3) == 'N') {
                s.CheckScript(key, "TicNumber");
                Display& d = DisplayFor("TicNumber");
                is >> d.TicNumber;
                if (s.Verbose) std::cout << "Read number of tics: " << d.TicNumber << std::endl;
            } else {
                s.CheckScript(key, "TicLength");
                Display& d = DisplayFor("TicLength");
                is >> d.TicLength;
                if (s.Verbose) std::cout << "Read tic length: " << d.TicLength << " pixels" << std::endl;
            }
            break;
        case 'X':
            s.CheckScript(key, "XtraPts");
            is >> s.XtraPts;
            std::cout << "Read XtraPts=" << s.XtraPts << std::endl;
            break;
        // An empty key ends here as well, since its first letter reads as the null character.
        default:
            FatalStop("Unrecognized SetGlobal command:" + ShownText(key));
    }
}
