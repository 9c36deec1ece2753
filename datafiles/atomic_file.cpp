// Temporary-then-rename writing, shared by every writer of result files.
#include "datafiles/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

// Two writers in one process (or one retried after a crash left a
// temporary) never share a temporary name.
std::atomic<unsigned> TempCounter{0};

std::string Reason(int err) { return std::strerror(err); }

}  // namespace

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {
    if (path_.empty()) {
        error_ = "Couldn't write a file with an empty name";
        return;
    }
    // O_EXCL: a file of that name left by someone else is never written into.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp_ = path_ + ".tmp" + std::to_string(getpid()) + "_" + std::to_string(TempCounter++);
        // 0666 lets the umask decide, as for any file the program creates.
        const int fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            const int err = errno;
            temp_.clear();
            Fail(err);
            return;
        }
        file_ = fdopen(fd, "wb");
        if (!file_) {
            const int err = errno;
            close(fd);
            Discard();
            Fail(err);
        }
        return;
    }
    temp_.clear();
    Fail(EEXIST);
}

AtomicFile::~AtomicFile() {
    if (!committed_) Discard();
}

void AtomicFile::Fail(int err) {
    if (error_.empty()) error_ = "Couldn't write " + path_ + ": " + Reason(err);
}

void AtomicFile::Discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}

bool AtomicFile::Write(const void* data, std::size_t n) {
    if (!Ok() || !file_) return false;
    if (n == 0) return true;
    errno = 0;
    if (std::fwrite(data, 1, n, file_) != n) {
        Fail(errno ? errno : EIO);
        return false;
    }
    return true;
}

std::string AtomicFile::Commit() {
    if (committed_) return error_;
    if (Ok() && file_) {
        // A full disk often shows only when the buffer is flushed, or on a
        // network file system only at close: every step is checked.
        errno = 0;
        if (std::fflush(file_) != 0) Fail(errno ? errno : EIO);
        if (Ok() && fsync(fileno(file_)) != 0 && errno != EINVAL && errno != EROFS) Fail(errno);
        std::FILE* f = file_;
        file_ = nullptr;
        errno = 0;
        if (std::fclose(f) != 0) Fail(errno ? errno : EIO);
    }
    if (Ok() && std::rename(temp_.c_str(), path_.c_str()) != 0) Fail(errno);
    if (!Ok()) {
        Discard();
        return error_;
    }
    temp_.clear();
    committed_ = true;
    return error_;
}

std::string WriteFileAtomically(const std::string& path, const std::string& text) {
    AtomicFile f(path);
    f.Write(text);
    return f.Commit();
}
