// Timed runs on measurement files: for each file, the time and peak memory of
//   floor     the same bytes parsed by a bare std::from_chars loop, in memory
//   read      ReadDataFile, as AGM_Read reads
//   analysis  one full DriftCor + CalcRev + CalcPlaquettes, as after a key press
//   refresh   a slope key press and the next frame: FixStale with its uploads,
//             then the drawing of every window (needs an X display)
//   smooth    the smoothed density at SF 5 after the analysis (every core and
//             one thread, SF 2 and SF 10), and the memory it adds
//   key G     a press of key G (smoothing factor 5 <-> 6) and the frame that
//             shows it (needs an X display)
// and, once, the processor time an idle live display uses.
//
// Every measurement runs in a child process of its own (this program started
// again with --child), so its peak resident memory is that child's alone. The
// program's console output goes to /dev/null (or to the --log file). Times are
// the best of --runs children; all ratios are taken within this one run.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "datafiles/data_file.h"
#include "core/script.h"
#include "display/model.h"
#include "driver/commands.h"
#include "driver/keys.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/smoothed_density.h"
#include "engine/smoothing.h"

// Counts the program's allocations (operator new), so that the figures can
// show that a key press and its frame allocate nothing per point.
static uint64_t Allocations = 0;

// These replacements hand out malloc's memory as new's. Where GCC inlines
// them it sees free applied to a pointer from operator new and warns of a
// mismatch that is none.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++Allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

int64_t Ns(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(b - a).count();
}

// ---------------------------------------------------------------------------
// Children. Each writes "key=value" lines to its result descriptor.

class Result {
public:
    explicit Result(int fd) : Fd(fd) {}
    template <typename T>
    void Put(const std::string& key, const T& value) {
        std::ostringstream os;
        os << key << "=" << value << "\n";
        const std::string s = os.str();
        if (write(Fd, s.data(), s.size()) < 0) _exit(3);
    }

private:
    int Fd;
};

// The resident memory now, from /proc.
long RssKiB() {
    std::ifstream st("/proc/self/statm");
    long pages = 0, resident = 0;
    st >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long PeakKiB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// The floor: every number of the file through std::from_chars, nothing else.
// from_chars takes no leading '+', which the instruments write before every
// number; it is stepped over.
void ChildFloor(const std::string& file, int reps, Result& out) {
    const std::string text = Slurp(file);
    int64_t best = INT64_MAX;
    uint64_t numbers = 0;
    double sum = 0;
    for (int r = 0; r < reps; ++r) {
        numbers = 0;
        sum = 0;
        auto t0 = Clock::now();
        const char* p = text.data();
        const char* const end = p + text.size();
        while (p < end) {
            const char c = *p;
            if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
                float v;
                auto r2 = std::from_chars(p, end, v);
                if (r2.ec == std::errc()) {
                    sum += v;
                    ++numbers;
                    p = r2.ptr;
                    continue;
                }
            }
            ++p;
        }
        best = std::min(best, Ns(t0, Clock::now()));
    }
    out.Put("ns", best);
    out.Put("numbers", numbers);
    out.Put("checksum", sum);
}

void ReadFile(const std::string& file) {
    TheScript->AGMFileName = file;
    ReadDataFile(*TheAGM);
}

void ChildRead(const std::string& file, Result& out) {
    TheAGM = new AGM();
    auto t0 = Clock::now();
    ReadFile(file);
    auto t1 = Clock::now();
    out.Put("ns", Ns(t0, t1));
    out.Put("points", TheAGM->iStart[TheAGM->NForc]);
    out.Put("forcs", TheAGM->NForc);
}

// What the Plot lines of default.scrpt ask of the engine.
void LikeDefaultPlots(AGM& a) {
    a.AFlags |= AF_MR | AF_MRH | AF_MRH2 | AF_MRHNET | AF_HB;
    if (!a.TempNet_Info) a.TempNet_Info = new NetInfo;
    if (!a.PreisNet_Info) a.PreisNet_Info = new NetInfo;
    if (!a.MrHNet_Info) a.MrHNet_Info = new NetInfo;
    if (!a.MrH2Net_Info) a.MrH2Net_Info = new NetInfo;
}

