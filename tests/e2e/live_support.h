#pragma once
// Live runs: the program shows its windows on the test's X server, and the
// test presses keys in them as a user would (through xdotool).
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace live {

// The first line a shell command prints.
inline std::string FirstLine(const std::string& command) {
    std::string line;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        if (fgets(buf, sizeof buf, p)) line = buf;
        pclose(p);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

template <typename Pred>
bool WaitFor(Pred done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

// Window titles are the banner followed by the run id.
inline std::string TitlePattern(const std::string& runID) {
    std::string p = "^Talvex v1\\.83: ";
    for (char c : runID) {
        if (std::string(".[]()*+?^$\\|{}").find(c) != std::string::npos) p += '\\';
        p += c;
    }
    return p + "$";
}

inline void Keys(const std::string& window, const std::string& keys) {
    (void)std::system(("xdotool key --window " + window + " " + keys + " 2>/dev/null").c_str());
}

struct LiveResult {
    RunResult run;
    std::string window;  // empty when no window appeared
};

// Runs the program in dir, waits for its window and hands it to drive, which
// presses keys; then Escape is pressed every half second until the run ends
// (a script may hold several loops that each wait for Escape).
inline LiveResult RunLive(const std::vector<std::string>& args, const std::string& dir, const std::string& runID,
                          const std::function<void(const std::string&)>& drive, int timeoutSeconds = 90) {
    LiveResult lr;
    if (!RequireTool("xdotool")) return lr;
    std::atomic<bool> done{false};
    std::thread run([&] {
        lr.run = RunTalvex(args, dir, "", timeoutSeconds);
        done = true;
    });
    const std::string search = "xdotool search --name '" + TitlePattern(runID) + "' 2>/dev/null";
    WaitFor([&] { return done || !(lr.window = FirstLine(search)).empty(); }, 30);
    if (!lr.window.empty()) {
        // Let the frame loop start polling before the first key.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        drive(lr.window);
        while (!WaitFor([&] { return done.load(); }, 0.5)) Keys(lr.window, "Escape");
    }
    run.join();
    return lr;
}

}  // namespace live
