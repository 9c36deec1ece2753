// The command dispatcher: reads one script command and carries it out.
#include <iostream>
#include <string>

#include "datafiles/density_writer.h"
#include "display/model.h"
#include "driver/fatal.h"
#include "driver/loops.h"
#include "driver/script.h"
#include "engine/agm.h"
#include "engine/string_model.h"

// Commands that work on the display stop clearly when a script forgot to
// make it (or its first window) first.
static Display& RequireDisplay(const std::string& what) {
    if (!Disp) FatalStop(what + " needs the display: give \"OpenGL Setup\" first");
    return *Disp;
}
static Display& RequireWindow(const std::string& what) {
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
    char ch = static_cast<char>(c);
    std::cout << "Found illegal 1st character in script line:" << ch << std::endl;
    std::string line;
    std::getline(is, line);
    std::cout << "At line in script file, beginning char=" << ch << "=#"
              << static_cast<uint16_t>(static_cast<signed char>(ch)) << "; whole line=" << line
              << std::endl;
    FatalStop("|");
}

static void AGMReadCommand(Script& s, std::istream& is) {
    std::string name, option;
    uint16_t dropRight = 0;
    is >> name;
    if (s.AGMFileName.empty()) {
        s.AGMFileName = name;
    } else {
        std::cout << "Ignore command to read AGM file " << name << ", use dragged file "
                  << s.AGMFileName << " instead." << std::endl;
    }
    is >> option >> dropRight;
    TheAGM->DropRight = dropRight;
    if (!option.empty() && option[0] == 'D') {
        s.CheckScript(option, "DROP_FIRST");
        TheAGM->DropFirst = 2;
    } else {
        s.CheckScript(option, "KEEP_FIRST");
        TheAGM->DropFirst = 0;
    }
    TheAGM->ReadHeaders();
    TheAGM->ReadAGMData();
}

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
        thing.MatchThing = &thing2;
        thing.MatchCurv = &d.FindCurv(thing2, curv2Name);
        if (s.Verbose)
            std::cout << "Read Match command, thing " << thing.Name << ", dVbl=" << curvName
                      << ", to MatchThing " << thing2.Name << ", dVbl=" << curv2Name << std::endl;
    } else if (!option.empty() && option[0] == 'W') {
        s.CheckScript(option, "Watched");
        s.WatchedCurv = &curv;
    } else {
        FatalStop("Unrecognized variable name " + option);
    }
}

static void SetRangeCommand(Script& s, std::istream& is) {
    Display& d = RequireDisplay("SetRange");
    std::string name, option;
    is >> name >> option;
    Vbl& v = d.FindRangeVbl(name);
    if (!option.empty() && option[0] == 'L') {
        s.CheckScript(option, "Limits");
        float lo = 0, hi = 0;
        is >> lo >> hi;
        v.Min = lo;
        v.Max = hi;
        v.Limited = 1;
        std::cout << "Read limits " << " [" << v.Min << " < " << v.Name << " < " << v.Max << "] " << std::endl;
    } else if (!option.empty() && option[0] == 'R') {
        s.CheckScript(option, "Rectify");
        v.Rectify = 1;
    } else {
        FatalStop("after SetRange, bad option" + option);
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
        std::cout << "Unrecognized token for SetThing: " << option << std::endl;
    }
}

void SetGlobalCommand(Script& s, std::istream& is);  // driver/setglobal.cpp

