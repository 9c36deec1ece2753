#include "driver/batch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/write_failures.h"
#include "datafiles/csv_format.h"
#include "driver/batch_log.h"

// ---------------------------------------------------------------- names

namespace {

std::string FileNameOf(const std::string& path) {
    const std::size_t sep = path.find_last_of('/');
    return sep == std::string::npos ? path : path.substr(sep + 1);
}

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

std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s) out += (c == kSep || c == '\n' || c == '\r') ? ' ' : c;
    if (out.size() > 500) out = out.substr(0, 497) + "...";
    return out;
}

std::string Num(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

std::string Quote(const std::string& field) { return CsvQuoted(field); }

}  // namespace

std::string EncodeResult(const BatchResult& r) {
    std::ostringstream os;
    const std::string s(1, kSep);
    os << Clean(r.File) << s << Clean(r.Kind) << s << Clean(r.UnitSystem) << s << Clean(r.FieldUnit) << s
       << Clean(r.MomentUnit) << s << Clean(r.Smoothing) << s << Clean(r.SmoothingBy) << s << r.NForc << s << r.Points << s << Num(r.PeakHc)
       << s << Num(r.PeakHb) << s << Num(r.MedianHc) << s << Num(r.Integral) << s << Num(r.ReversibleFraction)
       << s << r.HavePeak << s << r.HaveIntegral << s << r.HaveReversible << s << Num(r.Seconds) << s << r.Ok
       << s << Clean(r.Error) << s << r.FailedWrites;
    for (double v : {r.WindowHc1, r.WindowHc2, r.WindowHb1, r.WindowHb2, r.CdPeakHc, r.CdQ1Hc, r.CdQ3Hc,
                     r.NoiseFraction, r.DriftPercent})
        os << s << Num(v);
    os << s << r.HalfDensity << s << r.EndPoints << "\n";
    return os.str();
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
    if (f.size() != 32) return false;
    auto d = [](const std::string& s) { return s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr); };
    // Numbers that may be unknown travel as "nan" and come back as NaN.
    double* const known[] = {&r.WindowHc1, &r.WindowHc2, &r.WindowHb1, &r.WindowHb2, &r.CdPeakHc,
                             &r.CdQ1Hc,    &r.CdQ3Hc,    &r.NoiseFraction, &r.DriftPercent};
    for (std::size_t k = 0; k < 9; ++k) *known[k] = f[21 + k].empty() ? NAN : std::strtod(f[21 + k].c_str(), nullptr);
    r.HalfDensity = f[30] == "1";
    r.EndPoints = std::strtol(f[31].c_str(), nullptr, 10);
    r.File = f[0];
    r.Kind = f[1];
    r.UnitSystem = f[2];
    r.FieldUnit = f[3];
    r.MomentUnit = f[4];
    r.Smoothing = f[5];
    r.SmoothingBy = f[6];
    r.NForc = std::strtol(f[7].c_str(), nullptr, 10);
    r.Points = std::strtol(f[8].c_str(), nullptr, 10);
    r.PeakHc = d(f[9]);
    r.PeakHb = d(f[10]);
    r.MedianHc = d(f[11]);
    r.Integral = d(f[12]);
    r.ReversibleFraction = d(f[13]);
    r.HavePeak = f[14] == "1";
    r.HaveIntegral = f[15] == "1";
    r.HaveReversible = f[16] == "1";
    r.Seconds = d(f[17]);
    r.Ok = f[18] == "1";
    r.Error = f[19];
    r.FailedWrites = static_cast<unsigned>(std::strtoul(f[20].c_str(), nullptr, 10));
    return true;
}

