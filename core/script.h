#pragma once
// The Script object: run identity, the script stream, run-wide settings and
// run-control flags, and the checks every reader of script text (and of data
// files) uses. Every subsystem reads it, so it lives beneath them all; the
// command dispatcher that runs a script is the driver's (driver/commands.h).
#include <cstdint>
#include <istream>
#include <string>

#include "core/text_stream.h"

class StringModel;
struct Curv;
struct Thing;

class Script {
public:
    std::string ExeDir;          // directory of the executable, with its trailing separator
    TextInFile ScriptFile;       // the script being read
    std::string runID;           // "NoID" without argument, else the argument's file name without extension
    std::string Banner = "Talvex v1.83: ";  // start of every window title
    std::string AGMFileName;     // measurement data file (with path)
    float Min_dH = 0;            // smallest field step that counts as a new point
    float MemoryFudge = 1.0f;    // memory factor for the plaquette arrays
    int16_t XtraPts = 0;         // extra points each FORC may carry
    Curv* WatchedCurv = nullptr;     // SetCurv ... Watched; no further effect
    Thing* WatchedThing = nullptr;   // SetThing ... Watched; no further effect
    ::StringModel* StringModel = nullptr;  // made by the command "StringModel"
    bool Stepping = false;       // each displayed frame waits for a key
    bool ContinueKey = false;    // ';' ends a stepping wait
    bool BreakLoop = false;      // Escape ends the running loop and any stepping wait
    bool Verbose = false;        // extra console output everywhere
    // SetGlobal Remanence: which FORCs a remanence file of multiple segments
    // gives: -1 = the remanence FORCs (as the file holds them), 0 = the
    // in-field FORCs, 1 = the remanence FORCs.
    int8_t Remanence = -1;

    // Reader operations (core/script_checks.cpp); every failure is a fatal stop.
    void CheckScript(const std::string& word, const std::string& keyword);
    void CheckCount(int32_t count, const std::string& name);
    void CheckRead(const std::string& text, std::istream& is);
    [[noreturn]] void BadScriptValue(const std::string& name, std::istream& is);
    void ReadBool(bool& flag, std::istream& is);
    void SkipComment(std::istream& is);
    // True when the line at the stream begins a comment: '#' (its rest goes
    // with the caller's end-of-line step) or a slash-star comment, skipped.
    bool SkipCommentAt(std::istream& is);

    // Puts the run identity, the run-wide settings and the run-control flags
    // back to their start values; the script stream is left as it is. The
    // string model is not released here (its owner, the one reset of
    // driver/reset.h, does that).
    void ResetSettings();

    // Relative-error self-check of a computed value (core/compare.cpp).
    void CompareResult(float a, float b, float tolerance, const std::string& label);
};

// The program-wide Script object, made during static initialisation.
extern Script* TheScript;
