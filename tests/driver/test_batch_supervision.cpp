// A batch under signals and the system's limits: ended by a signal at any
// moment it leaves no temporary and no process behind and says what was
// done; its console stays small however much a file prints; --jobs stays
// within the descriptors it may open; memory running out is a stop naming
// what the program was doing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/out_of_memory.h"
#include "driver/batch_console.h"
#include "driver/batch_limits.h"
#include "engine/work_threads.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Names under dir (and its folders) holding ".tmp".
std::vector<std::string> Temporaries(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".tmp") != std::string::npos) found.push_back(e.path().string());
    return found;
}

struct Limit {
    int Resource;
    rlim_t Value;
};

// The program started in dir with its console in dir/console.txt, in a
// process group of its own, under the limits given.
pid_t Start(const std::vector<std::string>& args, const std::string& dir, const std::vector<Limit>& limits = {}) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) signal(sig, SIG_DFL);
    for (const Limit& l : limits) {
        rlimit r{l.Value, l.Value};
        if (setrlimit(l.Resource, &r) != 0) _exit(125);
    }
    if (chdir(dir.c_str()) != 0) _exit(126);
    const std::string out = dir + "/console.txt";
    std::FILE* f = std::freopen(out.c_str(), "w", stdout);
    if (!f || dup2(fileno(stdout), 2) < 0) _exit(126);
    std::freopen("/dev/null", "r", stdin);
    std::vector<char*> argv{const_cast<char*>(TALVEX_EXE)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TALVEX_EXE, argv.data());
    _exit(127);
}

