// Start-up: which script to run, the run identifier and the measurement file.
#include "driver/startup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/out_of_memory.h"
#include "core/signal_cleanup.h"
#include "core/file_kind.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "driver/batch.h"
#include "driver/batch_file.h"
#include "driver/batch_sets.h"
#include "driver/batch_sets_options.h"
#include "driver/commands.h"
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

int RunProgram(int argc, char** argv) {
    // An allocation that cannot be met ends the run like every other error,
    // also inside a key callback or on a worker thread, instead of escaping
    // as an exception nobody catches. A reader that can say what the memory
    // was for takes the handler away for its own request and stops with its
    // own message.
    StopWhenMemoryRunsOut();
    // A file-size limit (ulimit -f) then fails the write, which is reported
    // and counted, instead of killing the program in the middle of a file.
    signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, kill or a closed terminal in the middle of a write: the
    // temporaries go, the targets stay as they were.
    RemoveTemporariesOnSignal();
    Script& s = *TheScript;
    // Answered before anything else is printed, so the text stands alone.
    // Name and version come from the banner ("Talvex v1.83: ").
    const std::string first = argc >= 2 && argv[1] ? argv[1] : "";
    if (first == "--version" || first == "-V" || first == "--help" || first == "-h") {
        const std::size_t v = s.Banner.find(" v");
        const std::string name = s.Banner.substr(0, v);
        const std::string version =
            v == std::string::npos ? "" : s.Banner.substr(v + 2, s.Banner.find(':', v) - v - 2);
        if (first == "--version" || first == "-V") {
            std::cout << name << " " << version << std::endl;
            return 0;
        }
        std::cout << name << " " << version << ": analysis of first-order reversal curves (FORCs)\n\n"
                  << "Usage: talvex [SCRIPT.scrpt | DATAFILE]\n"
                  << "  talvex                    runs default.scrpt\n"
                  << "  talvex run.scrpt          runs that script\n"
                  << "  talvex data.frc           reads data.frc with default.scrpt\n"
                  << "  talvex run.scrpt data.frc runs run.scrpt on data.frc (its AGM_Read reads it)\n"
                  << "  talvex --batch [options] FILE...  analyses the files without a window\n"
                  << "  talvex -h, --help         shows this text\n"
                  << "  talvex -V, --version      shows the version\n\n"
                  << "default.scrpt is looked for in the current directory, then beside the\n"
                  << "program. Files are written to the current directory. The manual is\n"
                  << "docs/manual.md in the sources, share/doc/talvex/manual.md when installed.\n\n"
                  << BatchUsage() << SetUsage() << std::flush;
        return 0;
    }
    if (first == "--batch") {
        BatchOptions options;
        const std::string error = ParseBatchOptions(std::vector<std::string>(argv + 2, argv + argc), options);
        if (!error.empty()) {
            std::cout << "talvex --batch: " << error << std::endl;
            return 2;
        }
        if (IsSetBatch(options)) return RunSetBatch(options);
        return RunBatch(options, AnalyseBatchFile);
    }
    std::cout << "Enter prog, argc=" << argc << std::endl;
    std::string exe = argc > 0 && argv[0] ? argv[0] : "";
    std::size_t sep = LastSeparator(exe);
    s.ExeDir = sep == std::string::npos ? "" : exe.substr(0, sep + 1);
    if (s.ExeDir.empty()) {
        // Started by name through PATH: the program path names no directory,
        // so take the executable's own, where default.scrpt is installed.
        char buf[4096];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) {
            std::string self(buf, static_cast<std::size_t>(n));
            std::size_t at = self.find_last_of('/');
            if (at != std::string::npos) s.ExeDir = self.substr(0, at + 1);
        }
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
