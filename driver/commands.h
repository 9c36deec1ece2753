#pragma once
// The command dispatcher: reads one script command from a stream and carries it out.
#include <istream>

class Script;

// Reads and carries out one command; false only for "Quit" without a display.
bool ReadCommand(Script& s, std::istream& is);
