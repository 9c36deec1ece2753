#pragma once
// Small pieces shared by the data-file readers: character access that is safe
// on short words, line skipping, header values that may be "N/A", and the
// bounded growth of the point arrays.
#include <cstdint>
#include <istream>
#include <limits>
#include <string>

struct DataRead;

// Character i of w, or '\0' when w is shorter (keywords are told apart by
// characters at fixed positions, and a short word must not read past its end).
inline char At(const std::string& w, std::size_t i) { return i < w.size() ? w[i] : '\0'; }

// Discards the rest of the current line and its line end. At the end of the
// file this sets eofbit only, so a last line without a line end still counts.
inline void SkipRestOfLine(std::istream& is) {
    is.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}

// Formatted extraction of a header value. Real files write "N/A" where a
// keyword has no value: that is consumed, v keeps its value and the result is
// false. A text that is neither a number nor "N/A" leaves the stream failed
// (result false), exactly as a plain extraction would.
template <typename T>
bool ReadValueOrNA(std::istream& is, T& v) {
    is >> std::ws;
    if (is.peek() == 'N') {
        is.get();
        if (is.peek() == '/') {
            is.get();
            if (is.peek() == 'A') {
                is.get();
                return false;
            }
        }
        is.setstate(std::ios::failbit);
        return false;
    }
    is >> v;
    return !is.fail();
}

// A count in a header, from the text of its value: the whole text (blanks
// around it aside) must be a whole number from lo to hi, plain or with an
// exponent ("4e9" is four thousand million, never 4); anything else is a
// fatal stop naming the file (empty: none), the line that begins `at`
// characters into it, and the text. Without `inRange` the range is only
// named in the message, for a caller that checks it with its own message.
int64_t HeaderCount(const std::string& text, int64_t lo, int64_t hi, const std::string& file, std::uint64_t at,
                    bool inRange = true);

// Whether c can begin a number: a digit, a sign or a point.
bool StartsNumber(int c);

// A count after a header keyword. What begins like a number is read as a
// whole word and checked by HeaderCount; "N/A" and other text are taken as
// ReadValueOrNA takes them (v kept, false; other text fails the stream).
bool ReadCountOrNA(std::istream& is, int64_t& v, int64_t lo, int64_t hi, bool inRange = true);

// A header's count of FORCs, read wide and checked before it is narrowed:
// "70000" or "-1" would otherwise come out of the extraction as 65535.
void CheckForcCount(int64_t count);
// The same for another count of at most 65535, by its name.
void CheckCountOf(int64_t count, const std::string& name);
inline bool ReadValueOrNA(std::istream& is, uint16_t& v) {
    int64_t wide = 0;
    if (!ReadCountOrNA(is, wide, 0, 65535, false)) return false;
    CheckForcCount(wide);
    v = static_cast<uint16_t>(wide);
    return true;
}
inline bool ReadValueOrNA(std::istream& is, uint32_t& v) {
    int64_t wide = 0;
    if (!ReadCountOrNA(is, wide, 0, UINT32_MAX)) return false;
    v = static_cast<uint32_t>(wide);
    return true;
}
inline bool ReadValueOrNA(std::istream& is, int16_t& v) {
    int64_t wide = 0;
    if (!ReadCountOrNA(is, wide, INT16_MIN, INT16_MAX)) return false;
    v = static_cast<int16_t>(wide);
    return true;
}

// Grows the read's point arrays (the points and their corrected copies) for `need`
// points. The request is limited by what the open data file can hold at all
// (every point takes at least four bytes of it), so a header that announces
// an absurd count costs no memory; failing allocation is a fatal stop.
void GrowPointArrays(DataRead& r, uint64_t need);

// The next comma-separated field of f into `field` (without its comma);
// true when a line end or the end of the file ended it.
bool ReadCsvField(std::istream& f, std::string& field);

// Whether s begins with prefix; if so, rest is what follows it.
bool HasPrefix(const std::string& s, const std::string& prefix, std::string& rest);