std::string SummaryCsv(const std::vector<BatchResult>& results) {
    std::string out =
        "file,kind,unit_system,field_unit,moment_unit,forcs,points,smoothing,smoothing_by,peak_Hc,peak_Hb,median_Hc,"
        "integrated_density,reversible_fraction,window_Hc_min,window_Hc_max,window_Hb_min,window_Hb_max,"
        "cd_peak_Hc,cd_q1_Hc,cd_q3_Hc,cd_iqr_Hc,noise_fraction,drift_percent,half_density,end_points_off_grid,"
        "seconds,status,error\n";
    for (const BatchResult& r : results) {
        auto opt = [](bool have, double v) { return have ? Num(v) : std::string(); };
        // Fields are known to float precision: printed as floats.
        auto field = [](bool have, double v) {
            std::string s;
            if (have) AppendNumber(s, static_cast<float>(v));
            return s;
        };
        out += Quote(r.File) + "," + Quote(r.Kind) + "," + Quote(r.UnitSystem) + "," + Quote(r.FieldUnit) + "," +
               Quote(r.MomentUnit) + "," + (r.NForc >= 0 ? std::to_string(r.NForc) : "") + "," +
               (r.Points >= 0 ? std::to_string(r.Points) : "") + "," + Quote(r.Smoothing) + "," + Quote(r.SmoothingBy) + "," +
               field(r.HavePeak, r.PeakHc) + "," + field(r.HavePeak, r.PeakHb) + "," + field(r.HavePeak, r.MedianHc) +
               "," + opt(r.HaveIntegral, r.Integral) + "," + opt(r.HaveReversible, r.ReversibleFraction) + "," +
               field(std::isfinite(r.WindowHc1), r.WindowHc1) + "," + field(std::isfinite(r.WindowHc2), r.WindowHc2) +
               "," + field(std::isfinite(r.WindowHb1), r.WindowHb1) + "," +
               field(std::isfinite(r.WindowHb2), r.WindowHb2) + "," + field(std::isfinite(r.CdPeakHc), r.CdPeakHc) +
               "," + field(std::isfinite(r.CdQ1Hc), r.CdQ1Hc) + "," + field(std::isfinite(r.CdQ3Hc), r.CdQ3Hc) + "," +
               field(std::isfinite(r.CdQ3Hc - r.CdQ1Hc), r.CdQ3Hc - r.CdQ1Hc) + "," +
               opt(std::isfinite(r.NoiseFraction), r.NoiseFraction) + "," +
               opt(std::isfinite(r.DriftPercent), r.DriftPercent) + "," + (r.HalfDensity ? "on" : "off") + "," +
               (r.EndPoints >= 0 ? std::to_string(r.EndPoints) : "") + "," + Num(r.Seconds) + "," + (r.Ok ? "ok" : "failed") + "," + Quote(r.Error) + "\n";
    }
    return out;
}

// ---------------------------------------------------------------- processes

