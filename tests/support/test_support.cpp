/*
 * Runs the built program in a child process and hands back its exit status and output, and gives
 * in-process tests their folders, captured console and empty input. RunScript makes a folder,
 * fills it and passes it to RunTalvex, which exchanges the standard streams with the child through
 * files there. The folders are recorded in one shared list holder, which a gtest listener empties
 * as tests end. The stream helpers change process-wide state, so CaptureOut and EmptyStdin put
 * back what they replaced.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "core/script.h"
#include "engine/agm.h"

namespace {

// The temporary folders made during the run. A folder made inside a test is
// removed when that test passes and kept, with its path printed, when it
// fails; one made outside any test (a suite's shared data) lives to the end
// of the program and is removed then unless some test failed.
struct TempDirs {
    std::vector<std::string> test, program;
    // Stays true once a test has failed, so a later passing test does not cause the shared folders
    // to be removed.
    bool anyFailed = false;
};
// A static inside the function is built on first use, so a folder can be recorded even during
// static initialisation.
TempDirs& Dirs() {
    static TempDirs d;
    return d;
}

void RemoveOrKeep(std::vector<std::string>& dirs, bool keep) {
    for (const std::string& d : dirs) {
        if (keep) {
            std::cout << "kept the temporary folder " << d << " for inspection" << std::endl;
            continue;
        }
        // With an error code, remove_all reports a failed removal there instead of throwing out of
        // the listener.
        std::error_code ec;
        std::filesystem::remove_all(d, ec);
    }
    // Clearing keeps the next call from handling the same folders again.
    dirs.clear();
}

class TempDirCleaner : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& info) override {
        const bool failed = info.result()->Failed();
        Dirs().anyFailed = Dirs().anyFailed || failed;
        RemoveOrKeep(Dirs().test, failed);
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        RemoveOrKeep(Dirs().test, Dirs().anyFailed);
        RemoveOrKeep(Dirs().program, Dirs().anyFailed);
    }
};

// Runs during static initialisation, before any test starts; gtest takes ownership of the listener
// and deletes it.
const bool kCleanerInstalled = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TempDirCleaner);
    return true;
}();

}  // namespace

std::string MakeTempDir() {
    (void)kCleanerInstalled;
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/talvex-test-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, null-terminated copy of the
    // template.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        ADD_FAILURE() << "mkdtemp failed";
        return "/tmp";
    }
    // gtest has no current test during suite set-up, so folders made there go on the program's
    // list.
    const bool inTest = ::testing::UnitTest::GetInstance()->current_test_info() != nullptr;
    (inTest ? Dirs().test : Dirs().program).push_back(buf.data());
    return buf.data();
}

// The shell's exit status gives the answer. The name goes inside single quotes, so it must not
// contain one itself.
bool RequireTool(const std::string& tool) {
    const std::string cmd = "command -v '" + tool + "' > /dev/null 2>&1";
    if (std::system(cmd.c_str()) == 0) return true;
    ADD_FAILURE() << "this test needs the command '" << tool << "', which is not installed (scripts/install-deps installs it)";
    return false;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// A file that cannot be opened reads as the empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

std::string SourcePath(const std::string& relative) {
    return std::string(TALVEX_SOURCE_DIR) + "/" + relative;
}

static std::string Slurp(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<size_t>(n));
    return s;
}

// Files rather than pipes carry the output, so the child cannot block on a full pipe while the
// parent only polls. The child opens them after changing directory, so dir should be an absolute
// path. A second run in the same dir overwrites them.
RunResult RunTalvex(const std::vector<std::string>& args, const std::string& dir,
                    const std::string& stdinText, int timeoutSeconds, std::size_t memoryLimit) {
#if defined(__SANITIZE_ADDRESS__)
    memoryLimit = 0;
#endif
    RunResult r;
    std::string inPath = dir + "/.stdin";
    std::string outPath = dir + "/.stdout";
    std::string errPath = dir + "/.stderr";
    WriteFile(inPath, stdinText);
    pid_t pid = fork();
    if (pid == 0) {
        // The child leaves by _exit, which skips the parent's exit handlers and buffered output.
        // Codes 125, 126 and 127 tell a failed limit, chdir and exec apart.
        if (chdir(dir.c_str()) != 0) _exit(126);
        // The limit carries over execv, so setting it here bounds the program itself.
        if (memoryLimit > 0) {
            rlimit lim{memoryLimit, memoryLimit};
            if (setrlimit(RLIMIT_AS, &lim) != 0) _exit(125);
        }
        int in = open(inPath.c_str(), O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        std::string exe = TALVEX_EXE;
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Waiting after the kill reaps the child, and its output files are final before they
            // are read.
            waitpid(pid, &status, 0);
            r.status = -2;
            r.out = ReadFile(outPath);
            r.err = ReadFile(errPath);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child killed by SIGABRT (6) gives 134, as a shell would report it.
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.status = 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    (void)Slurp;
    return r;
}

RunResult RunScript(const std::string& scriptText, const std::map<std::string, std::string>& files,
                    const std::string& stdinText, int timeoutSeconds) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/test.scrpt", scriptText);
    // Written after the script, so an entry named test.scrpt replaces it. Folders within a name
    // are not created.
    for (const auto& f : files) WriteFile(dir + "/" + f.first, f.second);
    return RunTalvex({"test.scrpt"}, dir, stdinText, timeoutSeconds);
}

void ExpectInOrder(const std::string& out, const std::vector<std::string>& texts, std::size_t at) {
    for (const std::string& e : texts) {
        std::size_t found = out.find(e, at);
        if (found == std::string::npos) {
            ADD_FAILURE() << "missing: " << e << "\n--- output:\n" << out;
            return;
        }
        // The search resumes past the match, so a text listed twice must occur twice without
        // overlap.
        at = found + e.size();
    }
}

// The old buffer goes back on both paths, since std::cout would otherwise keep pointing at the
// destroyed ss. Output that bypasses std::cout is not captured.
std::string CaptureOut(const std::function<void()>& f) {
    std::stringstream ss;
    std::streambuf* old = std::cout.rdbuf(ss.rdbuf());
    try {
        f();
    } catch (...) {
        std::cout.rdbuf(old);
        throw;
    }
    std::cout.rdbuf(old);
    return ss.str();
}

void StdinFromNull() {
    const int fd = open("/dev/null", O_RDONLY);
    if (fd < 0) return;
    dup2(fd, 0);
    close(fd);
}

// The duplicate is taken before descriptor 0 is replaced; it is what the destructor restores.
EmptyStdin::EmptyStdin() : saved(dup(0)) { StdinFromNull(); }

EmptyStdin::~EmptyStdin() {
    // When dup failed there is nothing to restore, and standard input stays as it is.
    if (saved < 0) return;
    dup2(saved, 0);
    close(saved);
}

// Nothing is restored, as the death test's child process ends with the statement.
void PrepareDeathChild() {
    std::cout.rdbuf(std::cerr.rdbuf());
    StdinFromNull();
}

void FreshAGM() { RenewDataSet(); }

void ResetScriptSettings() { TheScript->ResetSettings(); }
