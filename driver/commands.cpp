// The command dispatcher: reads one script command and carries it out.
#include "driver/commands.h"

#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/write_failures.h"
#include "core/shown_text.h"
#include "datafiles/data_file.h"
#include "datafiles/density_writer.h"
#include "display/model.h"
#include "driver/keys.h"
#include "driver/loops.h"
#include "driver/result_files.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/string_model.h"

// Commands that share a first letter are told apart by one character at a
// fixed position, then checked in full.
static char At(const std::string& w, std::size_t i) { return i < w.size() ? w[i] : '\0'; }
// "DisplayWait" and "DisplayFrame" first differ at index 7, where one has W and the other F.
static bool IsDisplayWait(const std::string& w) { return At(w, 7) == 'W'; }   // else DisplayFrame
// Index 3 is 'e' in SaveImage, against C, G, R or T in the Set words, 'i' in StringModel and 't'
// in Synthesize.
static bool IsSaveImage(const std::string& w) { return At(w, 3) == 'e'; }     // among the 'S' words
// The 'w' words by their sixth character: writeAGM, writeDensity, writeFigure, writeGrid, writeProfiles.
static bool IsWriteDensity(const std::string& w) { return At(w, 5) == 'D'; }
// F, G and P stand for writeFigure, writeGrid and writeProfiles; the full spelling is checked
// later in ReadCommand.
static bool IsWriteResult(const std::string& w) { return At(w, 5) == 'F' || At(w, 5) == 'G' || At(w, 5) == 'P'; }
// Takes whatever the other two tests leave, misspelt words included; CheckScript then compares the
// word with "writeAGM".
static bool IsWriteAGM(const std::string& w) { return !IsWriteDensity(w) && !IsWriteResult(w); }

// Judges by the command word alone and runs nothing. A density export counts as showing a frame
// when there is a display with a window, because BringDensityUpToDate may draw one to refresh
// stale plaquettes.
bool ShowsFrame(const std::string& w) {
    switch (At(w, 0)) {
        case 'D': return !IsDisplayWait(w);
        case 'S': return IsSaveImage(w);
        case 'w': return !IsWriteAGM(w) && Disp && !Disp->Windows.empty();
        default: return false;
    }
}

// Commands that work on the display stop clearly when a script forgot to
// make it (or its first window) first.
static Display& RequireDisplay(const std::string& what) {
    // FatalStop does not return, so the reference below is made only from a display that exists.
    // The three Require functions build on each other, and a script therefore hears about the
    // earliest step it forgot.
    if (!Disp) FatalStop(what + " needs the display: give \"OpenGL Setup\" first");
    return *Disp;
}
static Display& RequireWindow(const std::string& what) {
    // The display is tested first, since its list of windows cannot be read without it.
    Display& d = RequireDisplay(what);
    if (d.Windows.empty()) FatalStop(what + " needs a window: give a Window block first");
    return d;
}

// Drawing and GL buffers need the GL entry points that "GL..Finish" loads.
static Display& RequireGL(const std::string& what) {
    Display& d = RequireWindow(what);
    if (!d.VertexArrayID) FatalStop(what + " needs the GL set-up: give \"GL..Finish\" first");
    return d;
}

// Illegal first character (the end of the stream included, which reads as 255).
[[noreturn]] static void IllegalFirstChar(std::istream& is, int c) {
    // c comes from peek as an int; narrowing it turns the end-of-stream value -1 into the
    // character 0xFF.
    char ch = static_cast<char>(c);
    std::cout << "Found illegal 1st character in script line:" << ShownChar(ch) << std::endl;
    std::string line;
    // The offending character was only peeked at, so it is still the first one of the line read
    // here.
    std::getline(is, line);
    // The code passes through signed char before it is widened, so characters from 128 upwards
    // print as large numbers: 0xFF becomes -1 and then 65535, while 'A' prints as 65.
    std::cout << "At line in script file, beginning char=" << ShownChar(ch) << "=#"
              << static_cast<uint16_t>(static_cast<signed char>(ch)) << "; whole line=" << ShownText(line)
              << std::endl;
    FatalStop("|");
}

