// The wording of every failed read or write.
#include "core/file_error.h"

#include "core/fatal.h"

FileError FileFailure(FileErrorCode code, const std::string& path, const std::string& reason) {
    switch (code) {
        case FileErrorCode::None: return {};
        // The reason is dropped here, so one passed with Open never shows.
        case FileErrorCode::Open: return {code, "Couldn't open " + path + " for reading"};
        case FileErrorCode::Read: return {code, "Couldn't read " + path + ": " + reason};
        case FileErrorCode::Write:
            if (path.empty()) return {code, "Couldn't write a file with an empty name"};
            return {code, "Couldn't write " + path + ": " + reason};
        case FileErrorCode::Draw: return {code, "Couldn't draw " + path + ": " + reason};
    }
    // Reached only by a value outside the enumerators, which then counts as no failure.
    return {};
}

// Failed() is not asked here: call it only after a failure, as any error ends the run.
void StopOnFileError(const FileError& error) { FatalStop(error.Text); }
