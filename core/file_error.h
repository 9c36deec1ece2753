#pragma once
// A failed read or write of a file, as a code and its text. Every reader and
// writer makes its failure here, so the wording of a failure is kept in one
// place and callers decide on the code, never on the words.
#include <string>

enum class FileErrorCode {
    None,   // all is well
    Open,   // the file could not be opened for reading
    Read,   // reading an open file failed
    Write,  // the file could not be written (the disk, the folder, the size)
    Draw,   // the drawing library failed before anything reached the file
};

struct FileError {
    FileErrorCode Code = FileErrorCode::None;
    std::string Text;  // "" while all is well
    bool Failed() const { return Code != FileErrorCode::None; }
};

// The failure of path with the given code and reason: "Couldn't open PATH for
// reading", "Couldn't read PATH: REASON", "Couldn't write PATH: REASON" (a
// file with no name: "Couldn't write a file with an empty name"), "Couldn't
// draw PATH: REASON".
FileError FileFailure(FileErrorCode code, const std::string& path, const std::string& reason = "");

// A reader cannot go on without its file: stops the run with the failure's text.
[[noreturn]] void StopOnFileError(const FileError& error);
