#pragma once
// Input text files read the way a Windows text stream reads them: a CR
// directly before LF is dropped, so CR LF files behave exactly like LF files.
#include <cstdint>
#include <fstream>
#include <istream>
#include <streambuf>
#include <string>

// Stream buffer that pulls blocks from a file and drops each CR that stands
// directly before an LF. A CR at the end of a block is held back until the
// next block shows whether an LF follows.
class CrLfFilterBuf : public std::streambuf {
public:
    explicit CrLfFilterBuf(std::streambuf* source = nullptr);
    void SetSource(std::streambuf* source);
    // Characters passed on since the source was set: where the reader stands.
    std::uint64_t Consumed() const { return Delivered - static_cast<std::uint64_t>(egptr() - gptr()); }

protected:
    int_type underflow() override;

private:
    static constexpr std::size_t BlockSize = 1 << 16;
    std::streambuf* Source;
    char Buffer[1 + BlockSize];  // [0] keeps the last character for putback
    bool HeldCR = false;  // a CR read last time, not yet passed on
    std::uint64_t Delivered = 0;  // characters put into the get area so far
};

// The file stream every text input of the program uses (the script, data files).
class TextInFile : public std::istream {
public:
    TextInFile();
    explicit TextInFile(const std::string& name);
    // Opening an already open stream fails (sets failbit), as for std::ifstream.
    void open(const std::string& name);
    bool is_open() const { return File.is_open(); }
    void close();
    // Characters read since the file was opened (CR LF counting as one).
    std::uint64_t Consumed() const { return Filter.Consumed(); }

private:
    std::filebuf File;
    CrLfFilterBuf Filter;
};