bool Script::ReadCommand(std::istream& is) {
    is >> std::ws;
    int c = is.peek();
    if (c != 'D') std::cout << static_cast<char>(c) << ";";
    if (Verbose) std::cout << "=new char in ReadCommand" << std::endl;

    std::string word;  // the command word; the end-of-command step reads into it too
    switch (c) {
        case '#':
            break;
        case '/': {
            is.get();
            if (is.get() != '*') FatalStop("read / but not *");
            int prev = 0;
            for (;;) {
                int ch = is.get();
                if (ch == std::char_traits<char>::eof()) break;
                if (prev == '*' && ch == '/') break;
                prev = ch;
            }
            break;
        }
        case 'A': {
            is >> word;
            char sel = word.size() > 4 ? word[4] : '\0';
            if (sel == 'L') {
                CheckScript(word, "AGM_Long");
                TheAGM->WriteLongFile();
            } else if (sel == 'R') {
                CheckScript(word, "AGM_Read");
                AGMReadCommand(*this, is);
            } else if (sel == 'c') {
                CheckScript(word, "AllocateGrid");
                RequireWindow("AllocateGrid");
                if (!AGMFileName.empty()) {
                    std::cout << "Using AGM file " << AGMFileName
                              << ", don't need to AllocateGrid! Press key." << std::endl;
                    WaitKey();
                }
                TheAGM->AllocateGrid(is);
            } else {
                FatalStop("Unrecognized command" + word);
            }
            break;
        }
        case 'C': {
            is >> word;
            CheckScript(word, "ColorAdj");
            std::string arg;
            is >> arg;
            FatalStop("ColorAdjust not debugged");
        }
        case 'D': {
            is >> word;
            if (word.size() > 7 && word[7] == 'W') {
                CheckScript(word, "DisplayWait");
                std::cout << "DisplayWait not implemented" << std::endl;
            } else {
                CheckScript(word, "DisplayFrame");
                RequireGL("DisplayFrame").DisplayAll();
            }
            break;
        }
        case 'G': {
            is >> word;
            CheckScript(word, "GL..Finish");
            Display& d = RequireWindow("GL..Finish");
            // A failed set-up has reported and waited for its key; without GL
            // entry points nothing can be drawn, so the run ends here.
            if (d.GLEW_Setup() != 0) ExitProgram(1);
            d.MakeRectProg();
            break;
        }
        case 'L': {
            is >> word;
            MakeLoopVbls();
            char sel = word.size() > 1 ? word[1] : '\0';
            if (sel == 'S') {
                CheckScript(word, "LSet");
                LSetCommand(is);
            } else if (sel == 'o') {
                CheckScript(word, "LoopWhile");
                DoLoop(*LoopVbls, is);
            }
            break;
        }
        case 'M': {
            is >> word;
            CheckScript(word, "Min_dH");
            is >> Min_dH;
            std::cout << "Read Min dH = " << Min_dH << std::endl;
            break;
        }
        case 'O': {
            is >> word;
            CheckScript(word, "OpenGL");
            std::string setup;
            is >> setup;
            CheckScript(setup, "Setup");
            Disp = new Display();
            Disp->InitGLFW();
            break;
        }
        case 'P': {
            is >> word;
            if (word.size() > 1 && word[1] == 'a') {
                CheckScript(word, "Pause");
                std::cout << "\nVerbose = " << Verbose << std::endl;
                Stepping = true;
            } else {
                if (!Disp) FatalStop("Forgot to initiate OpenGL");
                CheckScript(word, "Plot");
                RequireGL("Plot");
                std::string name;
                is >> name;
                Thing& thing = Disp->FindThing(name);
                Disp->Prep(thing);
                Disp->SelThing = &thing;
            }
            break;
        }
        case 'Q': {
            is >> word;
            CheckScript(word, "Quit");
            if (!Disp) return false;
            ExitProgram(1);
        }
        case 'S': {
            is >> word;
            char sel = word.size() > 3 ? word[3] : '\0';
            switch (sel) {
                case 'C': CheckScript(word, "SetCurv"); SetCurvCommand(*this, is); break;
                case 'G': CheckScript(word, "SetGlobal"); SetGlobalCommand(*this, is); break;
                case 'R': CheckScript(word, "SetRange"); SetRangeCommand(*this, is); break;
                case 'T': CheckScript(word, "SetThing"); SetThingCommand(*this, is); break;
                case 'i':
                    CheckScript(word, "StringModel");
                    StringModel = new ::StringModel(is);
                    StringModel->AllocStringModel();
                    break;
                case 'e': {
                    CheckScript(word, "SaveImage");
                    std::string stem;
                    is >> stem;
                    if (stem.empty()) FatalStop("SaveImage needs a file-name stem");
                    RequireGL("SaveImage").SaveImages(stem);
                    break;
                }
                case 't':
                    CheckScript(word, "Synthesize");
                    TheAGM->Synth(is);
                    break;
                default: FatalStop("Wrong S* command:" + word);
            }
            break;
        }
        case 'V': {
            is >> word;
            CheckScript(word, "Verbose");
            ReadBool(Verbose, is);
            std::cout << (Verbose ? "Verbose on" : "Verbose off") << std::endl;
            break;
        }
        case 'W':
            RequireDisplay("Window block").ReadWindow(is);
            break;
        case 'w': {
            is >> word;
            if (word.size() > 5 && word[5] == 'D') {
                CheckScript(word, "writeDensity");
                WriteDensityFile();
            } else {
                CheckScript(word, "writeAGM");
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
    CheckRead(word, is);
    is >> std::ws;
    if (is.fail()) FatalStop("error reading command?");
    return true;
}
