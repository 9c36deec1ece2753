#include "driver/batch.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/signal_cleanup.h"
#include "core/write_failures.h"
#include "datafiles/csv_format.h"
#include "driver/batch_console.h"
#include "driver/batch_limits.h"
#include "driver/batch_signals.h"

// ---------------------------------------------------------------- names

namespace {

// A path ending in '/' gives an empty name, which BatchJobs replaces.
std::string FileNameOf(const std::string& path) {
    const std::size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

// Cuts at the last dot only, so a.b.txt gives a.b. A name whose only dot comes first is kept
// whole, as its stem would be empty.
std::string StemOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Output names are made from the input's name: a line end or another control
// character in it becomes '_' there (the file itself is read by its own name).
std::string PrintableID(std::string id) {
    for (char& c : id)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '_';
    return id;
}

}  // namespace

std::vector<BatchJob> BatchJobs(const std::vector<std::string>& files) {
    std::map<std::string, int> stems;
    for (const std::string& f : files) ++stems[StemOf(FileNameOf(f))];
    std::vector<BatchJob> jobs;
    std::map<std::string, int> taken;
    for (const std::string& f : files) {
        const std::string name = FileNameOf(f);
        std::string id = PrintableID(stems[StemOf(name)] > 1 ? name : StemOf(name));
        if (id.empty()) id = "NoID";
        const int n = ++taken[id];
        if (n > 1) id += "-" + std::to_string(n);
        jobs.push_back({f, id});
    }
    return jobs;
}

// ---------------------------------------------------------------- results

namespace {

const char kSep = '\x1f';  // unit separator: cannot stand in a file name we print

// A separator or line end inside a field would shift the fields after it or cut the record short,
// so each becomes a blank.
std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s) out += (c == kSep || c == '\n' || c == '\r') ? ' ' : c;
    // 497 characters and three dots make 500. The limit also keeps the whole record small: the
    // parent reads the pipe only after the child has ended, so a record larger than the pipe holds
    // would block both.
    if (out.size() > 500) out = out.substr(0, 497) + "...";
    return out;
}

