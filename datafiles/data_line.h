#pragma once
// Data lines read whole and parsed inside themselves: a line that lacks a
// field stops the run there instead of reading on into the next line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text_stream.h"

// Longest data line read, in characters without its line end. No instrument
// writes lines near it; a longer line is a fatal stop, not a memory sink.
constexpr std::size_t MaxDataLine = 65536;
// Longest piece of read text shown in a message; longer text ends in "...".
constexpr std::size_t MaxShownText = 80;

struct DataLine {
    const char* b = nullptr;  // the text, without its line end
    const char* e = nullptr;
    std::uint64_t start = 0;  // characters of the file before the line
};

// Reads the next line of f into l; false at the end of the file (no line).
// A line over MaxDataLine is a fatal stop naming the file and the line.
bool ReadDataLine(TextInFile& f, DataLine& l);

// The number of the line that begins `start` characters into the file, found
// by reading the file again (only done for a message).
std::uint64_t LineNumberAt(const std::string& fileName, std::uint64_t start);

// Text for a message: at most MaxShownText characters, else cut with "...";
// control characters show as '?'.
std::string ShownText(const char* b, const char* e);
inline std::string ShownText(const std::string& s) { return ShownText(s.data(), s.data() + s.size()); }

// Fatal stop for a data line of the open data file that cannot be read.
[[noreturn]] void BadDataLine(const DataLine& l, const std::string& what);

// A number at p, after blanks, with its sign; blanks after it are passed
// over too. False (p unchanged) when there is no finite number there.
bool ParseNumber(const char*& p, const char* e, float& v);

// ParseNumber, or a fatal stop for line l: "no NAME" when the field is empty,
// "NAME is not a finite number: TEXT" otherwise.
void ParseField(const DataLine& l, const char*& p, float& v, const char* name);

// A comma at p, after blanks; consumed when there.
bool ParseComma(const char*& p, const char* e);