namespace {

struct Running {
    std::size_t Index;
    int Pipe;           // the result, read as it comes (it may pass a pipe's buffer)
    int Console;        // the process's console, read as it comes
    std::string Log;    // its path, and what came through Console
    std::string Text;
    std::chrono::steady_clock::time_point Start;
    std::string Result; // what came through Pipe
};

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

// Waits for console text of the running processes and takes what came;
// returns the process whose console ended (it has closed its end: it has
// ended, or is about to), or 0.
pid_t ReadConsoles(std::map<pid_t, Running>& running) {
    std::vector<pollfd> fds;
    std::vector<pid_t> pids;
    for (auto& [pid, r] : running) {
        fds.push_back({r.Console, POLLIN, 0});
        pids.push_back(pid);
        if (r.Pipe < 0) continue;
        fds.push_back({r.Pipe, POLLIN, 0});
        pids.push_back(-pid);
    }
    if (poll(fds.data(), fds.size(), -1) < 0) return 0;  // a signal: try again
    for (std::size_t k = 0; k < fds.size(); ++k) {
        if (!fds[k].revents) continue;
        char buf[65536];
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
        if (n > 0) r.Text.append(buf, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return pids[k];
    }
    return 0;
}

// The last error message of a log, without its ", press key".
std::string LastError(const std::string& log) {
    const std::size_t at = log.rfind("!Error: ");
    if (at == std::string::npos) return "";
    std::string e = log.substr(at + 8, log.find('\n', at) - at - 8);
    const std::string tail = ", press key";
    if (e.size() >= tail.size() && e.compare(e.size() - tail.size(), tail.size(), tail) == 0)
        e.resize(e.size() - tail.size());
    return e;
}

// The file's process: console to the batch, which writes it into the log;
// no key to wait for, the result through the pipe. Never returns.
[[noreturn]] void RunChild(const BatchOptions& o, const BatchJob& job, BatchFileFn analyse, int out,
                           int console) {
    // A file-size limit fails the write, which the file reports, instead
    // of ending the process before it can.
    signal(SIGXFSZ, SIG_IGN);
    const int nul = open("/dev/null", O_RDONLY);
    if (nul >= 0) dup2(nul, 0);
    dup2(console, 1);
    close(console);
    // A run of its own: what the batch failed to write before (a log) is not this file's.
    ClearFailedWrites();
    BatchResult r = analyse(o, job);
    // Every output that could not be written fails the file, also one the
    // analysis did not name in its result.
    r.FailedWrites = FailedWrites();
    if (r.FailedWrites > 0 && r.Ok) {
        r.Ok = false;
        r.Error = FailedWritesLine();
    }
    const std::string text = EncodeResult(r) + r.Extra;
    std::fflush(stdout);
    std::cout.flush();
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t sent = write(out, text.data() + at, text.size() - at);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
    }
    // The log ends as a script run ends: with the count of lost files.
    ExitProgram(r.Ok ? 0 : 1);
}

void Bar(std::size_t done, std::size_t total) {
    const int width = 30;
    const int fill = total ? static_cast<int>(width * done / total) : width;
    std::cout << "\r[" << std::string(fill, '#') << std::string(width - fill, '.') << "] " << done << "/" << total
              << std::flush;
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
    std::cout.flush();

    std::map<pid_t, Running> running;
    std::size_t next = 0, done = 0;
    while (done < jobs.size()) {
        while (next < jobs.size() && static_cast<int>(running.size()) < o.Jobs) {
            const BatchJob& job = jobs[next];
            Running r{next, -1, -1, o.OutDir + "/" + job.ID + ".log", "", std::chrono::steady_clock::now(), ""};
            int p[2], c[2];
            const bool piped = pipe(p) == 0;
            if (!piped || pipe(c) != 0) {
                const int err = errno;
                if (piped) close(p[0]), close(p[1]);
                results[next] = BatchResult{};
                results[next].File = job.File;
                results[next].Error = std::string("cannot start its process: ") + std::strerror(err);
                ++next;
                ++done;
                continue;
            }
            std::cout.flush();
            const pid_t pid = fork();
            if (pid == 0) {
                close(p[0]);
                close(c[0]);
                RunChild(o, job, analyse, p[1], c[1]);
            }
            close(p[1]);
            close(c[1]);
            if (pid < 0) {
                close(p[0]);
                close(c[0]);
                results[next].File = job.File;
                results[next].Error = std::string("cannot start its process: ") + std::strerror(errno);
                ++next;
                ++done;
                continue;
            }
            r.Pipe = p[0];
            r.Console = c[0];
            running[pid] = r;
            ++next;
        }
        if (running.empty()) continue;
        const pid_t pid = ReadConsoles(running);
        if (pid == 0) continue;
        Running r = running[pid];
        running.erase(pid);
        close(r.Console);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        std::string text = r.Result;
        if (r.Pipe >= 0) text += ReadAll(r.Pipe), close(r.Pipe);
        const BatchJob& job = jobs[r.Index];
        BatchResult& res = results[r.Index];
        const std::string log = CleanBatchLog(r.Text);
        if (!DecodeResult(text, res)) {
            res = BatchResult{};
            res.File = job.File;
            std::string why = LastError(log);
            if (why.empty() && WIFSIGNALED(status))
                why = std::string("the analysis ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                      strsignal(WTERMSIG(status)) + ")";
            if (why.empty()) why = "the analysis ended without a result (status " + std::to_string(WEXITSTATUS(status)) + ")";
            res.Error = why;
        } else {
            res.Extra = text.substr(text.find('\n') + 1);
        }
        res.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - r.Start).count();
        // The log is written like every other output, whole or not at all,
        // and a log that could not be written fails its file.
        for (unsigned k = 0; k < res.FailedWrites; ++k) CountFailedWrite();
        ++done;
        if (pass.Scout) continue;  // the analysis pass reports every file
        const std::string logError = WriteWholeFile(r.Log, log);
        if (!logError.empty()) {
            res.Ok = false;
            res.Error += (res.Error.empty() ? "" : "; ") + logError;
        }
        if (o.Verbose) std::cout << (bar ? "\r\033[K" : "") << log << std::flush;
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
    if (pass.Results) *pass.Results = results;
    if (pass.Scout) return 0;

    std::size_t failed = 0;
    for (const BatchResult& r : results) failed += r.Ok ? 0 : 1;
    const std::string summary = o.OutDir + "/summary.csv";
    const std::string error = WriteWholeFile(summary, SummaryCsv(results));
    if (!error.empty()) std::cout << error << std::endl;
    std::cout << jobs.size() - failed << " of " << jobs.size() << " files done";
    if (error.empty()) std::cout << ", summary in " << summary;
    std::cout << std::endl;
    if (!error.empty()) return 1;
    return failed == 0 ? 0 : 1;
}