// The wait status, or -1 when it did not end in time (then it is killed).
int Finish(pid_t pid, double seconds = 120) {
    int status = 0;
    pid_t got = 0;
    WaitUntil([&] { return (got = waitpid(pid, &status, WNOHANG)) != 0; }, seconds);
    if (got == pid) return status;
    kill(-pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

std::string Generated(const std::string& dir, const std::string& name, int points, int seed) {
    const std::string path = dir + "/" + name;
    const std::string cmd = "python3 '" + SourcePath("tools/forcgen.py") + "' --kind micromag --points " +
                            std::to_string(points) + " --seed " + std::to_string(seed) + " -o '" + path +
                            "' > /dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// --------------------------------------------------------------- signals

// Orphans of the batch come to the test, which can then tell when they end.
struct Subreaper {
    Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
    // True once no process is left to reap.
    static bool NoneLeft() {
        int status;
        while (waitpid(-1, &status, WNOHANG) > 0) {
        }
        return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    }
};

// A second SIGTERM kills the files' processes at once; what they leave is
// removed by the batch.
enum class Kill { TermToBatch, KillToBatch, IntToGroup, TermTwice };

// The processes whose parent is pid.
std::vector<pid_t> ChildrenOf(pid_t pid) {
    std::vector<pid_t> kids;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long ppid = 0;
        rest >> state >> ppid;
        if (ppid == pid && state != "Z") kids.push_back(std::stoi(name));
    }
    return kids;
}

std::vector<std::string> Batch(const std::string& dir, int files, int points) {
    const std::string first = Generated(dir, "s0.frc", points, 1);
    std::vector<std::string> args{"--batch", "--quiet", "--jobs", "4", "--out", "out"};
    for (int k = 0; k < files; ++k) {
        const std::string name = "s" + std::to_string(k) + ".frc";
        if (k > 0) std::filesystem::copy_file(first, dir + "/" + name);
        args.push_back(name);
    }
    return args;
}

TEST(BatchSignals, AtAnyMomentNothingIsLeftAndTheSummaryTellsWhatWasDone) {
    const Subreaper reaper;
    ScratchDir d;
    const int files = 6;
    const std::vector<std::string> args = Batch(d.path, files, 200000);
    // A run to the end first: how long the batch takes on this machine now.
    const auto t0 = Clock::now();
    ASSERT_EQ(Finish(Start(args, d.path)), 0) << ReadFile(d / "console.txt");
    const double whole = std::chrono::duration<double>(Clock::now() - t0).count();

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> when(0, whole);
    for (int run = 0; run < 20; ++run) {
        const Kill how = static_cast<Kill>(run % 4);
        const double after = when(random);
        SCOPED_TRACE("run " + std::to_string(run) + ", signal after " + std::to_string(after) + " s");
        std::filesystem::remove_all(d / "out");
        const pid_t batch = Start(args, d.path);
        std::this_thread::sleep_for(std::chrono::duration<double>(after));
        const int sig = how == Kill::KillToBatch ? SIGKILL : how == Kill::IntToGroup ? SIGINT : SIGTERM;
        if (how == Kill::IntToGroup) kill(-batch, sig);
        else kill(batch, sig);
        if (how == Kill::TermTwice) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            kill(batch, sig);
        }
        const int status = Finish(batch);
        ASSERT_NE(status, -1) << "the batch did not end";
        EXPECT_TRUE(WaitUntil(Subreaper::NoneLeft, 60)) << "a file's process still runs";
        if (std::filesystem::exists(d / "out")) {
            EXPECT_EQ(Temporaries(d / "out"), std::vector<std::string>{});
        }
        const std::string console = ReadFile(d / "console.txt");
        if (how == Kill::KillToBatch || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) continue;
        if (WIFSIGNALED(status)) {
            // Ended before the batch watched for the signal: no file had started.
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_FALSE(std::filesystem::exists(d / "out/s0.log")) << console;
            EXPECT_FALSE(std::filesystem::exists(d / "out/summary.csv")) << console;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig) << console;
        const std::string name = sig == SIGTERM ? "SIGTERM" : "SIGINT";
        EXPECT_NE(console.find("talvex --batch: ended by " + name), std::string::npos) << console;
        const std::vector<std::string> rows = Lines(ReadFile(d / "out/summary.csv"));
        ASSERT_EQ(rows.size(), files + 1u) << console;
        for (std::size_t k = 1; k < rows.size(); ++k) {
            const std::string& row = rows[k];
            const bool ok = row.find(",ok,") != std::string::npos;
            const bool stopped = row.find(",failed,interrupted: the batch got " + name) != std::string::npos ||
                                 row.find(",failed,not done: the batch got " + name) != std::string::npos;
            EXPECT_TRUE(ok != stopped) << row;
        }
    }
}

// Each file's process holds its own pipes to the batch (console, result,
// the pipe it ends by) and none of another file's.
TEST(BatchSignals, AFilesProcessHoldsOnlyItsOwnPipes) {
    ScratchDir d;
    const std::vector<std::string> args = Batch(d.path, 4, 400000);
    const pid_t batch = Start(args, d.path);
    std::vector<pid_t> kids;
    WaitUntil([&] { return (kids = ChildrenOf(batch)).size() == 4; }, 60);
    ASSERT_EQ(kids.size(), 4u) << ReadFile(d / "console.txt");
    auto pipesOf = [](const std::string& pid) {
        std::vector<std::string> pipes;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator("/proc/" + pid + "/fd", ec)) {
            const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
            if (target.rfind("pipe:", 0) == 0) pipes.push_back(target);
        }
        return pipes;
    };
    // Pipes the test itself was started with reach every process it starts.
    const std::vector<std::string> inherited = pipesOf("self");
    for (pid_t kid : kids) {
        std::vector<std::string> own;
        for (const std::string& p : pipesOf(std::to_string(kid)))
            if (std::find(inherited.begin(), inherited.end(), p) == inherited.end()) own.push_back(p);
        EXPECT_LE(own.size(), 3u) << "process " << kid;
    }
    EXPECT_EQ(Finish(batch), 0) << ReadFile(d / "console.txt");
}

// --------------------------------------------------------------- console