std::string Num(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

// How the summary shows a field.
enum class Shown {
    Text,      // quoted where needed
    Count,     // a whole number; empty when below 0 (not known)
    Field,     // a field, known to float precision: printed as a float
    Number,    // a double as it is
    OnOff,     // "on" / "off"
    Status,    // "ok" / "failed"
    Spread,    // the quartile spread, CdQ3Hc - CdQ1Hc (no member of its own)
    PipeOnly,  // travels through the pipe, no column
};

using Member = std::variant<std::monostate, std::string BatchResult::*, long BatchResult::*, double BatchResult::*,
                            bool BatchResult::*, unsigned BatchResult::*>;

// One row per field of a result: its column in summary.csv, the member it
// shows, how, and the flag that says it is known (numbers without one are
// known when finite). The pipe carries every member in this order, and the
// summary's columns are these rows in this order.
struct SummaryColumn {
    const char* Name;
    Member Field;
    Shown How;
    bool BatchResult::*Known = nullptr;
};

const SummaryColumn Columns[] = {
    {"file", &BatchResult::File, Shown::Text},
    {"kind", &BatchResult::Kind, Shown::Text},
    {"unit_system", &BatchResult::UnitSystem, Shown::Text},
    {"field_unit", &BatchResult::FieldUnit, Shown::Text},
    {"moment_unit", &BatchResult::MomentUnit, Shown::Text},
    {"forcs", &BatchResult::NForc, Shown::Count},
    {"points", &BatchResult::Points, Shown::Count},
    {"smoothing", &BatchResult::Smoothing, Shown::Text},
    {"smoothing_by", &BatchResult::SmoothingBy, Shown::Text},
    {"peak_Hc", &BatchResult::PeakHc, Shown::Field, &BatchResult::HavePeak},
    {"peak_Hb", &BatchResult::PeakHb, Shown::Field, &BatchResult::HavePeak},
    {"median_Hc", &BatchResult::MedianHc, Shown::Field, &BatchResult::HavePeak},
    {"integrated_density", &BatchResult::Integral, Shown::Number, &BatchResult::HaveIntegral},
    {"reversible_fraction", &BatchResult::ReversibleFraction, Shown::Number, &BatchResult::HaveReversible},
    {"window_Hc_min", &BatchResult::WindowHc1, Shown::Field},
    {"window_Hc_max", &BatchResult::WindowHc2, Shown::Field},
    {"window_Hb_min", &BatchResult::WindowHb1, Shown::Field},
    {"window_Hb_max", &BatchResult::WindowHb2, Shown::Field},
    {"cd_peak_Hc", &BatchResult::CdPeakHc, Shown::Field},
    {"cd_q1_Hc", &BatchResult::CdQ1Hc, Shown::Field},
    {"cd_q3_Hc", &BatchResult::CdQ3Hc, Shown::Field},
    {"cd_iqr_Hc", {}, Shown::Spread},
    {"noise_fraction", &BatchResult::NoiseFraction, Shown::Number},
    {"drift_percent", &BatchResult::DriftPercent, Shown::Number},
    {"half_density", &BatchResult::HalfDensity, Shown::OnOff},
    {"end_points_off_grid", &BatchResult::EndPoints, Shown::Count},
    {"seconds", &BatchResult::Seconds, Shown::Number},
    {"status", &BatchResult::Ok, Shown::Status},
    {"error", &BatchResult::Error, Shown::Text},
    {nullptr, &BatchResult::HavePeak, Shown::PipeOnly},
    {nullptr, &BatchResult::HaveIntegral, Shown::PipeOnly},
    {nullptr, &BatchResult::HaveReversible, Shown::PipeOnly},
    {nullptr, &BatchResult::FailedWrites, Shown::PipeOnly},
};

// A member as the pipe carries it: text cleaned, numbers in their shortest
// round-trip form ("" for NaN), flags as 1 and 0.
struct PipeText {
    const BatchResult& R;
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(std::string BatchResult::*m) const { return Clean(R.*m); }
    std::string operator()(long BatchResult::*m) const { return std::to_string(R.*m); }
    std::string operator()(double BatchResult::*m) const { return Num(R.*m); }
    std::string operator()(bool BatchResult::*m) const { return R.*m ? "1" : "0"; }
    std::string operator()(unsigned BatchResult::*m) const { return std::to_string(R.*m); }
};

struct PipeValue {
    BatchResult& R;
    const std::string& Text;
    void operator()(std::monostate) const {}
    void operator()(std::string BatchResult::*m) const { R.*m = Text; }
    void operator()(long BatchResult::*m) const { R.*m = std::strtol(Text.c_str(), nullptr, 10); }
    void operator()(double BatchResult::*m) const {
        R.*m = Text.empty() ? NAN : std::strtod(Text.c_str(), nullptr);  // unknown numbers travel as ""
    }
    void operator()(bool BatchResult::*m) const { R.*m = Text == "1"; }
    void operator()(unsigned BatchResult::*m) const {
        R.*m = static_cast<unsigned>(std::strtoul(Text.c_str(), nullptr, 10));
    }
};

// The length of the well-formed UTF-8 sequence at s[i], or 0: no overlong
// form, no surrogate, nothing past U+10FFFF.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = at(i);
    if (b < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (i + n > s.size() || at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    return n;
}

// The summary is read by CSV readers that insist on UTF-8: a byte of
// another encoding (an error echoing a Latin-1 byte, a file name) becomes '?'.
std::string Utf8Shown(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = Utf8Length(s, i);
        if (n == 0) {
            out += '?';
            ++i;
        } else {
            out.append(s, i, n);
            i += n;
        }
    }
    return out;
}

bool Piped(const SummaryColumn& c) { return !std::holds_alternative<std::monostate>(c.Field); }

std::string CsvCell(const SummaryColumn& c, const BatchResult& r) {
    auto number = [&](double v, bool asFloat) {
        const bool known = c.Known ? r.*c.Known : std::isfinite(v);
        std::string s;
        if (!known) return s;
        if (asFloat) AppendNumber(s, static_cast<float>(v));
        else AppendNumber(s, v);
        return s;
    };
    switch (c.How) {
        case Shown::Text: return CsvQuoted(Utf8Shown(r.*std::get<std::string BatchResult::*>(c.Field)));
        case Shown::Count: {
            const long v = r.*std::get<long BatchResult::*>(c.Field);
            return v >= 0 ? std::to_string(v) : "";
        }
        case Shown::Field: return number(r.*std::get<double BatchResult::*>(c.Field), true);
        case Shown::Number: return number(r.*std::get<double BatchResult::*>(c.Field), false);
        case Shown::OnOff: return r.*std::get<bool BatchResult::*>(c.Field) ? "on" : "off";
        case Shown::Status: return r.*std::get<bool BatchResult::*>(c.Field) ? "ok" : "failed";
        case Shown::Spread: return number(r.CdQ3Hc - r.CdQ1Hc, true);
        case Shown::PipeOnly: break;
    }
    return "";
}

}  // namespace

