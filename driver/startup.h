#pragma once
// Start-up: locates the script, derives runID, makes the AGM object and runs
// the script until "Quit". Returns the exit status.
int RunProgram(int argc, char** argv);
