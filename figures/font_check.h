#pragma once
// Whether the figures' font can draw the characters they use. A font that
// could not be found (fontconfig without its configuration, as when the
// process is out of descriptors) falls back to one without "−" or "×10⁻⁶",
// which draws boxes: such a figure is not written.
#include <string>

// "" when the font has every character, else what is missing. Looked at
// once a process.
const std::string& FigureFontProblem();