std::string EncodeResult(const BatchResult& r) {
    std::string out;
    bool first = true;
    for (const SummaryColumn& c : Columns) {
        if (!Piped(c)) continue;
        if (!first) out += kSep;
        first = false;
        out += std::visit(PipeText{r}, c.Field);
    }
    return out + "\n";
}

bool DecodeResult(const std::string& text, BatchResult& r) {
    std::vector<std::string> f;
    std::size_t at = 0;
    const std::string line = text.substr(0, text.find('\n'));
    for (;;) {
        const std::size_t e = line.find(kSep, at);
        f.push_back(line.substr(at, e == std::string::npos ? std::string::npos : e - at));
        if (e == std::string::npos) break;
        at = e + 1;
    }
    std::size_t piped = 0;
    for (const SummaryColumn& c : Columns) piped += Piped(c);
    if (f.size() != piped) return false;
    std::size_t k = 0;
    for (const SummaryColumn& c : Columns)
        if (Piped(c)) std::visit(PipeValue{r, f[k++]}, c.Field);
    return true;
}

std::string SummaryCsv(const std::vector<BatchResult>& results) {
    std::string out;
    for (const SummaryColumn& c : Columns) {
        if (!c.Name) continue;
        out += (out.empty() ? "" : ",") + std::string(c.Name);
    }
    out += "\n";
    for (const BatchResult& r : results) {
        bool first = true;
        for (const SummaryColumn& c : Columns) {
            if (!c.Name) continue;
            if (!first) out += ",";
            first = false;
            out += CsvCell(c, r);
        }
        out += "\n";
    }
    return out;
}

// ---------------------------------------------------------------- processes

