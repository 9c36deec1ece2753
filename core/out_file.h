#pragma once
// Every file the program writes goes through an OutFile. The text goes to a
// temporary beside the target (the target's name, ".tmp", the process id, "_"
// and a count: the rename stays on one file system, and a glob such as
// "*.png" does not pick it up), every write, the flush to the disk and the
// close are checked, and only then is the temporary renamed over the target.
// A failed or interrupted write never leaves half a file under the target's
// name, and the previous file there stays as it was.
//
// Writers that format text use Stream(); writers that hand on encoded bytes
// (libpng, cairo) use Write(). Both go through one buffer.
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "core/file_error.h"

class OutFile : private std::streambuf {
public:
    // Opens the temporary; check Ok() (or just write and Commit: writes to
    // a file that failed go nowhere).
    explicit OutFile(std::string target);
    // A file never committed is not written: its temporary is removed and it
    // counts as a failed write of the run (core/write_failures.h).
    ~OutFile() override;
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool Ok() const { return !error_.Failed(); }
    // "" while all is well, else "Couldn't write PATH: " and the system's reason.
    const std::string& Error() const { return error_.Text; }
    const FileError& Failure() const { return error_; }
    const std::string& Path() const { return path_; }
    const std::string& TemporaryPath() const { return temp_; }  // "" when none

    // Appends n bytes; false once any write failed.
    bool Write(const void* data, std::size_t n);
    bool Write(const std::string& s) { return Write(s.data(), s.size()); }
    // The same file as a text stream; it goes bad when a write fails.
    std::ostream& Stream() { return stream_; }

    // Flushes, syncs and closes the temporary, then renames it over the
    // target. Returns "" on success, else the error text; on failure the
    // temporary is gone and the target untouched.
    std::string Commit();
    // The writer decided against the file (the result it belongs to is no
    // result): the temporary is removed, the target untouched, and it is no
    // failed write.
    void Abandon();

    // The temporaries of every file being written, removed and counted as
    // failed writes: the process is ending before their writers could finish
    // (a fatal stop on another thread, or inside a write when memory runs out).
    static void RemoveUnfinished();
    // In a process just forked: the parent's files being written are left
    // to the parent (their descriptors closed here, their temporaries never
    // removed from here). The objects themselves are never used again.
    static void ForgetAfterFork();

private:
    int overflow(int c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

    bool Drain();  // the buffer to the file
    bool WriteOut(const char* p, std::size_t n);  // n bytes to the file, every write checked
    void Fail(int err);
    void Discard();
    void Enlist();
    void Unlist();

    std::string path_, temp_;
    FileError error_;
    int fd_ = -1;
    bool committed_ = false;
    std::unique_ptr<char[]> buffer_;
    std::ostream stream_;
    OutFile *prev_ = nullptr, *next_ = nullptr;  // the files being written
    int signalSlot_ = -1;  // where an ending signal finds the temporary (core/signal_cleanup.h)
};

// Writes text to path through an OutFile; "" or the error text.
std::string WriteWholeFile(const std::string& path, const std::string& text);

// The system calls of the writer. The tests replace them to make each step
// fail in turn; a null member keeps the system's call.
struct OutFileCalls {
    ssize_t (*Write)(int fd, const void* data, std::size_t n) = nullptr;
    int (*Fsync)(int fd) = nullptr;
    int (*Close)(int fd) = nullptr;
    int (*Rename)(const char* from, const char* to) = nullptr;
};
// Installs calls; returns the ones in use before.
OutFileCalls SetOutFileCalls(const OutFileCalls& calls);