TEST(BatchConsole, LinesAlikeButForTheirNumbersFoldIntoACount) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"DifferentLinesPass", "a 1\nb 2\nc\n", "a 1\nb 2\nc\n"},
        {"TwoAlikeBothShown", "x=1\nx=2\ny\n", "x=1\nx=2\ny\n"},
        {"ARunShowsItsFirstAndLastWithTheCount",
         "Skipping point with H=-0.5,M=1e-3, # 1\nSkipping point with H=3,M=-2.5E+02, # 2\n"
         "Skipping point with H=4,M=1, # 3\nRead 3 FORCs\n",
         "Skipping point with H=-0.5,M=1e-3, # 1\nSkipping point with H=4,M=1, # 3 (repeated 2 times)\nRead 3 FORCs\n"},
        {"IdenticalLinesFold", "same\nsame\nsame\nsame\n", "same\nsame (repeated 3 times)\n"},
        {"ReadersMarksBeforeALineAreNoDifference",
         "AB[Skipping point at 1\n5Skipping point at 2\nSkipping point at 3\n]Skipping point at 4\n",
         "AB[Skipping point at 1\n]Skipping point at 4 (repeated 3 times)\n"},
        {"TheRunAtTheEndIsCounted", "a\nn 1\nn 2\nn 3\nlast", "a\nn 1\nn 3 (repeated 2 times)\nlast"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::stringbuf to;
        RepeatFoldingBuf fold(&to);
        std::ostream os(&fold);
        os << c.in << std::flush;
        fold.Finish();
        EXPECT_EQ(to.str(), c.out);
    }
}

TEST(BatchConsole, TheBatchKeepsABoundedTailAndStreamsTheWholeLog) {
    ScratchDir d;
    ChildConsole console(d / "f.log");
    std::string all;
    for (int k = 0; k < 200000; ++k) {
        const std::string line = "line " + std::to_string(k) + " of the console\n";
        all += line;
        console.Take(line.data(), line.size());
    }
    const std::string tail = console.Tail();
    EXPECT_LE(tail.size(), 2 * ChildConsole::TailBytes + 200);
    EXPECT_EQ(tail.rfind("... (", 0), 0u) << tail.substr(0, 200);
    EXPECT_NE(tail.find("bytes of the console left out here; the whole of it is in " + (d / "f.log")), std::string::npos);
    EXPECT_EQ(tail.substr(tail.size() - 30), all.substr(all.size() - 30));
    EXPECT_EQ(console.Finish(), "");
    EXPECT_EQ(ReadFile(d / "f.log"), all);
}

// Every second point of a file has the field of the point before it: the
// reader skips it with a line of its own, 200000 lines.
TEST(BatchConsole, AFileOfEqualFieldsGivesASmallLogWithTheCount) {
    ScratchDir d;
    const std::string path = Generated(d.path, "src.frc", 400000, 2);
    std::ifstream in(path);
    std::ofstream out(d / "equal.frc");
    std::string line, previous;
    bool data = false, odd = false;
    while (std::getline(in, line)) {
        if (line.find("(emu)") != std::string::npos) data = true;
        const std::size_t comma = line.find(',');
        if (data && comma != std::string::npos && !previous.empty() && previous.find(',') != std::string::npos) {
            if (odd) line = previous.substr(0, previous.find(',')) + line.substr(comma);
            odd = !odd;
        } else {
            odd = false;
        }
        out << line << "\n";
        previous = line;
    }
    out.close();
    // The parent's room: far less than one line a point held in memory
    // beside the file's process would need.
    const RunResult r = RunTalvex({"--batch", "--quiet", "--smoothing", "3", "--out", "out", "equal.frc"}, d.path, "",
                                  300, std::size_t(1) << 30);
    const std::string log = ReadFile(d / "out/equal.log");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(log.find("Skipping point with with H="), std::string::npos) << log.substr(0, 2000);
    EXPECT_NE(log.find(" times)\n"), std::string::npos) << log.substr(0, 2000);
    EXPECT_LT(log.size(), 64u * 1024) << log.substr(0, 2000);
    EXPECT_EQ(Temporaries(d.path), std::vector<std::string>{});
}

// --------------------------------------------------------------- limits

