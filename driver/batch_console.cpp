/*
 * Two stages of one console stream: a stream buffer that folds repetitive lines, and a receiver
 * that rebuilds lines from chunks of any size, cleans them and feeds a log and a tail. In the
 * first, xsputn gathers characters into a line and EndLine decides whether it extends the current
 * run or ends it. In the second, Take passes lines on to Line. Both hold back text without a line
 * end, so each needs its Finish for the last of the output.
 */
#include "driver/batch_console.h"

#include <cctype>
#include <cstring>

#include "core/out_file.h"
#include "driver/batch_log.h"

namespace {

// A line without its end this long goes on as it is: a process printing
// without line ends holds no more than this in either process.
constexpr std::size_t LongestLine = 1 << 20;

bool NumberChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

}  // namespace

std::string LineShape(const std::string& line) {
    std::string out;
    for (std::size_t i = 0; i < line.size();) {
        std::size_t j = i;
        // NumberChar also accepts a plain 'e' or '-', so a stretch becomes '#' only if it holds a
        // digit: "Skipped -1.5e-3 Oe" gives "Skipped # Oe".
        bool digit = false;
        while (j < line.size() && NumberChar(line[j])) digit |= std::isdigit(static_cast<unsigned char>(line[j++])) != 0;
        if (j > i && digit) {
            out += '#';
            i = j;
        } else if (j > i) {
            out.append(line, i, j - i);
            i = j;
        } else {
            out += line[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------- the file's process

void RepeatFoldingBuf::Out(const std::string& s) {
    to_->sputn(s.data(), static_cast<std::streamsize>(s.size()));
}

void RepeatFoldingBuf::EndRun() {
    // The run's first line is already out. Of three alike, the second is dropped and the third
    // comes with "(repeated 2 times)"; a single repeat is printed unchanged.
    if (repeats_ == 1) Out(last_);
    if (repeats_ > 1) {
        std::string l = last_;
        if (!l.empty() && l.back() == '\n') l.pop_back();
        Out(l + " (repeated " + std::to_string(repeats_) + " times)\n");
    }
    repeats_ = 0;
    last_.clear();
}

// Lines of one run: the same shape but for a few characters before it (the
// reader's progress marks, a character per FORC, come before the line that
// follows them). The length of the shape they share at their ends, or 0.
std::size_t Alike(const std::string& a, const std::string& b) {
    std::size_t same = 0;
    while (same < a.size() && same < b.size() && a[a.size() - 1 - same] == b[b.size() - 1 - same]) ++same;
    if (same == a.size() && same == b.size()) return same;
    // With 20 characters shared, 5 extra in front of one shape still match, 9 do not.
    return same >= 16 && a.size() - same <= 8 && b.size() - same <= 8 ? same : 0;
}

void RepeatFoldingBuf::EndLine() {
    std::string shape = LineShape(line_);
    const std::size_t same = shape_.empty() ? 0 : Alike(shape, shape_);
    if (same > 0) {
        // Only the shared ending is kept, so the first line's own prefix no longer counts against
        // later lines.
        shape_.erase(0, shape_.size() - same);
        ++repeats_;
        last_.swap(line_);
    } else {
        // The held last line of the old run must go out before the line that ends it.
        EndRun();
        Out(line_);
        shape_.swap(shape);
    }
    line_.clear();
}

int RepeatFoldingBuf::overflow(int c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
}

std::streamsize RepeatFoldingBuf::xsputn(const char* s, std::streamsize n) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    for (std::streamsize k = 0; k < n; ++k) {
        line_ += s[k];
        if (s[k] == '\n') {
            EndLine();
        } else if (line_.size() >= LongestLine) {
            // The rest of an overlong line starts with no shape, so it cannot join the run before
            // it.
            EndRun();
            Out(line_);
            line_.clear();
            shape_.clear();
        }
    }
    return n;
}

// A flush does not release the line or run being held, so std::endl after each line does not break
// the folding.
int RepeatFoldingBuf::sync() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    return to_->pubsync();
}

void RepeatFoldingBuf::Finish() {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    EndRun();
    Out(line_);
    line_.clear();
    shape_.clear();
    to_->pubsync();
}

// ---------------------------------------------------------------- the batch

ChildConsole::ChildConsole(const std::string& logPath) : logPath_(logPath) {
    if (!logPath.empty()) log_ = std::make_unique<OutFile>(logPath);
}

// Defined here because the header only declares OutFile, and unique_ptr needs the complete type to
// delete it.
ChildConsole::~ChildConsole() = default;

void ChildConsole::Line(const std::string& line) {
    const std::string clean = CleanBatchLog(line);
    if (log_) log_->Write(clean);
    tail_ += clean;
    if (tail_.size() < 2 * TailBytes) return;
    // Cut to the last TailBytes at a line's start (the amortised cost of a byte stays constant).
    std::size_t cut = tail_.size() - TailBytes;
    const std::size_t nl = tail_.find('\n', cut);
    // Without a later line start the cut stays mid-line, so the tail is never emptied.
    if (nl != std::string::npos && nl + 1 < tail_.size()) cut = nl + 1;
    dropped_ += cut;
    tail_.erase(0, cut);
}

void ChildConsole::Take(const char* data, std::size_t n) {
    for (std::size_t k = 0; k < n;) {
        const char* nl = static_cast<const char*>(std::memchr(data + k, '\n', n - k));
        const std::size_t end = nl ? static_cast<std::size_t>(nl - data) + 1 : n;
        // A line split between two calls is joined here.
        partial_.append(data + k, end - k);
        k = end;
        if (nl || partial_.size() >= LongestLine) {
            Line(partial_);
            partial_.clear();
        }
    }
}

std::string ChildConsole::Finish() {
    if (!partial_.empty()) Line(partial_);
    partial_.clear();
    if (!log_) return "";
    const std::string error = log_->Commit();
    // Once the log is released, LogTemporary gives "" and a second Finish commits nothing.
    log_.reset();
    return error;
}

std::string ChildConsole::Tail() const {
    if (dropped_ == 0) return tail_;
    return "... (" + std::to_string(dropped_) + " bytes of the console left out here" +
           (logPath_.empty() ? std::string(")") : "; the whole of it is in " + logPath_ + ")") + "\n" + tail_;
}

std::string ChildConsole::LogTemporary() const { return log_ ? log_->TemporaryPath() : std::string(); }
