// Counts in data-file headers are read as whole words: an extraction into an
// integer would take "4e9" as 4 and "-1" as 4294967295 without a word.
#include <charconv>
#include <cmath>
#include <istream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "core/text_stream.h"
#include "datafiles/reader_support.h"

// Where the text stands, for the message: "line N of FILE" when it comes
// from a file.
static std::string Where(const std::string& file, std::uint64_t at) {
    if (file.empty()) return "the header";
    return "line " + std::to_string(LineNumberAt(file, at)) + " of " + file;
}

int64_t HeaderCount(const std::string& text, int64_t lo, int64_t hi, const std::string& file, std::uint64_t at,
                    bool inRange) {
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && (*b == ' ' || *b == '\t')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t')) --e;
    const char* num = b < e && *b == '+' ? b + 1 : b;  // from_chars takes no '+'
    double v = 0;
    const std::from_chars_result got = std::from_chars(num, e, v);
    const bool whole = num < e && got.ec == std::errc() && got.ptr == e && std::isfinite(v) && v == std::floor(v);
    // Beyond 2^62 a count is no count, whatever range it is checked against later.
    const bool within = inRange ? v >= static_cast<double>(lo) && v <= static_cast<double>(hi) : std::fabs(v) <= 0x1p62;
    if (!whole || !within)
        FatalStop("Bad count in " + Where(file, at) + ": " + ShownText(b, e) + " (a whole number from " +
                  std::to_string(lo) + " to " + std::to_string(hi) + " is needed)");
    return static_cast<int64_t>(v);
}

bool StartsNumber(int c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

bool ReadCountOrNA(std::istream& is, int64_t& v, int64_t lo, int64_t hi, bool inRange) {
    is >> std::ws;
    const TextInFile* file = dynamic_cast<const TextInFile*>(&is);
    const std::uint64_t at = file ? file->Consumed() : 0;
    // "N/A" and text that is no number at all go the way of ReadValueOrNA.
    if (!StartsNumber(is.peek())) {
        float none = 0;
        return ReadValueOrNA(is, none);
    }
    std::string word;
    is >> word;
    v = HeaderCount(word, lo, hi, file ? file->Name() : std::string(), at, inRange);
    return true;
}
