#pragma once
// Helpers shared by the test executables: running the program end to end in
// a fresh directory, capturing console output in-process, death tests on the
// fatal stop, and fresh headless program-wide objects.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RunResult {
    int status = -1;   // exit status (128 + signal when killed by a signal)
    std::string out;   // standard output
    std::string err;   // standard error
};

// A new empty directory under the system's temporary directory, removed
// when the test that made it passes (kept, its path printed, when it fails).
std::string MakeTempDir();
// True when the command is installed; otherwise the test fails naming it.
bool RequireTool(const std::string& tool);
void WriteFile(const std::string& path, const std::string& text);
std::string ReadFile(const std::string& path);
std::string SourcePath(const std::string& relative);  // path in the source tree

// Runs build/talvex with the arguments in dir, stdin fed from stdinText.
// Gives up (status -2) after timeoutSeconds. A memoryLimit (bytes, 0 for
// none) bounds the program's address space; AddressSanitizer builds, which
// reserve far more, run without it.
RunResult RunTalvex(const std::vector<std::string>& args, const std::string& dir,
                    const std::string& stdinText = "", int timeoutSeconds = 120, std::size_t memoryLimit = 0);

// Writes scriptText as "test.scrpt" (and each extra file) into a fresh
// directory and runs the program on it.
RunResult RunScript(const std::string& scriptText,
                    const std::map<std::string, std::string>& files = {},
                    const std::string& stdinText = "", int timeoutSeconds = 120);

// Expects each text to appear in out, in this order, from position at on.
void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts, std::size_t at = 0);

// Runs f with std::cout captured; returns what it printed.
std::string CaptureOut(const std::function<void()>& f);

// Key waits (a failed self-check, a notice) read an empty standard input:
// for the rest of the process, or while an EmptyStdin lives.
void StdinFromNull();
struct EmptyStdin {
    int saved;
    EmptyStdin();
    ~EmptyStdin();
    EmptyStdin(const EmptyStdin&) = delete;
    EmptyStdin& operator=(const EmptyStdin&) = delete;
};

// Inside a death test: console output goes to stderr (where gtest matches it)
// and key waits read an empty stdin.
void PrepareDeathChild();

// Expects stmt to end in a fatal stop (exit status 1) whose output matches regex.
#define EXPECT_FATAL(stmt, regex)                                                     \
    EXPECT_EXIT(                                                                      \
        {                                                                             \
            PrepareDeathChild();                                                      \
            stmt;                                                                     \
        },                                                                            \
        ::testing::ExitedWithCode(1), regex)

// Fresh program-wide objects for in-process tests, by the parts of the one
// reset (driver/reset.h): a new AGM object over a fresh analysis state
// (RenewDataSet), and a Display made without GL (constructor and variables
// only) over a fresh analysis state. The Script object's settings are put
// back to their start values.
void FreshAGM();
void FreshHeadlessDisplay();  // in display_support.cpp: not in the binary without the display
// A window of the headless display read from a Window block and laid out on
// a 1000 x 1000 screen, its plots sized, without GLFW (display_support.cpp).
struct Window;
Window& HeadlessLaidOutWindow(const std::string& windowBlock);
void ResetScriptSettings();
