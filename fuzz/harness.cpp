#include "fuzz/harness.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <vector>

#include "core/fatal.h"
#include "core/script.h"
#include "datafiles/data_line.h"
#include "display/model.h"
#include "driver/reset.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/string_model.h"

namespace fuzzing {
namespace {

// Swallows the console (the program talks a lot, and the fuzzer wants speed)
// or passes it on, and keeps its last characters.
class TailBuf : public std::streambuf {
public:
    static constexpr std::streamsize MaxConsoleWrite = 2 * static_cast<std::streamsize>(MaxDataLine);

    std::streambuf* Next = nullptr;  // where the text goes on to; none: dropped
    std::string Tail;                // the last characters written

protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        Keep(&ch, 1);
        if (Next) Next->sputc(ch);
        return c;
    }
    std::streamsize xsputn(const char* p, std::streamsize n) override {
        // Read text is shown cut short; a line that long on the console is an
        // echo of read text that is not (and a console flood on a real file).
        if (n > MaxConsoleWrite) {
            std::fprintf(stderr, "talvex fuzz: one console write of %lld characters, more than %lld\n",
                         static_cast<long long>(n), static_cast<long long>(MaxConsoleWrite));
            std::abort();
        }
        Keep(p, static_cast<std::size_t>(n));
        if (Next) Next->sputn(p, n);
        return n;
    }

private:
    void Keep(const char* p, std::size_t n) {
        Tail.append(p, n);
        if (Tail.size() > 128) Tail.erase(0, Tail.size() - 64);
    }
};
TailBuf Out;

class NullBuf : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};
NullBuf Null;

std::string ScratchDir;
Display* HarnessDisp = nullptr;  // the headless display this input started with

}  // namespace

void Init() {
    static bool done = false;
    if (done) return;
    done = true;
    // No window system: "OpenGL Setup" then stops as it does on a machine
    // without a screen, instead of opening windows thousands of times.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    char tmpl[] = "/tmp/talvex-fuzz-XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made || chdir(made) != 0) {
        std::perror("talvex fuzz: scratch directory");
        std::abort();
    }
    ScratchDir = std::string(made) + "/";
    // Gone when the process ends normally (a fork run starts many); after a
    // crash it stays, with the files of the input.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchDir, ignored);
    });
    if (std::getenv("TALVEX_FUZZ_VERBOSE")) {
        Out.Next = std::cout.rdbuf();
    } else {
        std::cerr.rdbuf(&Null);  // GLFW's complaints; libFuzzer itself writes with stdio
    }
    std::cout.rdbuf(&Out);
    // A grid or a string model may legitimately ask for hundreds of millions of
    // points; the fuzzer's memory limit is far below that, so the harness lets
    // through about a million only. What the limit guards is the same.
    AGM::MaxPoints = 1u << 20;
}

const std::string& Dir() { return ScratchDir; }

bool EndedAtQuit() {
    auto endsWith = [](const std::string& t, const std::string& e) {
        return t.size() >= e.size() && t.compare(t.size() - e.size(), e.size(), e) == 0;
    };
    return endsWith(Out.Tail, "Q;") || endsWith(Out.Tail, "Q;=new char in ReadCommand\n");
}

void ComputeFirstFrame() {
    AGM& a = *TheAGM;
    // What the Plot lines of a full display ask for: every net.
    a.AFlags = AF_MR | AF_MRH | AF_MRH2 | AF_TMDATA | AF_HNETM | AF_MRHNET;
    if (!a.TempNet_Info) a.TempNet_Info = new NetInfo;
    if (!a.PreisNet_Info) a.PreisNet_Info = new NetInfo;
    TheAnalysis->Stale = true;
    a.Analyse();
}

void ResetProgramState() {
    ResetProgramObjects();
    TheScript->runID = ScratchDir + "fuzz";  // the writers put their files in the scratch directory
    HarnessDisp = new Display();
    HarnessDisp->MakeVariables();
    Disp = HarnessDisp;
    Out.Tail.clear();
}

void ReleaseProgramState() {
    // "OpenGL Setup" may have replaced the harness's display (and failed).
    if (Disp != HarnessDisp) delete HarnessDisp;
    HarnessDisp = nullptr;
    ResetProgramObjects();
}

int RunUntilExit(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramExit& e) {
        return e.Status;
    }
    return -1;
}

bool WriteBytes(const std::string& path, const uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

}  // namespace fuzzing
