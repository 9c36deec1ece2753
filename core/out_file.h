#pragma once
// A file the program writes: written under a temporary name beside its
// target and renamed over the target only when every write and the close
// succeeded, so a failed or cut-off write never leaves half a file under the
// target's name (an old file of that name then stays as it was).
#include <fstream>
#include <string>

class OutFile {
public:
    explicit OutFile(const std::string& target);
    ~OutFile();  // a temporary file never committed is removed
    OutFile(const OutFile&) = delete;
    OutFile& operator=(const OutFile&) = delete;

    bool is_open() const { return Out.is_open(); }
    std::ostream& Stream() { return Out; }
    // Closes and, when nothing failed, renames the file over its target.
    // False when the file could not be written; the target is then untouched.
    bool Commit();

    // The temporary name: the target's, with this ending.
    static constexpr const char* Ending = ".part";

private:
    std::string Target, Temp;
    std::ofstream Out;
    bool Done = false;
};