// The plaquettes of the data as they are now, for writeDensity and the other
// exports of the density (the command's name is in every message). With a
// display they are those of its density plot: when they are stale, one frame
// brings them up to date, without waiting for a key. Without a display the
// analysis pass computes them with the same settings, so the file is the same.
static void BringDensityUpToDate(Script& s, const std::string& command) {
    // On return the plaquettes are current; in every other case the run has stopped. Callers still
    // have to ask MapIsComplete, since current does not mean that all cells could be finished.
    AGM& a = *TheAGM;
    // No plaquettes have been asked for yet. With a display that is the job of a Plot line, so the
    // script is told to give one; without a display they are requested here, provided there is
    // data to compute them from.
    if (!a.PreisNet_Info) {
        if (Disp)
            FatalStop(command + " needs a plot of the density: give \"OpenGL Setup\", a Window block and a "
                      "Plot line for a Preis_Type plot (or the Dens option of an HM_Type plot) first");
        // Either measured curves are in memory, with their count, start indices and fields all
        // present, or a string model stands in as the source.
        const bool data = (a.NForc > 0 && a.iStart && a.HData) || s.StringModel;
        if (!data)
            FatalStop(command + " needs a plot of the density or FORC data to compute it from: read or make "
                      "FORC data first (AGM_Read or StringModel), or give \"OpenGL Setup\", a Window block "
                      "and a Plot line for a Preis_Type plot");
        a.WantDensity();
    }
    if (PlaquettesStale(a)) {
        if (Disp && Disp->Windows.empty())
            FatalStop(command + " needs a window to compute the density in: give a Window block first");
        // Marks the analysis as out of date first, so that the frame or the pass below computes it
        // anew.
        TheAnalysis->Stale = true;
        if (Disp) {
            // Stepping is what makes a frame wait for a key. It is switched off for this one frame
            // and then put back, so that a script's Pause keeps its effect on later frames.
            const bool stepping = s.Stepping;
            s.Stepping = false;
            Disp->DisplayAll();
            s.Stepping = stepping;
        } else {
            a.Analyse();
        }
        // Still stale after a full pass means that there was nothing to compute from.
        if (PlaquettesStale(a))
            FatalStop(command + ": there is no density yet; read or make FORC data first "
                      "(AGM_Read, Synthesize or StringModel)");
    }
}

// A map the plaquettes could not finish is not written: the command says
// why, and the run counts the file as not written (it ends non-zero).
static bool MapIsComplete(const Script& s, const std::string& command) {
    // Call only after BringDensityUpToDate, as it judges the cells of the last analysis. False
    // tells the caller to skip the writing; the script itself goes on.
    const DensityResults& cells = TheAGM->Cells;
    if (cells.Complete()) return true;
    std::cout << command << ": " << IncompleteMapLine(s.AGMFileName, cells) << std::endl;
    CountFailedWrite();
    return false;
}

// "writeGrid", "writeProfiles", "writeFigure FORMATS": the density on a
// regular grid, its profiles, the figures; named after runID.
static void WriteResultCommand(Script& s, const std::string& word, std::istream& is) {
    AGM& a = *TheAGM;
    // F, G or P, which ReadCommand has already checked against the full command word.
    const char kind = At(word, 5);
    FigureChoice choice;
    if (kind == 'F') {
        std::string formats;
        is >> formats;
        // The formats are read before any density is computed, so a mistyped one stops the run at
        // once and not after a long analysis.
        const std::string e = ReadFigureFormats(formats, choice);
        if (!e.empty()) FatalStop("writeFigure: " + e + "; give png, pdf or svg, or several joined by commas");
    } else {
        // Grid and profiles exist only for a density, so these two commands are refused for a
        // hysteresis loop; writeFigure is let through because it can draw the curves alone.
        a.ForbidInHystMode(word);
    }
    // A hysteresis loop has no density: its figure shows the curves alone.
    const bool density = a.AGMode != HysteresisLoopFile;
    if (density) {
        BringDensityUpToDate(s, word);
        if (!MapIsComplete(s, word)) return;
    }
    DensityViews views;
    // Holds the reason why there are no views, or is empty when views was filled.
    const std::string none = density ? MakeDensityViews(a, views) : "a hysteresis loop has no density";
    // Without views the grid and the profiles have nothing to write. The figure carries on, and
    // the null pointer passed to WriteFigureFiles below says that there is no density to draw.
    if (kind != 'F' && !none.empty()) {
        std::cout << word << ": " << none << std::endl;
        return;
    }
    std::string error, written;
    if (kind == 'G') {
        written = s.runID + "_grid.csv";
        error = WriteGridFile(a, views, written);
    } else if (kind == 'P') {
        written = s.runID + "_profiles.csv";
        error = WriteProfilesFile(a, views, written);
    } else {
        written = s.runID + "_forc and " + s.runID + "_curves";
        error = WriteFigureFiles(a, none.empty() ? &views : nullptr, s.runID, s.runID, choice);
    }
    // A failed write is reported and the command ends without its "Wrote" line, but the script
    // continues.
    if (!error.empty()) {
        std::cout << error << std::endl;
        return;
    }
    std::cout << "Wrote " << written << std::endl;
}