namespace {

struct Running {
    std::size_t Index = 0;
    int Pipe = -1;      // the result, read as it comes (it may pass a pipe's buffer)
    int Console = -1;   // the process's console, read as it comes
    int Ack = -1;       // closed (after a byte) once its log is written: then the process may end
    std::unique_ptr<ChildConsole> Text;  // streamed to the log; its tail kept
    std::chrono::steady_clock::time_point Start;
    std::string Result; // what came through Pipe
};

// Reads until each write end is closed, or until an error other than an interrupted call. What
// came before an error is still returned.
std::string ReadAll(int fd) {
    std::string s;
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            s.append(buf, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return s;
    }
}

// Waits (up to waitMs, -1: as long as it takes) for console text of the
// running processes or an ending signal, and takes what came; returns the
// process whose console ended (it has closed its end: it has ended, or is
// about to), or 0.
pid_t ReadConsoles(std::map<pid_t, Running>& running, int waitMs) {
    std::vector<pollfd> fds;
    std::vector<pid_t> pids;
    for (auto& [pid, r] : running) {
        fds.push_back({r.Console, POLLIN, 0});
        pids.push_back(pid);
        if (r.Pipe < 0) continue;
        fds.push_back({r.Pipe, POLLIN, 0});
        pids.push_back(-pid);
    }
    if (EndingSignalFd() >= 0) {
        fds.push_back({EndingSignalFd(), POLLIN, 0});
        pids.push_back(0);
    }
    if (poll(fds.data(), fds.size(), waitMs) <= 0) return 0;  // a signal, or the time is up
    for (std::size_t k = 0; k < fds.size(); ++k) {
        if (!fds[k].revents) continue;
        char buf[65536];
        if (pids[k] == 0) {
            DrainEndingSignalFd();
            continue;
        }
        if (pids[k] < 0) {
            // The result: taken as it comes, so that a large one does not
            // block its writer before the console ends.
            Running& r = running[-pids[k]];
            const ssize_t n = read(r.Pipe, buf, sizeof buf);
            if (n > 0) r.Result.append(buf, static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) close(r.Pipe), r.Pipe = -1;
            continue;
        }
        Running& r = running[pids[k]];
        const ssize_t n = read(r.Console, buf, sizeof buf);
        if (n > 0) r.Text->Take(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return pids[k];
    }
    return 0;
}

// The result of the file's process, sent once through its pipe.
struct ChildResult {
    int Pipe = -1;
    int Ack = -1;
    std::string Log;  // the log's temporary, written by the batch
    BatchResult Stopped;  // what a fatal stop sends: the file and the stop's reason
    RepeatFoldingBuf* Console = nullptr;
};
ChildResult Child;

void SendResult(const std::string& text) {
    std::fflush(stdout);
    if (Child.Console) Child.Console->Finish();
    std::cout.flush();
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t sent = write(Child.Pipe, text.data() + at, text.size() - at);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
    }
    close(Child.Pipe);
    Child.Pipe = -1;
}

// The file's process ends as a run ends (its temporaries gone, the count
// of lost files on its console), but only once the batch has written its
// log: were the batch killed outright meanwhile, the log's temporary is
// removed here.
[[noreturn]] void EndChild(int status) {
    OutFile::RemoveUnfinished();
    status = RunEndStatus(status);
    if (Child.Console) Child.Console->Finish();
    std::cout.flush();
    std::fflush(stdout);
    close(1);
    char ack = 0;
    ssize_t n;
    while ((n = read(Child.Ack, &ack, 1)) < 0 && errno == EINTR) {
    }
    if (n <= 0 && !Child.Log.empty()) unlink(Child.Log.c_str());
    // Other threads of a stopping file may have begun files meanwhile.
    OutFile::RemoveUnfinished();
    std::_Exit(status);
}

// The file's process ends with its file: memory it frees stays its own for
// its next arrays, and the heap grows in large steps. Each return to the
// system and each small growth takes the process's memory map for itself,
// and every thread making a page of its own waits for it (15 ms of a
// million-point file on fifteen cores).
void KeepFreedMemory() {
    mallopt(M_TOP_PAD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
}

// A fatal stop in the file's process: its message is the file's error.
void SendStop(const std::string& message) {
    if (Child.Pipe < 0) return;
    BatchResult r = Child.Stopped;
    r.Error = message;
    SendResult(EncodeResult(r));
    EndChild(1);
}

// A process just forked leaves the batch's: a process group of its own (a
// terminal's Ctrl-C reaches the batch, which ends its files in order), an
// end when the batch ends however it ends (its temporaries removed by the
// signal's cleanup, also the log the batch was writing for it), and of the
// batch's descriptors only its own pipes.
void LeaveTheBatch(pid_t batch, const std::map<pid_t, Running>& running, const std::string& log, int ack) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const auto& [pid, r] : running) {
        if (r.Pipe >= 0) close(r.Pipe);
        if (r.Console >= 0) close(r.Console);
        if (r.Ack >= 0) close(r.Ack);
    }
    Child.Ack = ack;
    OutFile::ForgetAfterFork();  // the logs being written are the batch's
    // By its full name: the file's process works in the output folder.
    char here[4096];
    Child.Log = !log.empty() && log[0] != '/' && getcwd(here, sizeof here) ? std::string(here) + "/" + log : log;
    ListParentsTemporary(Child.Log, batch);
    LeaveTheWatch();
    // The batch ended before the death signal was asked for.
    if (getppid() != batch) raise(SIGTERM);
}

