// The colour table: 14 named colours, each in a dark (0) and a light (1) scheme.
#include <iostream>

#include "core/fatal.h"
#include "core/shown_text.h"
#include "core/script.h"
#include "display/model.h"

static void PrintTriple(const float* c) {
    std::cout << "(" << c[0] << ", " << c[1] << ", " << c[2] << ")";
}

void Display::CreateColor(int i, const std::string& name, float r, float g, float b) {
    ColorNames[i] = name;
    const float c[3] = {r, g, b};
    for (int k = 0; k < 3; ++k) {
        Colors[i][0][k] = c[k];
        Colors[i][1][k] = 1 - c[k];  // the complement, for a light background
    }
    if (TheScript->Verbose) {
        std::cout << "Done CreateColor #" << i << "=" << name << ":";
        PrintTriple(Colors[i][0]);
        PrintTriple(Colors[i][1]);
        std::cout << std::endl;
    }
}

// The density shader adds the scheme colour times D/SatDens to ClearCol; on the
// light scheme (white background) colour - 1 makes saturation reach the colour itself.
void Display::SchemeFromDifference(int i) {
    for (int k = 0; k < 3; ++k) Colors[i][1][k] = Colors[i][0][k] - 1;
    std::cout << "Subtracted 1 from CS=0 to get CS1:";
    PrintTriple(Colors[i][1]);
}

int Display::FindColor(const std::string& name) {
    for (int i = 0; i < NColors; ++i)
        if (ColorNames[i] == name) return i;
    FatalStop("Couldn't find color named " + ShownText(name));
}
