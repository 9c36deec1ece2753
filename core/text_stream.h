#pragma once
// Input text files read the way a Windows text stream reads them: a CR
// directly before LF is dropped, so CR LF files behave exactly like LF files.
// Lines are bounded: every word and line any reader takes from such a file
// fits in MaxTextLine characters, or the run stops naming the file and line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <istream>
#include <streambuf>
#include <string>

#include "core/shown_text.h"

// Longest line of a script or a data file, in characters without its line
// end. No instrument or script writes lines near it; a longer line is a
// fatal stop, not a memory sink.
constexpr std::size_t MaxTextLine = 65536;

// Stream buffer that pulls blocks from a file and drops each CR that stands
// directly before an LF. A CR at the end of a block is held back until the
// next block shows whether an LF follows.
class CrLfFilterBuf : public std::streambuf {
public:
    explicit CrLfFilterBuf(std::streambuf* source = nullptr);
    // `name` is the file's name for the message of a line over the limit;
    // without `bounded` lines of any length pass.
    void SetSource(std::streambuf* source, const std::string& name = "", bool bounded = false);
    // Characters passed on since the source was set: where the reader stands.
    std::uint64_t Consumed() const { return Delivered - static_cast<std::uint64_t>(egptr() - gptr()); }
    // The next line when it lies whole in the buffer: b..e without its line
    // end, which is consumed; valid until the buffer is next refilled. False
    // (nothing consumed) when no line end is buffered.
    bool TakeBufferedLine(const char*& b, const char*& e) {
        const void* lf = std::memchr(gptr(), '\n', static_cast<std::size_t>(egptr() - gptr()));
        if (!lf) return false;
        b = gptr();
        e = static_cast<const char*>(lf);
        gbump(static_cast<int>(e - b + 1));
        return true;
    }
    const std::string& Name() const { return FileName; }

protected:
    int_type underflow() override;

private:
    static constexpr std::size_t BlockSize = 1 << 16;
    // A line that lies wholly inside one block is shorter than the block, so
    // only the lines that cross a block's edge need counting.
    static_assert(MaxTextLine >= BlockSize, "a line inside one block must be within the limit");
    void CheckLines(const char* data, std::size_t n);
    void KeepHead(const char* b, std::size_t n);

    std::streambuf* Source;
    char Buffer[1 + BlockSize];  // [0] keeps the last character for putback
    bool HeldCR = false;  // a CR read last time, not yet passed on
    std::uint64_t Delivered = 0;  // characters put into the get area so far
    std::string FileName;
    bool Bounded = false;
    std::uint64_t RunStart = 0;   // where the line not yet ended begins
    std::uint64_t RunLength = 0;  // its characters passed on so far
    char Head[MaxShownText + 1];  // its first characters, for the message
    std::size_t HeadLength = 0;
};

// The file stream every text input of the program uses (the script, data files).
// A line over the limit, and a failed read of the file, stop the run from
// inside the read; the stream lets that stop through (its exceptions include
// badbit), so in builds where the stop is an exception it still ends the run
// instead of failing the stream.
class TextInFile : public std::istream {
public:
    TextInFile();
    explicit TextInFile(const std::string& name, bool bounded = true);
    // Opening an already open stream fails (sets failbit), as for std::ifstream.
    void open(const std::string& name, bool bounded = true);
    bool is_open() const { return File.is_open(); }
    void close();
    // Characters read since the file was opened (CR LF counting as one).
    std::uint64_t Consumed() const { return Filter.Consumed(); }
    // A whole buffered line without a copy (see CrLfFilterBuf), only while
    // the stream is good; else the caller reads the line through the stream.
    bool TakeBufferedLine(const char*& b, const char*& e) { return good() && Filter.TakeBufferedLine(b, e); }
    // The name the file was opened by.
    const std::string& Name() const { return Filter.Name(); }

private:
    std::filebuf File;
    CrLfFilterBuf Filter;
};

// The number of the line that begins `start` characters into the file, found
// by reading the file again (only done for a message).
std::uint64_t LineNumberAt(const std::string& fileName, std::uint64_t start);

// Fatal stop for the line of file `name` that begins `start` characters into
// it and runs past MaxTextLine; [b, e) is its beginning, shown cut short.
[[noreturn]] void LongLineStop(const std::string& name, std::uint64_t start, const char* b, const char* e);
