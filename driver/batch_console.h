#pragma once
// The console of a batch file's process, in the process and in the batch.
//
// In the file's process, a run of lines alike but for their numbers (a
// reader's "Skipping point ..." for each of a million points) is folded: the
// run's first line comes as it is, and when the run ends its last line
// follows with "(repeated N times)", N the lines after the first. The
// reader's progress marks before a line (a character per FORC) do not
// count as a difference.
//
// In the batch, the console is cleaned line by line (driver/batch_log.h) and
// streamed to the file's log as it arrives; only its last part is kept in
// memory, for the batch's own console.
#include <cstddef>
#include <memory>
#include <mutex>
#include <streambuf>
#include <string>

class OutFile;

class RepeatFoldingBuf : public std::streambuf {
public:
    explicit RepeatFoldingBuf(std::streambuf* to) : to_(to) {}
    // The run being folded, and a last line without its line end, out now.
    void Finish();

protected:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    void EndLine();
    void Out(const std::string& s);
    void EndRun();

    std::streambuf* to_;
    std::recursive_mutex lock_;  // threads share the console; a stop may print inside a print
    std::string line_;           // the line coming
    std::string shape_;          // the run's line with its numbers taken out
    std::string last_;           // the run's latest line
    unsigned long long repeats_ = 0;
};

// A line with every number (digits with their sign, point and exponent) as '#'.
std::string LineShape(const std::string& line);

class ChildConsole {
public:
    static constexpr std::size_t TailBytes = 64 * 1024;

    // logPath "": no log, the tail alone.
    explicit ChildConsole(const std::string& logPath);
    ~ChildConsole();
    ChildConsole(const ChildConsole&) = delete;
    ChildConsole& operator=(const ChildConsole&) = delete;

    void Take(const char* data, std::size_t n);
    // The last line in, the log committed: "" or why it could not be written.
    std::string Finish();
    // The console's last TailBytes (whole lines), after a line saying how
    // much was left out before them.
    std::string Tail() const;
    // The log's temporary while it is written, else "".
    std::string LogTemporary() const;

private:
    void Line(const std::string& line);

    std::string logPath_;
    std::unique_ptr<OutFile> log_;
    std::string partial_, tail_;
    unsigned long long dropped_ = 0;  // bytes cut from the front of tail_
};
