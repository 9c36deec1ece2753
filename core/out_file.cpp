/*
 * Writes to a temporary file that Commit renames over the target, or that is removed.
 */
#include "core/out_file.h"

#include <cstdio>

OutFile::OutFile(const std::string& target) : Target(target), Temp(target + Ending) { Out.open(Temp); }

OutFile::~OutFile() {
    if (Done) return;
    if (Out.is_open()) Out.close();
    std::remove(Temp.c_str());
}

bool OutFile::Commit() {
    if (Done || !Out.is_open()) return false;
    Out.close();
    Done = true;
    // Stream errors stick, so this also catches writes that failed before the close.
    if (Out.fail() || std::rename(Temp.c_str(), Target.c_str()) != 0) {
        std::remove(Temp.c_str());
        return false;
    }
    return true;
}