// Reads "AGM_Read NAME DROP_FIRST|KEEP_FIRST N". The name, DropRight and DropFirst must all be set
// before ReadDataFile, which is given nothing but the AGM object.
static void AGMReadCommand(Script& s, std::istream& is) {
    std::string name, option;
    uint16_t dropRight = 0;
    is >> name;
    // A name that is already set wins over the script's. The script's name has been read from the
    // stream all the same, so the words after it are still taken in the right order.
    if (s.AGMFileName.empty()) {
        s.AGMFileName = name;
    } else {
        std::cout << "Ignore command to read AGM file " << ShownText(name) << ", use dragged file "
                  << s.AGMFileName << " instead." << std::endl;
    }
    is >> option >> dropRight;
    TheAGM->DropRight = dropRight;
    if (!option.empty() && option[0] == 'D') {
        s.CheckScript(option, "DROP_FIRST");
        // DROP_FIRST sets 2 and KEEP_FIRST sets 0; any word that does not begin with D has to be
        // KEEP_FIRST.
        TheAGM->DropFirst = 2;
    } else {
        s.CheckScript(option, "KEEP_FIRST");
        TheAGM->DropFirst = 0;
    }
    ReadDataFile(*TheAGM);
    // Off-grid last points, only when a script asked (SetGlobal EndPoints).
    if (TheAGM->EndPoints != EndPointMode::Keep && TheAGM->AGMode != HysteresisLoopFile) {
        const uint32_t n = TreatEndPoints(*TheAGM, TheAGM->EndPoints);
        std::cout << EndPointLine(n, TheAGM->NForc, TheAGM->EndPoints) << std::endl;
    }
    // New data may have a different shape, so the cursor is reset and does not keep a place in the
    // old data. There is nothing to reset without a display.
    if (Disp) Disp->ResetCursor();
}

// Two forms: "SetCurv THING CURV MatchScale THING2 CURV2" ties a scale to another curve, and
// "SetCurv THING CURV Watched" makes the curve the watched one.
static void SetCurvCommand(Script& s, std::istream& is) {
    Display& d = RequireWindow("SetCurv");
    std::string thingName, curvName, option;
    is >> thingName >> curvName >> option;
    Thing& thing = d.FindThing(thingName);
    Curv& curv = d.FindCurv(thing, curvName);
    if (!option.empty() && option[0] == 'M') {
        s.CheckScript(option, "MatchScale");
        std::string thing2Name, curv2Name;
        is >> thing2Name >> curv2Name;
        Thing& thing2 = d.FindThing(thing2Name);
        // Addresses are stored, not copies, so the things and curves of the display must stay
        // where they are for as long as the match is in use. The same holds for WatchedCurv and
        // WatchedThing.
        thing.MatchThing = &thing2;
        thing.MatchCurv = &d.FindCurv(thing2, curv2Name);
        if (s.Verbose)
            std::cout << "Read Match command, thing " << thing.Name << ", dVbl=" << curvName
                      << ", to MatchThing " << thing2.Name << ", dVbl=" << curv2Name << std::endl;
    } else if (!option.empty() && option[0] == 'W') {
        s.CheckScript(option, "Watched");
        s.WatchedCurv = &curv;
    } else {
        FatalStop("Unrecognized variable name " + ShownText(option));
    }
}

// Needs the display but no window, so ranges can be set before the first Window block. "Limits LO
// HI" fixes both ends, "Rectify" only sets a flag.
static void SetRangeCommand(Script& s, std::istream& is) {
    Display& d = RequireDisplay("SetRange");
    std::string name, option;
    is >> name >> option;
    Vbl& v = d.FindRangeVbl(name);
    if (!option.empty() && option[0] == 'L') {
        s.CheckScript(option, "Limits");
        float lo = 0, hi = 0;
        is >> lo >> hi;
        // A number that could not be read leaves the stream failed, which the check at the end of
        // ReadCommand picks up after this command.
        v.Min = lo;
        v.Max = hi;
        v.Limited = 1;
        std::cout << "Read limits " << " [" << v.Min << " < " << v.Name << " < " << v.Max << "] " << std::endl;
    } else if (!option.empty() && option[0] == 'R') {
        s.CheckScript(option, "Rectify");
        v.Rectify = 1;
    } else {
        FatalStop("after SetRange, bad option" + ShownText(option));
    }
}

