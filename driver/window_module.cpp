// Loading the windowed part: the module's path relative to the program's own
// file, never to the current directory.
#include "driver/window_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "core/fatal.h"

// The installed module's folder relative to the program's (set by the build
// from the install folders).
#ifndef TALVEX_MODULE_DIR
#define TALVEX_MODULE_DIR "../lib/talvex"
#endif

namespace {

const char* const ModuleName = "talvex-window.so";

}  // namespace

std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "";
    const std::string self(buf, static_cast<std::size_t>(n));
    const std::size_t at = self.find_last_of('/');
    return at == std::string::npos ? "" : self.substr(0, at + 1);
}

ScriptStartFn LoadScriptStart() {
    const std::string folder = ProgramFolder();
    if (folder.empty()) FatalStop("Can't find the program's own folder to load " + std::string(ModuleName));
    // Beside the program in the build folder; installed, in its library
    // folder (TALVEX_MODULE_DIR, relative to the program's folder).
    const std::string paths[] = {folder + ModuleName, folder + TALVEX_MODULE_DIR + "/" + ModuleName};
    std::string reasons;
    for (const std::string& path : paths) {
        // Every symbol bound now: a module of another build stops here
        // with the missing name, not halfway through a script.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            const char* why = dlerror();
            reasons += std::string(reasons.empty() ? "" : "; ") + (why ? why : path + ": not loaded");
            continue;
        }
        void* start = dlsym(module, "TalvexScriptStart");
        if (!start) FatalStop("Can't use " + path + ": it has no script run (TalvexScriptStart)");
        return reinterpret_cast<ScriptStartFn>(start);
    }
    FatalStop("Can't load the windowed part of the program: " + reasons);
}
