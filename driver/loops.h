#pragma once
// Script loops: named loop variables that refer to model parameters, "LSet"
// and "LoopWhile".
#include <istream>
#include <string>
#include <vector>

struct LoopVbl {
    std::string Name;
    float* Value;   // lives in the AGM object
};

// Made by the first command word that begins with 'L': "Hc0", then "Hb0".
extern std::vector<LoopVbl>* LoopVbls;
void MakeLoopVbls();

LoopVbl& FindLoopVbl(std::vector<LoopVbl>& list, const std::string& name);
void LSetCommand(std::istream& is);
void DoLoop(std::vector<LoopVbl>& list, std::istream& is);