static void SetThingCommand(Script& s, std::istream& is) {
    Display& d = RequireWindow("SetThing");
    std::string name, option;
    is >> name >> option;
    Thing& thing = d.FindThing(name);
    if (!option.empty() && option[0] == 'W') {
        s.CheckScript(option, "Watched");
        s.WatchedThing = &thing;
    } else {
        // An unknown word is only reported here and the script goes on, whereas SetCurv and
        // SetRange stop the run.
        std::cout << "Unrecognized token for SetThing: " << ShownText(option) << std::endl;
    }
}

void SetGlobalCommand(Script& s, std::istream& is);  // driver/setglobal.cpp

// Carries out one command and returns true to ask for the next; false comes only from Quit without
// a display. The first character chooses the case, a character further in chooses between words
// that share it, and CheckScript compares the whole word.
bool ReadCommand(Script& s, std::istream& is) {
    is >> std::ws;
    // Only peeked at, so that each case can still read its command word from the first letter on.
    int c = is.peek();
    if (c != 'D') std::cout << ShownChar(c) << ";";
    if (s.Verbose) std::cout << "=new char in ReadCommand" << std::endl;

    std::string word;  // the command word; the end-of-command step reads into it too
    // A comment skips the whole switch and goes straight to the end-of-command step.
    if (!s.SkipCommentAt(is)) switch (c) {
        case 'A': {
            is >> word;
            // Index 4 tells the three apart: AGM_Long has L, AGM_Read has R and AllocateGrid has
            // 'c'.
            const char sel = At(word, 4);
            if (sel == 'L') {
                s.CheckScript(word, "AGM_Long");
                TheAGM->WriteLongFile();
            } else if (sel == 'R') {
                s.CheckScript(word, "AGM_Read");
                AGMReadCommand(s, is);
            } else if (sel == 'c') {
                s.CheckScript(word, "AllocateGrid");
                RequireWindow("AllocateGrid");
                if (!s.AGMFileName.empty()) {
                    std::cout << "Using AGM file " << s.AGMFileName
                              << ", don't need to AllocateGrid! Press key." << std::endl;
                    WaitKey();
                }
                TheAGM->AllocateGrid(is);
                // Disp can be used without a test because RequireWindow has passed.
                Disp->ResetCursor();
            } else {
                FatalStop("Unrecognized command" + ShownText(word));
            }
            break;
        }
        case 'C': {
            is >> word;
            s.CheckScript(word, "ColorAdj");
            std::string arg;
            is >> arg;
            // The command is recognised, but it stops the run whatever its argument.
            FatalStop("ColorAdjust not debugged");
        }
        case 'D': {
            is >> word;
            if (IsDisplayWait(word)) {
                s.CheckScript(word, "DisplayWait");
                std::cout << "DisplayWait not implemented" << std::endl;
            } else {
                s.CheckScript(word, "DisplayFrame");
                RequireGL("DisplayFrame").DisplayAll();
            }
            break;
        }
        case 'G': {
            is >> word;
            s.CheckScript(word, "GL..Finish");
            Display& d = RequireWindow("GL..Finish");
            // Without GL entry points nothing can be drawn: a failed set-up
            // stops the run with GLEW's reason.
            if (d.GLEW_Setup() != 0) ExitProgram(1);
            // Comes after GLEW_Setup, as building the program needs the GL entry points that it
            // loads.
            d.MakeRectProg();
            break;
        }
        case 'L': {
            is >> word;
            // The loop variables must exist before either command uses them, and whichever comes
            // first in a script may be the one to need them.
            MakeLoopVbls();
            const char sel = At(word, 1);
            if (sel == 'S') {
                s.CheckScript(word, "LSet");
                LSetCommand(is);
            } else if (sel == 'o') {
                s.CheckScript(word, "LoopWhile");
                DoLoop(*LoopVbls, is);
            }
            break;
        }
        case 'M': {
            is >> word;
            s.CheckScript(word, "Min_dH");
            is >> s.Min_dH;
            std::cout << "Read Min dH = " << s.Min_dH << std::endl;
            break;
        }
        case 'O': {
            is >> word;
            s.CheckScript(word, "OpenGL");
            std::string setup;
            is >> setup;
            s.CheckScript(setup, "Setup");
            // From here on RequireDisplay passes. Windows and GL set-up are separate later
            // commands, which is why RequireWindow and RequireGL exist.
            Disp = new Display();
            Disp->KeyCallback = KeyHandler;
            InstallMouseHandlers(*Disp);
            Disp->InitGLFW();
            break;
        }
        case 'P': {
            is >> word;
            if (At(word, 1) == 'a') {
                s.CheckScript(word, "Pause");
                std::cout << "\nVerbose = " << s.Verbose << std::endl;
                // Stays on for the following frames; BringDensityUpToDate suspends it for the one
                // frame it draws itself.
                s.Stepping = true;
            } else {
                if (!Disp) FatalStop("Forgot to initiate OpenGL");
                s.CheckScript(word, "Plot");
                RequireGL("Plot");
                std::string name;
                is >> name;
                Thing& thing = Disp->FindThing(name);
                Disp->Plot(thing, is);
                // The thing plotted last becomes the selected one.
                Disp->SelThing = &thing;
            }
            break;
        }
        case 'Q': {
            is >> word;
            s.CheckScript(word, "Quit");
            // Without a display the caller gets control back and ends the run; with one the
            // program ends right here.
            if (!Disp) return false;
            if (FailedWrites() > 0) std::cout << std::endl;  // the count of lost files on a line of its own
            ExitProgram(1);
        }
        case 'S': {
            is >> word;
            if (IsSaveImage(word)) {
                s.CheckScript(word, "SaveImage");
                std::string stem;
                is >> stem;
                if (stem.empty()) FatalStop("SaveImage needs a file-name stem");
                RequireGL("SaveImage").SaveImages(stem);
                // Leaves the outer switch, so SaveImage also passes through the end-of-command
                // step.
                break;
            }
            switch (At(word, 3)) {
                case 'C': s.CheckScript(word, "SetCurv"); SetCurvCommand(s, is); break;
                case 'G': s.CheckScript(word, "SetGlobal"); SetGlobalCommand(s, is); break;
                case 'R': s.CheckScript(word, "SetRange"); SetRangeCommand(s, is); break;
                case 'T': s.CheckScript(word, "SetThing"); SetThingCommand(s, is); break;
                case 'i':
                    s.CheckScript(word, "StringModel");
                    delete s.StringModel;  // a second model replaces the first
                    // Cleared before the new model is built, because its constructor reads from
                    // the script and may fail; the pointer then does not refer to the deleted
                    // model.
                    s.StringModel = nullptr;
                    s.StringModel = new ::StringModel(is);
                    s.StringModel->AllocStringModel();
                    break;
                case 't':
                    s.CheckScript(word, "Synthesize");
                    TheAGM->Synth(is);
                    break;
                default: FatalStop("Wrong S* command:" + ShownText(word));
            }
            break;
        }
        case 'V': {
            is >> word;
            s.CheckScript(word, "Verbose");
            s.ReadBool(s.Verbose, is);
            std::cout << (s.Verbose ? "Verbose on" : "Verbose off") << std::endl;
            break;
        }
        case 'W':
            // No word is read first: ReadWindow gets the stream still standing at the W.
            RequireDisplay("Window block").ReadWindow(is);
            break;
        case 'w': {
            is >> word;
            if (IsWriteDensity(word)) {
                s.CheckScript(word, "writeDensity");
                BringDensityUpToDate(s, "writeDensity");
                // The order matters: the cells are brought up to date on the line above, judged
                // here, and written only when complete.
                if (MapIsComplete(s, "writeDensity")) WriteDensityFile(*TheAGM);
            } else if (IsWriteResult(word)) {
                const char kind = At(word, 5);
                s.CheckScript(word, kind == 'F' ? "writeFigure" : kind == 'G' ? "writeGrid" : "writeProfiles");
                WriteResultCommand(s, word, is);
            } else {
                s.CheckScript(word, "writeAGM");
                TheAGM->WriteSynAGM();
            }
            break;
        }
        default:
            IllegalFirstChar(is, c);
    }

    // End of every command: drop the rest of the line, then stop if the stream
    // failed during the command, or if nothing follows.
    std::getline(is, word);
    // word now holds the rest of the line and no longer the command, so that is the text passed on
    // with the check of the stream.
    s.CheckRead(word, is);
    is >> std::ws;
    if (is.fail()) FatalStop("error reading command?");
    return true;
}
