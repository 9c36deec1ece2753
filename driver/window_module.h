#pragma once
// The windowed part of the program (display/ and the script run with its
// windows, loops and keys: driver/script_start.h) is a module of its own,
// talvex-window.so, loaded only when a script is run. A batch run then
// loads no GL, GLFW or GLEW library and starts in less time. The module
// uses the program's own objects (the program exports them), so there is
// one Script, one AGM and one analysis state in the process.
#include <string>

using ScriptStartFn = int (*)(int argc, char** argv);

// The module's script run. The module is looked for beside the program
// (the build folder), then in the installed library folder relative to it;
// a fatal stop names the file and the loader's reason when neither loads.
ScriptStartFn LoadScriptStart();

// The folder of the running program's file (/proc/self/exe), with its '/';
// "" when the system does not say.
std::string ProgramFolder();
