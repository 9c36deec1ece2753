#pragma once
// Data lines read whole and parsed inside themselves: a line that lacks a
// field stops the run there instead of reading on into the next line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/shown_text.h"
#include "core/text_stream.h"

// Longest data line read: the limit of every line of text read.
constexpr std::size_t MaxDataLine = MaxTextLine;

struct DataLine {
    const char* b = nullptr;  // the text, without its line end
    const char* e = nullptr;
    std::uint64_t start = 0;  // characters of the file before the line
};

// Reads the next line of f into l; false at the end of the file (no line).
// A line over MaxDataLine is a fatal stop naming the file and the line.
// A line that crosses the edge of the stream's buffer is copied into room
// (grown on first use). l's text is valid until the next read from f:
// parse it before reading on.
bool ReadDataLine(TextInFile& f, DataLine& l, std::vector<char>& room);

// True when the line holds nothing but blanks (or nothing at all): an end of
// a segment in the kinds that end segments with an empty line.
bool AllBlank(const DataLine& l);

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
