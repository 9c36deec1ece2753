#pragma once
// Helpers of the data-file reader tests: fixtures from tests/data, small
// edits of them, and a run of "AGM_Read" on a file beside the script.
#include <string>

#include "core/script.h"
#include "datafiles/data_file.h"
#include "display/model.h"
#include "engine/agm.h"
#include "support/test_support.h"

// A fresh data set and settings, then the file read into TheAGM as
// "AGM_Read" reads it (a fatal stop ends the process: call it in a child).
inline void ReadIntoFreshAGM(const std::string& path) {
    FreshAGM();
    ResetScriptSettings();
    Disp = nullptr;
    TheScript->AGMFileName = path;
    ReadDataFile(*TheAGM);
}

inline std::string Fixture(const std::string& name) {
    return ReadFile(SourcePath("tests/data/" + name));
}

// s with the first `from` replaced by `to`; a missing `from` fails the test.
inline std::string Edit(std::string s, const std::string& from, const std::string& to) {
    std::size_t p = s.find(from);
    EXPECT_NE(p, std::string::npos) << "fixture has no \"" << from << "\"";
    if (p != std::string::npos) s.replace(p, from.size(), to);
    return s;
}

// s cut right before `at` (the rest of the file is lost).
inline std::string CutBefore(const std::string& s, const std::string& at) {
    std::size_t p = s.find(at);
    EXPECT_NE(p, std::string::npos) << "fixture has no \"" << at << "\"";
    return p == std::string::npos ? s : s.substr(0, p);
}

inline std::string ToCrLf(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Runs "AGM_Read name KEEP_FIRST 0" and "Quit", with `before` as the first
// script lines, on fileText written as `name` beside the script.
inline RunResult ReadDataFile(const std::string& fileText, const std::string& name = "data.frc",
                              const std::string& before = "") {
    return RunScript(before + "AGM_Read " + name + " KEEP_FIRST 0\nQuit\n", {{name, fileText}});
}

inline std::string FatalText(const std::string& message) {
    return "!Error: " + message + ", press key";
}

inline std::string FromCrLf(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) out += s[i];
    return out;
}
