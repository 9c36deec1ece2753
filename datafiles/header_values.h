#pragma once
// A number from a data file's header by its keyword, for ordering a set of
// files (a heating series by its temperature). The header lines of every
// kind are looked at as text, without reading the data:
//   Key = value     keyword headers (VSM FORC files, MicroMag Series 0015)
//   Key     value   MicroMag block headers (Series 0016), one value word
//   Key: value unit Lake Shore headers
//   Key,value,...   VSM csv [Header] lines; INFO,value,Key by the last word
// The keyword matches whole and in any case. The header ends at the first
// data row (a number then a comma), a "[Data]" or "#DATA" line.
#include <string>

struct HeaderNumber {
    bool Found = false;   // the keyword's line was there with a number
    double Value = 0;
    std::string Unit;     // the value's unit where the header gives it (ASCII: degC, K), else ""
    std::string Why;      // when not found: why, for the console
};

// Reads at most the first MaxHeaderBytes of the file; a line of more than
// MaxHeaderLine characters is taken as its first ones.
constexpr std::size_t MaxHeaderBytes = 1 << 20;
constexpr std::size_t MaxHeaderLine = 4096;

HeaderNumber FindHeaderNumber(const std::string& path, const std::string& key);

// The same on the header's text (the file's first lines), for the tests.
HeaderNumber FindHeaderNumberIn(const std::string& text, const std::string& key);
