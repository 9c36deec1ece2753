#pragma once
// A file written under a temporary name beside its final name, and renamed
// over it only once every byte was written, flushed to the disk and closed
// without error. A failed or interrupted write never leaves a half file
// under the final name and never touches the previous good file there.
#include <cstddef>
#include <string>

class AtomicFile {
public:
    // Opens the temporary (path + ".tmp" + process id + "_" + a counter,
    // in path's folder, so that the rename stays on one file system and a
    // glob such as "*.png" does not pick it up). Check Ok() afterwards.
    explicit AtomicFile(std::string path);
    // Removes the temporary when Commit did not succeed.
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Ok() const { return error_.empty(); }
    // "" while all is well, else "Couldn't write PATH: " and the system's reason.
    const std::string& Error() const { return error_; }
    const std::string& Path() const { return path_; }

    // Appends n bytes; false (and Error set) once any write failed.
    bool Write(const void* data, std::size_t n);
    bool Write(const std::string& s) { return Write(s.data(), s.size()); }

    // Flushes, syncs and closes the temporary, then renames it over the
    // final name. Returns "" on success, else the error text; on failure
    // the temporary is gone and the final name untouched.
    std::string Commit();

private:
    void Fail(int err);
    void Discard();

    std::string path_;
    std::string temp_;
    std::string error_;
    std::FILE* file_ = nullptr;
    bool committed_ = false;
};

// Writes text to path through an AtomicFile; "" or the error text.
std::string WriteFileAtomically(const std::string& path, const std::string& text);