// The file's process: console to the batch, which writes it into the log;
// no key to wait for, the result through the pipe. Never returns.
[[noreturn]] void RunChild(const BatchOptions& o, const BatchJob& job, BatchFileFn analyse, int out,
                           int console) {
    // A file-size limit fails the write, which the file reports, instead
    // of ending the process before it can.
    signal(SIGXFSZ, SIG_IGN);
    KeepFreedMemory();
    const int nul = open("/dev/null", O_RDONLY);
    if (nul >= 0) dup2(nul, 0), close(nul);
    dup2(console, 1);
    close(console);
    // Lines alike but for their numbers fold here, so that neither the log
    // nor the batch holds a line per point of a file of equal fields.
    static RepeatFoldingBuf fold(std::cout.rdbuf());
    std::cout.rdbuf(&fold);
    Child.Console = &fold;
    // A run of its own: what the batch failed to write before (a log) is not this file's.
    ClearFailedWrites();
    Child.Pipe = out;
    Child.Stopped.File = job.File;
    SetFatalStopSink(SendStop);
    BatchResult r = analyse(o, job);
    SetFatalStopSink(nullptr);
    // Every output that could not be written fails the file, also one the
    // analysis did not name in its result.
    r.FailedWrites = FailedWrites();
    if (r.FailedWrites > 0 && r.Ok) {
        r.Ok = false;
        r.Error = FailedWritesLine();
    }
    SendResult(EncodeResult(r) + r.Extra);
    // The log ends as a script run ends: with the count of lost files.
    EndChild(r.Ok ? 0 : 1);
}

// Redraws the line in place. 7 of 20 gives 30 x 7 / 20 = 10 filled cells, rounded down, and 20
// dots; a total of 0 shows a full bar.
void Bar(std::size_t done, std::size_t total) {
    const int width = 30;
    const int fill = total ? static_cast<int>(width * done / total) : width;
    std::cout << "\r[" << std::string(fill, '#') << std::string(width - fill, '.') << "] " << done << "/" << total
              << std::flush;
}

enum class Start { Running, Failed, Later };

bool OutOfSlots(int err) { return err == EMFILE || err == ENFILE || err == EAGAIN || err == ENOMEM; }

// Starts the file's process. A system out of descriptors or processes while
// others of the batch run is a start later, when one has ended; with none
// running, the file fails with the reason.
Start StartFile(const BatchOptions& o, const BatchJob& job, std::size_t index, BatchFileFn analyse, bool log,
                std::map<pid_t, Running>& running, BatchResult& failed) {
    auto fail = [&](int err) {
        if (OutOfSlots(err) && !running.empty()) return Start::Later;
        failed = BatchResult{};
        failed.File = job.File;
        failed.Error = std::string("cannot start its process: ") + std::strerror(err);
        return Start::Failed;
    };
    int p[2], c[2], a[2];
    if (pipe(p) != 0) return fail(errno);
    if (pipe(c) != 0) {
        const int err = errno;
        close(p[0]), close(p[1]);
        return fail(err);
    }
    if (pipe(a) != 0) {
        const int err = errno;
        close(p[0]), close(p[1]), close(c[0]), close(c[1]);
        return fail(err);
    }
    Running r;
    r.Index = index;
    r.Start = std::chrono::steady_clock::now();
    r.Text = std::make_unique<ChildConsole>(log ? o.OutDir + "/" + job.ID + ".log" : "");
    std::cout.flush();
    const pid_t batch = getpid();
    const std::string logTemporary = r.Text->LogTemporary();
    HoldEndingSignals();
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        close(c[0]);
        close(a[1]);
        LeaveTheBatch(batch, running, logTemporary, a[0]);
        RunChild(o, job, analyse, p[1], c[1]);
    }
    const int err = errno;
    if (pid > 0) setpgid(pid, pid);  // also here: the batch may signal the group before the process ran
    ReleaseEndingSignals();
    close(p[1]);
    close(c[1]);
    close(a[0]);
    if (pid < 0) {
        close(p[0]);
        close(c[0]);
        close(a[1]);
        return fail(err);
    }
    r.Pipe = p[0];
    r.Console = c[0];
    r.Ack = a[1];
    running[pid] = std::move(r);
    return Start::Running;
}

