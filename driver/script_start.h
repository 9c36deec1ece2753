#pragma once
// A script run: locates the script, derives runID, makes the AGM object and
// runs the script until "Quit". Returns the exit status. It belongs to the
// windowed part of the program, which the program loads for it
// (driver/window_module.h).
int RunScriptStart(int argc, char** argv);

// The same under a name the program looks up in the loaded module.
extern "C" int TalvexScriptStart(int argc, char** argv);