// The analysis without a window: the first pass (which also sizes the
// arrays), then passes after a slope change, as a key press asks for them.
void ChildAnalysis(const std::string& file, int reps, Result& out) {
    TheAGM = new AGM();
    Disp = new Display();
    Disp->MakeVariables();
    ReadFile(file);
    AGM& a = *TheAGM;
    LikeDefaultPlots(a);
    Disp->Stale = true;
    int64_t drift = 0, rev = 0, plaq = 0;
    uint64_t allocs = 0;
    auto pass = [&] {
        const uint64_t before = Allocations;
        auto t0 = Clock::now();
        a.DriftCor();
        auto t1 = Clock::now();
        a.CalcRev();
        auto t2 = Clock::now();
        a.CalcPlaquettes();
        auto t3 = Clock::now();
        drift = Ns(t0, t1);
        rev = Ns(t1, t2);
        plaq = Ns(t2, t3);
        allocs = Allocations - before;
        return Ns(t0, t3);
    };
    out.Put("first_ns", pass());
    int64_t best = INT64_MAX, bd = 0, br = 0, bp = 0;
    for (int r = 0; r < reps; ++r) {
        a.SlopeCorrection += a.SlopeStep;
        const int64_t t = pass();
        if (t < best) {
            best = t;
            bd = drift;
            br = rev;
            bp = plaq;
        }
    }
    out.Put("ns", best);
    out.Put("drift_ns", bd);
    out.Put("rev_ns", br);
    out.Put("plaq_ns", bp);
    out.Put("allocs", allocs);
    out.Put("points", a.iStart[a.NForc]);
    out.Put("vertices", a.PreisNet_Info->NV);
}

// The layout of default.scrpt, with the file named in the script.
std::string DefaultScript(const std::string& file) {
    return "OpenGL Setup\n"
           "WindowH 0 0.9 0.9 -1 -1\n"
           "Subwin Graph_Type Reversible 2 0.6\n"
           "EndStripe\n"
           "Subwin HM_Type FORCs 1 1\n"
           "Subwin Preis_Type Density 1 1\n"
           "EndStripe\n"
           "!\n"
           "GL..Finish\n"
           "AGM_Read " + file + " KEEP_FIRST 0\n"
           "Plot Reversible H Mr Dis MrH Dis MrH2 Dis ! !\n"
           "Plot Density Hc Hb Dis ! !\n"
           "Plot FORCs H M Dis ! !\n";
}

std::string TempScript(const std::string& text) {
    char name[] = "/tmp/talvex-bench-XXXXXX.scrpt";
    int fd = mkstemps(name, 6);
    if (fd < 0) _exit(4);
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) _exit(4);
    close(fd);
    return name;
}

// Runs every command of the script text, as the program runs a script,
// with a fresh AGM object.
void RunScriptText(const std::string& text) {
    TheAGM = new AGM();
    Script& s = *TheScript;
    const std::string script = TempScript(text);
    s.ScriptFile.open(script);
    for (;;) {
        s.ScriptFile >> std::ws;
        if (s.ScriptFile.peek() == EOF) break;
        ReadCommand(s, s.ScriptFile);
    }
    unlink(script.c_str());
}

// Bytes handed to GL buffers, counted by wrapping GLEW's entry points.
uint64_t Uploaded = 0;
PFNGLBUFFERDATAPROC RealBufferData = nullptr;
PFNGLBUFFERSUBDATAPROC RealBufferSubData = nullptr;

void APIENTRY CountBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    if (data) Uploaded += static_cast<uint64_t>(size);
    RealBufferData(target, size, data, usage);
}
void APIENTRY CountBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    Uploaded += static_cast<uint64_t>(size);
    RealBufferSubData(target, offset, size, data);
}

void CountUploads() {
    RealBufferData = glBufferData;
    RealBufferSubData = glBufferSubData;
    glBufferData = CountBufferData;
    glBufferSubData = CountBufferSubData;
}