TEST(BatchLimits, JobsLoweredToWhatTheLimitsAllow) {
    const struct {
        const char* name;
        int jobs;
        long files, usedFiles, processes, usedProcesses;
        int allowed;
        std::string why;
    } cases[] = {
        {"NoLimits", 8, -1, 5, -1, 0, 8, ""},
        {"WithinBoth", 8, 1024, 5, 5000, 100, 8, ""},
        {"Descriptors", 1024, 128, 4, -1, 0, 27, "--jobs 1024 lowered to 27: 128 open files allowed"},
        {"DescriptorsAllowNoneStillOne", 4, 16, 10, -1, 0, 1, "--jobs 4 lowered to 1: 16 open files allowed"},
        {"Processes", 64, -1, 0, 50, 30, 16, "--jobs 64 lowered to 16: 50 processes allowed, 30 in use"},
        {"TheTighterOneSpeaks", 64, 64, 4, 50, 30, 11, "--jobs 64 lowered to 11: 64 open files allowed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JobLimit l = JobsWithin(c.jobs, c.files, c.usedFiles, c.processes, c.usedProcesses);
        EXPECT_EQ(l.Jobs, c.allowed);
        EXPECT_EQ(l.Why, c.why);
    }
}

TEST(BatchLimits, ManyJobsUnderFewDescriptorsWaitInsteadOfFailing) {
    ScratchDir d;
    std::vector<std::string> args{"--batch", "--quiet", "--smoothing", "0", "--jobs", "1024", "--out", "out"};
    const std::string sample = ReadFile(SourcePath("examples/single_hysteron.agm"));
    for (int k = 0; k < 40; ++k) {
        const std::string name = "h" + std::to_string(k) + ".agm";
        WriteFile(d / name, sample);
        args.push_back(name);
    }
    const int status = Finish(Start(args, d.path, {{RLIMIT_NOFILE, 64}}), 300);
    const std::string console = ReadFile(d / "console.txt");
    ASSERT_TRUE(WIFEXITED(status)) << console;
    EXPECT_EQ(WEXITSTATUS(status), 0) << console;
    EXPECT_NE(console.find("--jobs 1024 lowered to "), std::string::npos) << console;
    EXPECT_NE(console.find(": 64 open files allowed\n"), std::string::npos) << console;
    EXPECT_NE(console.find("40 of 40 files done"), std::string::npos) << console;
    EXPECT_EQ(console.find("Too many open files"), std::string::npos) << console;
}

// No font with the figures' characters (fontconfig finds none): the
// figures fail their file with the reason instead of drawing boxes.
TEST(BatchLimits, AFigureWithoutItsFontFailsItsFile) {
    ScratchDir d;
    WriteFile(d / "fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
    WriteFile(d / "h.agm", ReadFile(SourcePath("examples/single_hysteron.agm")));
    // Neither the font files (a folder without them) nor fontconfig (no font
    // configured) give DejaVu Sans.
    setenv("FONTCONFIG_FILE", (d / "fonts.conf").c_str(), 1);
    setenv("TALVEX_FONT_DIR", d.path.c_str(), 1);
    const RunResult r = RunTalvex({"--batch", "--quiet", "--smoothing", "0", "--out", "out", "h.agm"}, d.path);
    unsetenv("FONTCONFIG_FILE");
    unsetenv("TALVEX_FONT_DIR");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("h.agm: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Couldn't draw h_forc.png: the figures' font has no"), std::string::npos) << r.out;
    EXPECT_FALSE(std::filesystem::exists(d / "out/h_forc.png"));
    EXPECT_EQ(Temporaries(d.path), std::vector<std::string>{});
}

// --------------------------------------------------------------- memory

TEST(OutOfMemory, EveryWayItRunsOutIsAStopNamingTheWork) {
    const struct {
        const char* name;
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {"AnAllocation",
         [] {
             const Doing d("testing an allocation");
             void* p = ::operator new(std::size_t(1) << 60);
             std::cout << p << std::endl;
         },
         "!Error: out of memory while testing an allocation, press key"},
        {"OnAWorkerThread",
         [] {
             const Doing d("testing the parts");
             RunParts(2, [](unsigned t) {
                 if (t == 1) throw std::bad_alloc();
                 std::this_thread::sleep_for(std::chrono::seconds(5));
             });
         },
         "!Error: out of memory while testing the parts, press key"},
        {"AThreadNotToBeHad",
         [] {
             const Doing d("starting a thread");
             throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
         },
         "!Error: out of memory while starting a thread, press key"},
        {"NothingNamed", [] { throw std::bad_alloc(); }, "!Error: out of memory while running, press key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
        // AddressSanitizer ends the process itself on a request this large,
        // before any new handler is asked.
        if (std::string(c.name) == "AnAllocation") continue;
#endif
        EXPECT_FATAL(
            {
                StopWhenMemoryRunsOut();
                // On a thread of its own: what escapes it is not caught on the way.
                std::thread(c.run).join();
            },
            c.message);
    }
}

TEST(OutOfMemory, ThreadsRunningOutAtOnceStopOnce) {
    // Four threads fail together; the sink (a batch's result to send) is
    // slow, so that a second stop would reach it while the first is in it.
    EXPECT_FATAL(
        {
            StopWhenMemoryRunsOut();
            SetFatalStopSink([](const std::string& m) {
                std::cout << "sent: " << m << std::endl;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            });
            // On a thread of its own, as above: part 0 runs there too.
            std::thread([] {
                std::atomic<int> ready{0};
                RunParts(4, [&](unsigned) {
                    const Doing d("testing");
                    ++ready;
                    while (ready < 4) std::this_thread::yield();
                    throw std::bad_alloc();
                });
            }).join();
        },
        "^!Error: out of memory while testing, press key\nsent: out of memory while testing\n$");
}

#if !defined(__SANITIZE_ADDRESS__)
// The address space this process holds now, from /proc/self/status.
std::size_t AddressSpaceNow() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

#endif

TEST(OutOfMemory, TheStopIsMadeWhenTheThreadsStillAtWorkTookAllThatWasLeft) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator ends the process itself when memory runs out";
#else
    // Memory runs out on one thread while another, still at work, takes
    // every byte the system gives back; the stop's own allocations (here the
    // sink's half megabyte, a batch's encoded result in the program) must
    // still be made.
    EXPECT_FATAL(
        {
            StopWhenMemoryRunsOut();
            const Doing d("testing the stop's memory");
            SetFatalStopSink([](const std::string& m) {
                const std::string sent = "sent: " + m + std::string(1 << 18, ' ');
                std::cout << sent.substr(0, 6 + m.size()) << std::endl;
            });
            rlimit lim{};
            lim.rlim_cur = lim.rlim_max = AddressSpaceNow() + (32u << 20);
            if (setrlimit(RLIMIT_AS, &lim) != 0) std::_Exit(125);
            static std::atomic<bool> full{false};
            std::thread([] {
                for (;;) {
                    void* p = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    if (p == MAP_FAILED) full = true;
                }
            }).detach();
            while (!full) std::this_thread::yield();
            volatile char* big = new char[8u << 20];
            big[0] = 1;
        },
        "^!Error: out of memory while testing the stop's memory, press key\nsent: out of memory while testing the "
        "stop's memory\n$");
#endif
}

TEST(OutOfMemory, AnyOtherUncaughtErrorRemovesTheTemporariesAndAborts) {
    ScratchDir d;
    EXPECT_EXIT(
        {
            PrepareDeathChild();
            StopWhenMemoryRunsOut();
            OutFile f(d / "half.csv");
            f.Write("some");
            std::thread([] { throw std::logic_error("a fault"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(d.Names(), std::vector<std::string>{});
}

TEST(OutOfMemory, ASecondThreadStoppingAtOnceWaitsForTheFirstToPassItsMessageOn) {
    // Memory running out on two threads at once: the stop that came second
    // must not end the program while the first still passes its message on.
    EXPECT_FATAL(
        {
            SetFatalStopSink([](const std::string& message) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::cerr << "passed on: " << message << std::endl;
            });
            std::thread other([] { FatalStop("out of memory while one"); });
            FatalStop("out of memory while two");
        },
        "passed on: out of memory while (one|two)");
}

TEST(OutOfMemory, ALargeFileInALimitedBatchFailsWithTheReason) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    ScratchDir d;
    Generated(d.path, "large.frc", 1000000, 3);
    const RunResult r =
        RunTalvex({"--batch", "--quiet", "--jobs", "1", "--out", "out", "large.frc"}, d.path, "", 300, 250u << 20);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("large.frc: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(", failed: out of memory while "), std::string::npos) << r.out;
    EXPECT_NE(ReadFile(d / "out/summary.csv").find(",failed,out of memory while "), std::string::npos);
    EXPECT_EQ(Temporaries(d.path), std::vector<std::string>{});
#endif
}

}  // namespace
