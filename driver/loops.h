#pragma once
// Script loops: named loop variables that refer to model parameters, "LSet"
// and "LoopWhile".
#include <istream>
#include <string>
#include <vector>

#include "engine/agm.h"

// A loop variable names a parameter of the AGM object; it is found in
// whichever AGM object is current, so a new data set needs no new list.
struct LoopVbl {
    std::string Name;
    float AGM::*Member;
    float& Value() const { return TheAGM->*Member; }
};

// Made by the first command word that begins with 'L': "Hc0", then "Hb0".
extern std::vector<LoopVbl>* LoopVbls;
void MakeLoopVbls();

LoopVbl& FindLoopVbl(std::vector<LoopVbl>& list, const std::string& name);
void LSetCommand(std::istream& is);
void DoLoop(std::vector<LoopVbl>& list, std::istream& is);