// A real window: the script of default.scrpt up to its frame loop, the first
// frame, then slope key presses, each followed by the frame that shows it.
void ChildRefresh(const std::string& file, int reps, Result& out) {
    RunScriptText(DefaultScript(file));
    Display& d = *Disp;
    AGM& a = *TheAGM;
    GLFWwindow* win = d.Windows.front().Handle;
    out.Put("renderer", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    CountUploads();

    out.Put("peak_kib_data", PeakKiB());
    d.FixStale();
    out.Put("peak_kib_fix", PeakKiB());
    auto t0 = Clock::now();
    d.DisplayAll();
    glFinish();
    out.Put("first_ns", Ns(t0, Clock::now()));
    out.Put("peak_kib_frame", PeakKiB());

    int64_t best = INT64_MAX, bFix = 0, bDraw = 0;
    uint64_t fixAllocs = 0, drawAllocs = 0, uploaded = 0;
    for (int r = 0; r < reps; ++r) {
        KeyHandler(win, GLFW_KEY_S, 0, GLFW_PRESS, 0);
        const uint64_t a0 = Allocations, u0 = Uploaded;
        glfwSetTime(1e6);  // a key after a pause: no frame pacing wait
        auto k0 = Clock::now();
        d.FixStale();
        auto k1 = Clock::now();
        const uint64_t a1 = Allocations;
        d.DisplayAll();
        glFinish();
        auto k2 = Clock::now();
        fixAllocs = a1 - a0;
        drawAllocs = Allocations - a1;
        uploaded = Uploaded - u0;
        if (Ns(k0, k2) < best) {
            best = Ns(k0, k2);
            bFix = Ns(k0, k1);
            bDraw = Ns(k1, k2);
        }
    }
    out.Put("ns", best);
    out.Put("fix_ns", bFix);
    out.Put("draw_ns", bDraw);
    out.Put("fix_allocs", fixAllocs);
    out.Put("draw_allocs", drawAllocs);
    out.Put("uploaded", uploaded);
    out.Put("points", a.iStart[a.NForc]);
    out.Put("vertices", a.PreisNet_Info ? a.PreisNet_Info->NV : 0);
    out.Put("peak_kib_keys", PeakKiB());
    out.Put("rss_kib_keys", RssKiB());

    // One press of each kind of key and the frame that shows it: bytes
    // handed to GL buffers and the time.
    struct Press {
        const char* name;
        int key, mods;
    };
    const Press kinds[] = {{"slope", GLFW_KEY_S, 0},
                           {"drift", GLFW_KEY_E, GLFW_MOD_SHIFT},
                           {"scheme", GLFW_KEY_W, 0},
                           {"smoothing", GLFW_KEY_G, GLFW_MOD_SHIFT}};
    auto press = [&](int key, int mods) {
        KeyHandler(win, key, 0, GLFW_PRESS, mods);
        glfwSetTime(1e6);
        const uint64_t u0 = Uploaded;
        auto k0 = Clock::now();
        d.FixStale();
        d.DisplayAll();
        glFinish();
        return std::make_pair(Uploaded - u0, Ns(k0, Clock::now()));
    };
    for (const Press& p : kinds) {
        const auto r = press(p.key, p.mods);
        out.Put(std::string("up_") + p.name, r.first);
        out.Put(std::string("ns_") + p.name, r.second);
    }
    press(GLFW_KEY_G, 0);  // back to the exact density
    press(GLFW_KEY_W, 0);  // and the first scheme

    // Twenty more slope presses, then twenty of the four kinds in turn: the
    // resident memory after each twenty against before them.
    const long before = RssKiB();
    for (int i = 0; i < 20; ++i) press(GLFW_KEY_S, i % 2 ? GLFW_MOD_SHIFT : 0);
    const long afterSlope = RssKiB();
    for (int i = 0; i < 20; ++i) {
        const Press& p = kinds[i % 4];
        press(p.key, p.key == GLFW_KEY_G && (i / 4) % 2 == 1 ? 0 : p.mods);
    }
    out.Put("rss_kib_before20", before);
    out.Put("rss_kib_slope20", afterSlope);
    out.Put("rss_kib_after20", RssKiB());
    out.Put("peak_kib_after20", PeakKiB());
}

// The same window with nothing in its plots: one frame, as the least a
// frame costs on this machine.
void ChildEmptyFrame(int reps, Result& out) {
    RunScriptText("OpenGL Setup\nWindowH 0 0.9 0.9 -1 -1\nSubwin Graph_Type Reversible 2 0.6\n"
                  "EndStripe\nSubwin HM_Type FORCs 1 1\nSubwin Preis_Type Density 1 1\nEndStripe\n"
                  "!\nGL..Finish\n");
    Display& d = *Disp;
    d.DisplayAll();
    glFinish();
    int64_t best = INT64_MAX;
    for (int r = 0; r < reps; ++r) {
        d.Stale = true;
        glfwSetTime(1e6);
        auto t0 = Clock::now();
        d.DisplayAll();
        glFinish();
        best = std::min(best, Ns(t0, Clock::now()));
    }
    out.Put("ns", best);
}

// The smoothed density after the analysis: the whole step of the analysis
// pass at SF 5 (smoothing, the exact density kept, the density shown), then
// the smoothing alone at SF 5 on every core and on one thread, and at SF 2
// and SF 10; the peak memory before and after.
void ChildSmooth(const std::string& file, int reps, Result& out) {
    TheAGM = new AGM();
    ReadFile(file);
    AGM& a = *TheAGM;
    LikeDefaultPlots(a);
    TheAnalysis->Stale = true;
    a.Analyse();
    const long before = PeakKiB();
    SmoothingSettings s5;
    s5.SF = 5;
    int64_t best = INT64_MAX;
    for (int r = 0; r < reps; ++r) {
        a.SetSmoothing(SmoothingSettings{});
        a.Analyse();  // back to the exact density, as key G down to 0
        auto t0 = Clock::now();
        a.SetSmoothing(s5);
        a.Analyse();
        best = std::min(best, Ns(t0, Clock::now()));
    }
    const long after = PeakKiB();
    out.Put("ns", best);
    const ForcPoints pts = SmoothingPoints(a);
    const uint32_t cells = CellCount(a);
    std::vector<float> value(cells), error(cells);
    SmoothingReport report;
    auto time = [&](int sf, unsigned threads) {
        SmoothingSettings s;
        s.SF = sf;
        int64_t t = INT64_MAX;
        for (int r = 0; r < reps; ++r) {
            auto t0 = Clock::now();
            report = SmoothDensityAtCells(pts, s, a.PreisNet_HI, a.PreisNet_HR, cells, value.data(),
                                          error.data(), threads);
            t = std::min(t, Ns(t0, Clock::now()));
        }
        return t;
    };
    out.Put("sf5_ns", time(5, 0));
    out.Put("threads", report.Threads);
    out.Put("defined", report.Defined);
    out.Put("work_bytes", report.WorkBytes);
    out.Put("sf5_one_ns", time(5, 1));
    out.Put("sf2_ns", time(2, 0));
    out.Put("sf10_ns", time(10, 0));
    out.Put("cells", cells);
    out.Put("points", a.iStart[a.NForc]);
    out.Put("peak_kib_before", before);
    out.Put("peak_kib_after", after);
    // What the density cells keep: exact, value, error and the defined mark per cell.
    out.Put("array_bytes", (3.0 * sizeof(float) + 1) * a.Cells.Exact.size());
}

// Key G in a real window: the smoothed density at SF 5 on the screen, then
// presses that step it to 6 and back, each followed by the frame that shows it.
void ChildSmoothKey(const std::string& file, int reps, Result& out) {
    RunScriptText(DefaultScript(file) + "SetGlobal Smoothing 5\n");
    Display& d = *Disp;
    AGM& a = *TheAGM;
    GLFWwindow* win = d.Windows.front().Handle;
    d.DisplayAll();
    glFinish();
    int64_t best = INT64_MAX, worst = 0, bFix = 0, bDraw = 0;
    for (int r = 0; r < 2 * reps; ++r) {
        KeyHandler(win, GLFW_KEY_G, 0, GLFW_PRESS, r % 2 == 0 ? GLFW_MOD_SHIFT : 0);
        glfwSetTime(1e6);  // a key after a pause: no frame pacing wait
        auto k0 = Clock::now();
        d.FixStale();
        auto k1 = Clock::now();
        d.DisplayAll();
        glFinish();
        auto k2 = Clock::now();
        worst = std::max(worst, Ns(k0, k2));
        if (Ns(k0, k2) < best) {
            best = Ns(k0, k2);
            bFix = Ns(k0, k1);
            bDraw = Ns(k1, k2);
        }
    }
    out.Put("ns", best);
    out.Put("worst_ns", worst);
    out.Put("fix_ns", bFix);
    out.Put("draw_ns", bDraw);
    out.Put("points", a.iStart[a.NForc]);
    out.Put("sf", a.Smoothing.SF);
}

// Nothing but the start of this program (and a window for the GL baseline):
// what every child holds before any data.
void ChildBaseline(bool gl, Result& out) {
    if (gl) {
        RunScriptText("OpenGL Setup\nWindowH 0 0.9 0.9 -1 -1\nSubwin HM_Type FORCs 1 1\nEndStripe\n!\n"
                      "GL..Finish\n");
        Disp->DisplayAll();
        glFinish();
    }
    out.Put("ns", 0);
}

int RunChild(int argc, char** argv) {
    // argv: self --child MODE FILE REPS FD LOG
    if (argc < 7) return 2;
    const std::string mode = argv[2], file = argv[3], log = argv[6];
    const int reps = std::atoi(argv[4]);
    Result out(std::atoi(argv[5]));
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) dup2(devnull, STDIN_FILENO);  // a fatal stop's key wait ends at once
    int sink = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (sink >= 0) dup2(sink, STDOUT_FILENO);
    if (mode == "floor") ChildFloor(file, reps, out);
    else if (mode == "read") ChildRead(file, out);
    else if (mode == "analysis") ChildAnalysis(file, reps, out);
    else if (mode == "refresh") ChildRefresh(file, reps, out);
    else if (mode == "smooth") ChildSmooth(file, reps, out);
    else if (mode == "smoothkey") ChildSmoothKey(file, reps, out);
    else if (mode == "empty") ChildEmptyFrame(reps, out);
    else if (mode == "base") ChildBaseline(false, out);
    else if (mode == "basegl") ChildBaseline(true, out);
    else return 2;
    std::cout.flush();
    _exit(0);  // the program's objects live to the end of the process by design
}