// What a process ended by a signal left: temporaries beside its outputs
// (named TARGET.tmpPID_N), which its own cleanup had no chance to remove.
void RemoveLeftovers(const std::string& dir, pid_t pid) {
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    const std::string mark = ".tmp" + std::to_string(pid) + "_";
    std::vector<std::string> gone;
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::size_t at = name.rfind(mark);
        if (at == std::string::npos || at + mark.size() == name.size()) continue;
        if (name.find_first_not_of("0123456789", at + mark.size()) == std::string::npos) gone.push_back(name);
    }
    closedir(d);
    for (const std::string& name : gone) unlink((dir + "/" + name).c_str());
}

// The batch's end on an ending signal: the running processes are asked to
// end (their temporaries go with them), and those that have not after a
// grace time, or at a second signal, are killed.
struct Stopping {
    static constexpr auto Grace = std::chrono::seconds(10);
    bool On = false;
    bool Killed = false;
    std::chrono::steady_clock::time_point Deadline;

    void Begin(const std::map<pid_t, Running>& running) {
        On = true;
        Deadline = std::chrono::steady_clock::now() + Grace;
        for (const auto& [pid, r] : running)
            if (kill(-pid, SIGTERM) != 0) kill(pid, SIGTERM);
    }
    // The wait for the next console text: -1 while not stopping.
    int WaitMs(const std::map<pid_t, Running>& running) {
        if (!On) return -1;
        const auto now = std::chrono::steady_clock::now();
        if (!Killed && (now >= Deadline || EndingSignals() > 1)) {
            Killed = true;
            for (const auto& [pid, r] : running)
                if (kill(-pid, SIGKILL) != 0) kill(pid, SIGKILL);
        }
        if (Killed) return 1000;
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - now).count()) + 1;
    }
};

