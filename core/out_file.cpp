// Temporary-then-rename writing of every file the program writes.
#include "core/out_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <utility>

#include "core/signal_cleanup.h"
#include "core/write_failures.h"

namespace {

constexpr std::size_t BufferBytes = 1 << 16;

ssize_t SystemWrite(int fd, const void* data, std::size_t n) { return ::write(fd, data, n); }
int SystemFsync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return std::rename(from, to); }

OutFileCalls Calls{SystemWrite, SystemFsync, SystemClose, SystemRename};

// Two writers in one process (or one retried after a crash left a
// temporary) never share a temporary name.
std::atomic<unsigned> TempCounter{0};

// The files being written, as a list threaded through the OutFile objects
// themselves: enlisting allocates nothing, so an allocation that fails while
// the lock is held cannot stop the program with the lock taken.
std::mutex ListLock;
OutFile* Writing = nullptr;

}  // namespace

OutFileCalls SetOutFileCalls(const OutFileCalls& calls) {
    const OutFileCalls old = Calls;
    Calls.Write = calls.Write ? calls.Write : SystemWrite;
    Calls.Fsync = calls.Fsync ? calls.Fsync : SystemFsync;
    Calls.Close = calls.Close ? calls.Close : SystemClose;
    Calls.Rename = calls.Rename ? calls.Rename : SystemRename;
    return old;
}

OutFile::OutFile(std::string target)
    : path_(std::move(target)), buffer_(new char[BufferBytes]), stream_(this) {
    setp(buffer_.get(), buffer_.get() + BufferBytes);
    if (path_.empty()) {
        error_ = FileFailure(FileErrorCode::Write, path_);
        stream_.setstate(std::ios::badbit);
        return;
    }
    // O_EXCL: a file of that name left by someone else is never written into.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = path_ + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(TempCounter++);
        // Listed for an ending signal before it exists: a signal between
        // the open and the listing would leave it behind.
        signalSlot_ = ListTemporary(temp_);
        // 0666 lets the umask decide, as for any file the program creates.
        fd_ = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            Enlist();
            return;
        }
        const int err = errno;
        UnlistTemporary(signalSlot_);  // not ours: someone else's file, or none
        signalSlot_ = -1;
        errno = err;
        if (errno != EEXIST) break;
    }
    const int err = errno;
    temp_.clear();
    Fail(err);
}

OutFile::~OutFile() {
    if (committed_) return;
    Discard();
    CountFailedWrite();
}

void OutFile::Fail(int err) {
    if (Ok()) error_ = FileFailure(FileErrorCode::Write, path_, std::strerror(err));
    stream_.setstate(std::ios::badbit);
}

void OutFile::Enlist() {
    std::lock_guard<std::mutex> hold(ListLock);
    next_ = Writing;
    if (Writing) Writing->prev_ = this;
    Writing = this;
}

void OutFile::Unlist() {
    if (temp_.empty()) return;  // never enlisted, or already gone
    UnlistTemporary(signalSlot_);
    signalSlot_ = -1;
    std::lock_guard<std::mutex> hold(ListLock);
    if (prev_) prev_->next_ = next_;
    else Writing = next_;
    if (next_) next_->prev_ = prev_;
    prev_ = next_ = nullptr;
}

void OutFile::RemoveUnfinished() {
    std::lock_guard<std::mutex> hold(ListLock);
    for (OutFile* f = Writing; f; f = f->next_) {
        unlink(f->temp_.c_str());
        CountFailedWrite();
    }
}

void OutFile::ForgetAfterFork() {
    std::lock_guard<std::mutex> hold(ListLock);
    for (OutFile* f = Writing; f; f = f->next_)
        if (f->fd_ >= 0) close(f->fd_);
    Writing = nullptr;
    ForgetListedTemporaries();
}

void OutFile::Discard() {
    if (fd_ >= 0) {
        Calls.Close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        Unlist();
        temp_.clear();
    }
}

bool OutFile::Drain() {
    const char* p = pbase();
    const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
    setp(buffer_.get(), buffer_.get() + BufferBytes);
    return WriteOut(p, n);
}

bool OutFile::WriteOut(const char* p, std::size_t left) {
    if (!Ok() || fd_ < 0) return false;
    while (left > 0) {
        const ssize_t n = Calls.Write(fd_, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing and names no reason: the disk is full.
            Fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

int OutFile::overflow(int c) {
    if (!Drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

std::streamsize OutFile::xsputn(const char* s, std::streamsize n) {
    if (!Ok()) return 0;
    std::streamsize done = 0;
    while (done < n) {
        const std::streamsize room = epptr() - pptr();
        if (room == 0 && !Drain()) return done;
        const std::streamsize take = std::min(n - done, epptr() - pptr());
        std::memcpy(pptr(), s + done, static_cast<std::size_t>(take));
        pbump(static_cast<int>(take));
        done += take;
    }
    return done;
}

int OutFile::sync() { return Drain() ? 0 : -1; }

bool OutFile::Write(const void* data, std::size_t n) {
    if (!Ok()) return false;
    // A text as large as the buffer goes to the file as it is, behind what
    // the buffer holds: no copy of it through the buffer.
    if (n >= BufferBytes) {
        if (!Drain() || !WriteOut(static_cast<const char*>(data), n)) return false;
        // The disk starts on it now, while the writer makes its next text:
        // the sync at Commit then waits only for the rest.
        sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
        return true;
    }
    const auto want = static_cast<std::streamsize>(n);
    return xsputn(static_cast<const char*>(data), want) == want && Ok();
}

void OutFile::Abandon() {
    if (committed_) return;
    Discard();
    committed_ = true;
}

std::string OutFile::Commit() {
    if (committed_) return "";
    if (fd_ >= 0) {
        // A full disk often shows only when the buffer is flushed, or on a
        // network file system only at the sync or the close: each is checked.
        if (Ok()) Drain();
        if (Ok() && Calls.Fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
        const int fd = fd_;
        fd_ = -1;
        if (Calls.Close(fd) != 0) Fail(errno);
    }
    // A stream put into a bad state by its writer holds no whole text either.
    if (Ok() && stream_.bad()) Fail(EIO);
    if (Ok() && Calls.Rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
    if (!Ok()) {
        Discard();
        return error_.Text;
    }
    Unlist();
    temp_.clear();
    committed_ = true;
    return "";
}

std::string WriteWholeFile(const std::string& path, const std::string& text) {
    OutFile f(path);
    f.Write(text);
    return f.Commit();
}