// ---------------------------------------------------------------------------
// The parent.

struct Outcome {
    bool ok = false;
    std::map<std::string, std::string> values;
    long maxRssKiB = 0;
    double Get(const std::string& k) const {
        auto it = values.find(k);
        return it == values.end() ? 0 : std::atof(it->second.c_str());
    }
};

std::string Self;
std::string Log = "/dev/null";

Outcome Spawn(const std::string& mode, const std::string& file, int reps) {
    Outcome o;
    int fds[2];
    if (pipe(fds) != 0) return o;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const std::string r = std::to_string(reps), fd = std::to_string(fds[1]);
        execl(Self.c_str(), Self.c_str(), "--child", mode.c_str(), file.c_str(), r.c_str(), fd.c_str(),
              Log.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    o.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.maxRssKiB = ru.ru_maxrss;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto eq = line.find('=');
        if (eq != std::string::npos) o.values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    if (!o.values.count("ns")) o.ok = false;
    return o;
}

long long FileBytes(const std::string& file) {
    struct stat st {};
    return stat(file.c_str(), &st) == 0 ? st.st_size : -1;
}

// The kind named in a generated file's name ("micromag-1e5.agm"), else the name.
std::string Label(const std::string& file) {
    std::string base = file.substr(file.find_last_of('/') + 1);
    return base.substr(0, base.find('.'));
}

void Row(const std::string& label, const std::string& what, const Outcome& o, double points,
         double bytes, double floorNs, long baseKiB) {
    if (!o.ok) {
        std::printf("%-18s %-9s  failed (see the log: --log FILE)\n", label.c_str(), what.c_str());
        return;
    }
    const double ns = o.Get("ns");
    const double peak = o.maxRssKiB * 1024.0;
    std::printf("%-18s %-9s %10.2f %9.2f %9.1f %8.1f %8.2f %8.1f %7.0f %6.0f\n", label.c_str(),
                what.c_str(), ns / 1e6, points / ns * 1e3, bytes / ns * 1e3, ns / points,
                floorNs > 0 ? ns / floorNs : 0.0, peak / 1048576.0, peak / points,
                (peak - baseKiB * 1024.0) / points);
}

// Processor time of the program itself showing a live display with nothing
// to redraw: utime + stime of all its threads over `seconds`, after the first
// frames are out.
void IdleCpu(const std::string& talvex, const std::string& file, double seconds) {
    const std::string script =
        TempScript(DefaultScript(file) + "LoopWhile Forever\nDisplayFrame\n! endLoop\nQuit\n");
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_RDONLY);  // a fatal stop ends the run at once
        if (devnull >= 0) dup2(devnull, STDIN_FILENO);
        int sink = open(Log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (sink >= 0) dup2(sink, STDOUT_FILENO);
        execl(talvex.c_str(), talvex.c_str(), script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto ticks = [pid]() -> double {
        std::ifstream st("/proc/" + std::to_string(pid) + "/stat");
        std::string all((std::istreambuf_iterator<char>(st)), std::istreambuf_iterator<char>());
        auto close = all.rfind(')');
        if (close == std::string::npos) return -1;
        std::istringstream rest(all.substr(close + 2));
        std::string f;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> f; ++i) {
            if (i == 14) utime = std::atof(f.c_str());
            if (i == 15) stime = std::atof(f.c_str());
        }
        return utime + stime;
    };
    std::this_thread::sleep_for(std::chrono::seconds(4));  // start, read, first frames
    const double c0 = ticks();
    auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double c1 = ticks();
    const double wall = Ns(w0, Clock::now()) / 1e9;
    int status = 0;
    const bool alive = waitpid(pid, &status, WNOHANG) == 0;
    if (alive) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    unlink(script.c_str());
    if (!alive || c0 < 0 || c1 < 0) {
        std::printf("idle live display: the program did not keep running (see --log)\n");
        return;
    }
    const double cpu = (c1 - c0) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("idle live display (%s, LoopWhile Forever / DisplayFrame, nothing stale): "
                "%.2f s of processor time in %.1f s = %.2f %% of one core\n",
                Label(file).c_str(), cpu, wall, 100 * cpu / wall);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench_files [--runs N] [--reps N] [--log FILE] [--no-gl]\n"
                 "                   [--idle FILE] [--idle-seconds S] [--talvex PATH] FILE...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Self = "/proc/self/exe";
    {
        char path[4096];
        ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
        if (n > 0) Self.assign(path, static_cast<size_t>(n));
    }
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return RunChild(argc, argv);

    int runs = 3, reps = 5;
    bool gl = std::getenv("DISPLAY") != nullptr;
    std::string idleFile, talvex = TALVEX_EXE;
    double idleSeconds = 10;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--runs") runs = std::max(1, std::atoi(next().c_str()));
        else if (a == "--reps") reps = std::max(1, std::atoi(next().c_str()));
        else if (a == "--log") Log = next();
        else if (a == "--no-gl") gl = false;
        else if (a == "--idle") idleFile = next();
        else if (a == "--idle-seconds") idleSeconds = std::atof(next().c_str());
        else if (a == "--talvex") talvex = next();
        else if (!a.empty() && a[0] == '-') return Usage();
        else files.push_back(a);
    }
    if (files.empty() && idleFile.empty()) return Usage();

    const Outcome base = Spawn("base", "-", 1);
    const Outcome baseGL = gl ? Spawn("basegl", "-", 1) : Outcome();
    std::printf("Each figure: best of %d child processes (%d repetitions inside for floor, "
                "analysis, refresh); program output to %s.\n",
                runs, reps, Log.c_str());
    std::printf("Peak = the child's ru_maxrss; the start of a child holds %.1f MB, with a GL "
                "window %.1f MB (subtracted in the last column).\n",
                base.maxRssKiB / 1024.0, baseGL.maxRssKiB / 1024.0);
    std::printf("%-18s %-9s %10s %9s %9s %8s %8s %8s %7s %6s\n", "file", "step", "ms", "Mpt/s",
                "MB/s", "ns/pt", "x floor", "peak MB", "B/pt", "+B/pt");

    // The least a frame of the default layout costs, with nothing to draw.
    Outcome empty;
    for (int run = 0; gl && run < runs; ++run) {
        Outcome o = Spawn("empty", "-", reps);
        if (o.ok && (!empty.ok || o.Get("ns") < empty.Get("ns"))) empty = o;
    }
    std::vector<std::string> liveRows;

    // Per file, the children of all steps take turns, so that a busy spell
    // of the machine falls on all of them alike.
    std::string renderer;
    for (const std::string& file : files) {
        const std::string label = Label(file);
        const double bytes = static_cast<double>(FileBytes(file));
        std::vector<std::string> steps = {"floor", "read", "analysis", "smooth"};
        if (gl) {
            steps.push_back("refresh");
            steps.push_back("smoothkey");
        }
        std::map<std::string, Outcome> best;
        for (int run = 0; run < runs; ++run)
            for (const std::string& step : steps) {
                Outcome& b = best[step];
                if (run > 0 && !b.ok) continue;
                Outcome o = Spawn(step, file, reps);
                if (!o.ok) {
                    b = o;
                    continue;
                }
                const long rss = std::max(b.maxRssKiB, o.maxRssKiB);
                if (!b.ok || o.Get("ns") < b.Get("ns")) b = o;
                b.maxRssKiB = rss;
            }
        const Outcome& read = best["read"];
        const double points = read.ok ? read.Get("points") : 0;
        if (!read.ok || points <= 0) {
            std::printf("%-18s reading failed (see the log: --log FILE)\n", label.c_str());
            continue;
        }
        const Outcome& floor = best["floor"];
        const double floorNs = floor.ok ? floor.Get("ns") : 0;
        Row(label, "floor", floor, points, bytes, floorNs, base.maxRssKiB);
        if (floor.ok)
            std::printf("%-18s   %.0f numbers parsed, %.1f per point\n", "", floor.Get("numbers"),
                        floor.Get("numbers") / points);
        Row(label, "read", read, points, bytes, floorNs, base.maxRssKiB);
        const Outcome& an = best["analysis"];
        Row(label, "analysis", an, points, bytes, floorNs, base.maxRssKiB);
        if (an.ok)
            std::printf("%-18s   first pass %.2f ms; DriftCor %.2f, CalcRev %.2f, CalcPlaquettes "
                        "%.2f ms; %.0f vertices; %.0f allocations\n",
                        "", an.Get("first_ns") / 1e6, an.Get("drift_ns") / 1e6, an.Get("rev_ns") / 1e6,
                        an.Get("plaq_ns") / 1e6, an.Get("vertices"), an.Get("allocs"));
        if (gl) {
            const Outcome& rf = best["refresh"];
            Row(label, "refresh", rf, points, bytes, floorNs, baseGL.maxRssKiB);
            if (rf.ok) {
                std::printf("%-18s   FixStale %.2f ms + drawing %.2f ms; first frame %.2f ms; "
                            "allocations %.0f + %.0f; %.1f MB uploaded\n",
                            "", rf.Get("fix_ns") / 1e6, rf.Get("draw_ns") / 1e6, rf.Get("first_ns") / 1e6,
                            rf.Get("fix_allocs"), rf.Get("draw_allocs"), rf.Get("uploaded") / 1e6);
                std::printf("%-18s   peak after reading %.1f MB, after the first refresh %.1f MB, "
                            "after the first frame %.1f MB\n",
                            "", rf.Get("peak_kib_data") / 1024, rf.Get("peak_kib_fix") / 1024,
                            rf.Get("peak_kib_frame") / 1024);
                renderer = rf.values.count("renderer") ? rf.values.at("renderer") : "";
                const double mb = 1e6;
                std::printf("%-18s   MB uploaded by one key press and its frame: slope %.2f, drift %.2f, "
                            "colour scheme %.2f, smoothing %.2f (%.1f, %.1f, %.1f, %.1f ms)\n",
                            "", rf.Get("up_slope") / mb, rf.Get("up_drift") / mb, rf.Get("up_scheme") / mb,
                            rf.Get("up_smoothing") / mb, rf.Get("ns_slope") / 1e6, rf.Get("ns_drift") / 1e6,
                            rf.Get("ns_scheme") / 1e6, rf.Get("ns_smoothing") / 1e6);
                const double growth = (rf.Get("rss_kib_slope20") - rf.Get("rss_kib_before20")) / 1024;
                const double mixed = (rf.Get("rss_kib_after20") - rf.Get("rss_kib_slope20")) / 1024;
                std::printf("%-18s   resident %.1f MB, after 20 more slope keys %.1f MB (%+.1f MB), after 20 "
                            "keys of the four kinds %.1f MB (%+.1f MB); peak %.1f MB\n",
                            "", rf.Get("rss_kib_before20") / 1024, rf.Get("rss_kib_slope20") / 1024, growth,
                            rf.Get("rss_kib_after20") / 1024, mixed, rf.Get("peak_kib_after20") / 1024);
                const double floorMs = an.ok && empty.ok ? (an.Get("ns") + empty.Get("ns")) / 1e6 : 0;
                char row[256];
                std::snprintf(row, sizeof row,
                              "%-18s %9.0f %7.0f %7.0f %8.1f %8.1f %6.2f %6.2f %6.2f %6.2f %6.2f %7.1f %7.1f",
                              label.c_str(), points, rf.Get("peak_kib_keys") * 1024.0 / points,
                              (rf.Get("peak_kib_keys") - baseGL.maxRssKiB) * 1024.0 / points, rf.Get("ns") / 1e6,
                              floorMs, floorMs > 0 ? rf.Get("ns") / 1e6 / floorMs : 0.0, rf.Get("up_slope") / mb,
                              rf.Get("up_drift") / mb, rf.Get("up_scheme") / mb, rf.Get("up_smoothing") / mb,
                              growth, mixed);
                liveRows.push_back(row);
            }
        }
        const Outcome& sm = best["smooth"];
        Row(label, "smooth", sm, points, bytes, floorNs, base.maxRssKiB);
        if (sm.ok) {
            const double readNs = read.Get("ns");
            std::printf("%-18s   SF 5: %.2f ms on %.0f threads, one thread %.2f ms; SF 2 %.2f ms, SF 10 "
                        "%.2f ms (SF 10 / SF 2 = %.2f); SF 5 / read = %.2f; %.0f of %.0f cells defined\n",
                        "", sm.Get("sf5_ns") / 1e6, sm.Get("threads"), sm.Get("sf5_one_ns") / 1e6,
                        sm.Get("sf2_ns") / 1e6, sm.Get("sf10_ns") / 1e6, sm.Get("sf10_ns") / sm.Get("sf2_ns"),
                        sm.Get("sf5_ns") / readNs, sm.Get("defined"), sm.Get("cells"));
            std::printf("%-18s   memory above the exact density: peak +%.1f B/pt (arrays %.1f B/pt, "
                        "working sums %.1f B/pt)\n",
                        "", (sm.Get("peak_kib_after") - sm.Get("peak_kib_before")) * 1024 / points,
                        sm.Get("array_bytes") / points, sm.Get("work_bytes") / points);
        }
        if (gl) {
            const Outcome& key = best["smoothkey"];
            Row(label, "key G", key, points, bytes, floorNs, baseGL.maxRssKiB);
            if (key.ok)
                std::printf("%-18s   FixStale %.2f ms + drawing %.2f ms; slowest of the presses %.2f ms\n", "",
                            key.Get("fix_ns") / 1e6, key.Get("draw_ns") / 1e6, key.Get("worst_ns") / 1e6);
        }
        std::fflush(stdout);
    }
    if (!renderer.empty()) std::printf("GL renderer: %s\n", renderer.c_str());
    if (!liveRows.empty()) {
        std::printf("\nLive display (the default layout; %u hardware threads, LP_NUM_THREADS %s): "
                    "peak memory per point over the first frame and the timed slope keys, with and above a "
                    "GL window of %.1f MB; the refresh after a slope key against the analysis pass + an "
                    "empty frame (%.2f ms); MB uploaded per key; resident growth (MB) over 20 slope keys, "
                    "then over 20 keys of the four kinds\n",
                    std::thread::hardware_concurrency(),
                    std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "unset",
                    baseGL.maxRssKiB / 1024.0, empty.ok ? empty.Get("ns") / 1e6 : 0.0);
        std::printf("%-18s %9s %7s %7s %8s %8s %6s %6s %6s %6s %6s %7s %7s\n", "file", "points", "B/pt", "+B/pt",
                    "key ms", "an+empty", "ratio", "slope", "drift", "scheme", "smooth", "+slope", "+mixed");
        for (const std::string& r : liveRows) std::printf("%s\n", r.c_str());
        std::printf("goals: B/pt < 200 at 10^6 points and no growth; ratio <= 2 at 10^6; key ms < 50 at 10^5\n");
    }
    if (!idleFile.empty() && gl) IdleCpu(talvex, idleFile, idleSeconds);
    else if (!idleFile.empty()) std::printf("idle live display: needs an X display\n");
    return 0;
}
