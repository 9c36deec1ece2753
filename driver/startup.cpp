// Start-up: the answers to --help and --version, and the batch run; a
// script run is handed to the windowed part (driver/script_start.cpp).
#include "driver/startup.h"

#include <signal.h>

#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/out_of_memory.h"
#include "core/signal_cleanup.h"
#include "core/script.h"
#include "driver/batch.h"
#include "driver/batch_file.h"
#include "driver/batch_sets.h"
#include "driver/batch_sets_options.h"
#include "driver/window_module.h"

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
    // Every other run is a script run, with its windows: the windowed part
    // of the program is loaded for it now (driver/window_module.h).
    return LoadScriptStart()(argc, argv);
}
