// The start of a script run: which script to run, the run identifier and the
// measurement file, then the script's commands until "Quit".
#include "driver/script_start.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/file_kind.h"
#include "core/out_of_memory.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "driver/commands.h"
#include "driver/window_module.h"
#include "engine/agm.h"

// Directories are separated by '/' on this platform and by '\' in names
// written on Windows; both count.
static std::size_t LastSeparator(const std::string& path) {
    return path.find_last_of("/\\");
}

static bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A script name that is a directory, a FIFO or a device is refused before the
// open: a FIFO without a writer would block it, /dev/zero would never end.
static void RefuseSpecialScript(const std::string& name) {
    const std::string kind = SpecialFileKind(name);
    if (!kind.empty()) FatalStop("Can't read " + name + ": it is " + kind + ", not a script");
}

// The outputs are named after the script or data file given: a name with a
// line end or another control character would give output files such names
// (and split the console lines that show it), so it is refused at start.
static void RefuseControlCharacters(const std::string& name) {
    for (char c : name)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            FatalStop("The name " + ShownText(name) + " holds a control character (shown as '?'); the output "
                      "files are named after it: rename the file");
}

static std::string Reason(int err) { return err ? std::strerror(err) : "it could not be opened"; }

// A data file named on the command line that cannot be opened is reported
// now, with the system's reason, before the script opens any window. The
// run goes on: a script need not read it, and one that does stops there.
static void ReportUnreadableData(const std::string& name) {
    errno = 0;
    std::ifstream probe(name, std::ios::binary);
    if (probe) return;
    std::cout << "Can't open " << name << ": " << Reason(errno) << std::endl;
}

static void OpenDefaultScript(Script& s) {
    RefuseSpecialScript("default.scrpt");
    s.ScriptFile.open("default.scrpt");
    if (s.ScriptFile.is_open()) {
        std::cout << "Opened default.script" << std::endl;
        return;
    }
    s.ScriptFile.clear();
    RefuseSpecialScript(s.ExeDir + "default.scrpt");
    s.ScriptFile.open(s.ExeDir + "default.scrpt");
    if (!s.ScriptFile.is_open()) FatalStop("Can't find default.scrpt");
    std::cout << "Opened default.scrpt in directory " << s.ExeDir << std::endl;
}

int RunScriptStart(int argc, char** argv) {
    Script& s = *TheScript;
    std::cout << "Enter prog, argc=" << argc << std::endl;
    std::string exe = argc > 0 && argv[0] ? argv[0] : "";
    std::size_t sep = LastSeparator(exe);
    s.ExeDir = sep == std::string::npos ? "" : exe.substr(0, sep + 1);
    if (s.ExeDir.empty()) {
        // Started by name through PATH: the program path names no directory,
        // so take the executable's own, where default.scrpt is installed.
        s.ExeDir = ProgramFolder();
    }
    std::cout << ".exe Directory is " << s.ExeDir << std::endl;

    bool useDefault = true;
    if (argc <= 1) {
        s.runID = "NoID";
        std::cout << "No filename on parameter line, try to open default.scrpt in directory of .exe"
                  << std::endl;
    } else {
        std::string par = argv[1];
        // A script and a data file: the script's AGM_Read reads the data
        // file, and the outputs are named after it, as for a dropped file.
        const std::string data = argc == 3 && argv[2] ? argv[2] : "";
        RefuseControlCharacters(par);
        RefuseControlCharacters(data);
        const bool scriptWithData = !data.empty() && data[0] != '-' && EndsWith(par, ".scrpt") &&
                                    !EndsWith(data, ".scrpt");
        if (argc >= 3 && !scriptWithData) std::cout << "Very odd, large argc = " << argc << std::endl;
        std::cout << "argv[1] is ParFileString=" << par << std::endl;
        std::size_t psep = LastSeparator(par);
        std::string file = psep == std::string::npos ? par : par.substr(psep + 1);
        std::size_t dot = file.find_last_of('.');
        std::string suffix = dot == std::string::npos ? "" : file.substr(dot);
        std::cout << "Suffix=" << suffix << std::endl;
        s.runID = file.substr(0, file.size() - suffix.size());
        std::cout << "base runID = " << s.runID << std::endl;
        if (suffix == ".scrpt") {
            s.AGMFileName.clear();
            std::cout << "Open dragged script file " << par << std::endl;
            RefuseSpecialScript(par);
            errno = 0;
            s.ScriptFile.open(par);
            if (!s.ScriptFile.is_open()) {
                std::cout << "Can't open " << par << ": " << Reason(errno) << std::endl;
                FatalStop("can't open, exiting");
            }
            useDefault = false;
            if (scriptWithData) {
                s.AGMFileName = data;
                const std::size_t dsep = LastSeparator(data);
                const std::string dfile = dsep == std::string::npos ? data : data.substr(dsep + 1);
                const std::size_t ddot = dfile.find_last_of('.');
                s.runID = ddot == std::string::npos || ddot == 0 ? dfile : dfile.substr(0, ddot);
                std::cout << "Data file " << data << " for the script; runID = " << s.runID << std::endl;
            }
        } else {
            s.AGMFileName = par;
            std::cout << "Input extension " << suffix << " not .scrpt, assume name " << s.AGMFileName
                      << " is AGM file name; try to open default.scrpt" << std::endl;
        }
    }
    if (useDefault) OpenDefaultScript(s);
    if (!s.AGMFileName.empty()) ReportUnreadableData(s.AGMFileName);

    std::cout << "1-character codes for script block echo: ;=main command, `=Window, ^=VIEWPORT"
              << std::endl;
    std::cout << "  AGM block:   .=AGM, %=SCRIPT, |=PROCESSING, " << std::endl;
    std::cout << " Read script commands:";

    TheAGM = new AGM();
    const Doing running("running the script");  // a reader or a batch names more
    while (ReadCommand(s, s.ScriptFile)) {
    }
    std::cout << "!;" << std::endl;
    return 0;
}

extern "C" int TalvexScriptStart(int argc, char** argv) { return RunScriptStart(argc, argv); }
