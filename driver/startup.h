#pragma once
// Start-up: answers --help and --version, runs a batch, or starts a script
// run (driver/script_start.h) through the windowed part. Returns the exit
// status.
int RunProgram(int argc, char** argv);
