#pragma once
// The command dispatcher: reads one script command from a stream and carries it out.
#include <istream>
#include <string>

class Script;

// Reads and carries out one command; false only for "Quit" without a display.
bool ReadCommand(Script& s, std::istream& is);

// True when the command of this word shows a frame while it runs, by the
// characters the dispatcher selects it with: DisplayFrame, SaveImage, and
// writeDensity while a window is open (it may draw one to compute the
// density). Keys are seen only while a frame is shown (the loops ask).
bool ShowsFrame(const std::string& word);