// Reaps those of the processes that have ended (all of them, waiting, with wait).
void Reap(std::vector<pid_t>& ending, bool wait) {
    for (std::size_t k = 0; k < ending.size();) {
        int status;
        pid_t got;
        while ((got = waitpid(ending[k], &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
        }
        if (got == 0) {
            ++k;
            continue;
        }
        ending.erase(ending.begin() + static_cast<long>(k));
    }
}

}  // namespace

int RunBatch(const BatchOptions& o, BatchFileFn analyse, const BatchPass& pass) {
    if (mkdir(o.OutDir.c_str(), 0777) != 0 && errno != EEXIST) {
        std::cout << "talvex --batch: cannot make the output folder " << o.OutDir << ": " << std::strerror(errno)
                  << std::endl;
        return 1;
    }
    struct stat st {};
    if (stat(o.OutDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::cout << "talvex --batch: the output folder " << o.OutDir << " is not a folder" << std::endl;
        return 1;
    }
    std::vector<BatchJob> jobs = BatchJobs(o.Files);
    for (BatchJob& j : jobs) j.ID += pass.Suffix;
    std::vector<BatchResult> results(jobs.size());
    const bool bar = !o.Quiet && !pass.Scout && isatty(STDOUT_FILENO);
    // Said only where the limit binds: fewer files than --jobs need no more slots.
    const JobLimit slots = JobsWithinLimits(o.Jobs);
    if (!slots.Why.empty() && !pass.Scout && static_cast<std::size_t>(slots.Jobs) < jobs.size())
        std::cout << slots.Why << std::endl;
    std::cout.flush();
    // A file's process that has ended is told through a closed pipe.
    signal(SIGPIPE, SIG_IGN);
    WatchEndingSignals();

    std::map<pid_t, Running> running;
    std::vector<pid_t> ending;
    std::vector<bool> ended(jobs.size(), false);
    std::size_t next = 0, done = 0;
    Stopping stopping;
    while (done < jobs.size()) {
        Reap(ending, false);
        if (!stopping.On && EndingSignal()) stopping.Begin(running);
        if (stopping.On && running.empty()) break;
        while (!stopping.On && next < jobs.size() && static_cast<int>(running.size()) < slots.Jobs) {
            // With none running, a process that has not yet ended may hold
            // the last slot the system gives.
            if (running.empty()) Reap(ending, true);
            const Start s = StartFile(o, jobs[next], next, analyse, !pass.Scout, running, results[next]);
            if (s == Start::Later) break;
            if (s == Start::Failed) ended[next] = true, ++done;
            ++next;
        }
        if (running.empty()) continue;
        const pid_t pid = ReadConsoles(running, stopping.WaitMs(running));
        if (pid == 0) continue;
        Running r = std::move(running[pid]);
        running.erase(pid);
        close(r.Console);
        std::string text = r.Result;
        if (r.Pipe >= 0) text += ReadAll(r.Pipe), close(r.Pipe);
        // The log is written like every other output, whole or not at all,
        // and a log that could not be written fails its file. The process
        // waits for it before it ends.
        const std::string logError = r.Text->Finish();
        const ssize_t acked = write(r.Ack, "k", 1);
        (void)acked;
        close(r.Ack);
        const BatchJob& job = jobs[r.Index];
        BatchResult& res = results[r.Index];
        const bool result = DecodeResult(text, res);
        // A process that sent its result only ends now: nothing waits for
        // the system to take back its memory. One that did not is waited
        // for, to say how it ended.
        int status = 0;
        if (!result) {
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        } else if (int ended; waitpid(pid, &ended, WNOHANG) == 0) {
            ending.push_back(pid);
        }
        if (WIFSIGNALED(status)) RemoveLeftovers(o.OutDir, pid);
        if (!result) {
            res = BatchResult{};
            res.File = job.File;
            std::string why;
            if (stopping.On)
                why = "interrupted: the batch got " + SignalName(EndingSignal());
            else if (WIFSIGNALED(status))
                why = std::string("the analysis ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")";
            if (why.empty()) why = "the analysis ended without a result (status " + std::to_string(WEXITSTATUS(status)) + ")";
            res.Error = why;
        } else {
            res.Extra = text.substr(text.find('\n') + 1);
        }
        res.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.Start).count();
        for (unsigned k = 0; k < res.FailedWrites; ++k) CountFailedWrite();
        ended[r.Index] = true;
        ++done;
        if (pass.Scout) continue;  // the analysis pass reports every file
        if (!logError.empty()) {
            res.Ok = false;
            res.Error += (res.Error.empty() ? "" : "; ") + logError;
        }
        if (o.Verbose) std::cout << (bar ? "\r\033[K" : "") << r.Text->Tail() << std::flush;
        if (!o.Quiet || !res.Ok) {
            if (bar) std::cout << "\r\033[K";
            char secs[32];
            std::snprintf(secs, sizeof secs, "%.2f s", res.Seconds);
            std::cout << job.File << ": " << (res.Points >= 0 ? std::to_string(res.Points) + " points, " : "")
                      << secs << ", " << (res.Ok ? "ok" : "failed: " + res.Error) << std::endl;
        }
        if (bar) Bar(done, jobs.size());
    }
    if (bar) std::cout << "\r\033[K" << std::flush;
    // The last processes end by themselves: the batch does not wait for
    // the system to take back their memory.
    Reap(ending, false);
    // A signal after the last file ended still ends the run by it, once the
    // summary is written.
    int sig = EndingSignal();
    for (std::size_t k = 0; sig && k < jobs.size(); ++k) {
        if (ended[k]) continue;
        results[k] = BatchResult{};
        results[k].File = jobs[k].File;
        results[k].Error = "not done: the batch got " + SignalName(sig);
        if (!pass.Scout) std::cout << jobs[k].File << ": " << results[k].Error << std::endl;
    }
    if (pass.Results) *pass.Results = results;

    std::size_t failed = 0;
    for (const BatchResult& r : results) failed += r.Ok ? 0 : 1;
    std::string error;
    const std::string summary = o.OutDir + "/summary.csv";
    if (!pass.Scout) {
        error = WriteWholeFile(summary, SummaryCsv(results));
        if (!error.empty()) std::cout << error << std::endl;
        std::cout << jobs.size() - failed << " of " << jobs.size() << " files done";
        if (error.empty()) std::cout << ", summary in " << summary;
        std::cout << std::endl;
    }
    sig = EndingSignal();
    if (sig) {
        // Every pass of a set analysis ends here too: the whole run stops.
        std::cout << "talvex --batch: ended by " << SignalName(sig) << std::endl;
        ExitProgram(128 + sig);
    }
    StopWatching();
    if (pass.Scout) return 0;
    if (!error.empty()) return 1;
    return failed == 0 ? 0 : 1;
}
