#include "datafiles/data_line.h"

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/fatal.h"
#include "core/script.h"

namespace {
inline bool Blank(char c) { return c == ' ' || c == '\t'; }
inline bool Digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ReadDataLine(TextInFile& f, DataLine& l, std::vector<char>& room) {
    l.start = f.Consumed();
    // Nearly every line lies whole in the stream's buffer: taken there, with
    // no copy and no stream call (a line there is within the limit: the
    // buffer checks every block it takes in).
    if (f.TakeBufferedLine(l.b, l.e)) return true;
    // One more than the longest line, for the line end; the extra character
    // tells a line of exactly MaxDataLine characters from a longer one.
    if (room.size() < MaxDataLine + 2) room.resize(MaxDataLine + 2);
    char* const buf = room.data();
    f.getline(buf, MaxDataLine + 1);
    const std::streamsize n = f.gcount();
    if (f.fail()) {
        if (n == 0 && f.eof()) return false;
        if (!f.eof()) {
            f.clear();
            l.b = buf;
            l.e = buf + n;
            LongLineStop(f.Name(), l.start, l.b, l.e);
        }
    }
    // A line end was consumed unless the file ended first.
    std::size_t len = static_cast<std::size_t>(n) - (f.eof() ? 0 : 1);
    l.b = buf;
    l.e = buf + len;
    return true;
}

bool AllBlank(const DataLine& l) {
    for (const char* p = l.b; p < l.e; ++p)
        if (!Blank(*p)) return false;
    return true;
}

void BadDataLine(const DataLine& l, const std::string& what) {
    const std::string& name = TheScript->AGMFileName;
    FatalStop("Bad data line " + std::to_string(LineNumberAt(name, l.start)) + " of " + name +
              ", " + what + ": " + ShownText(l.b, l.e));
}

bool ParseNumber(const char*& p, const char* e, float& v) {
    const char* q = p;
    while (q < e && Blank(*q)) ++q;
    const char* num = q < e && *q == '+' ? q + 1 : q;  // from_chars takes no '+'
    const char* digits = num < e && *num == '-' && num == q ? num + 1 : num;
    // Digits or a point must follow the sign: no "inf", "nan", "+-1".
    if (digits >= e || !(Digit(*digits) || *digits == '.')) return false;
    float r;
    std::from_chars_result got = std::from_chars(num, e, r);
    if (got.ec == std::errc::result_out_of_range) {
        // Tiny values come out as strtof gives them; too large ones are refused.
        std::string text(num, got.ptr);
        r = std::strtof(text.c_str(), nullptr);
    } else if (got.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(r)) return false;
    q = got.ptr;
    // "0x10" or "1.5.2" is no number: what could go on a number must not
    // follow it (another separator than a comma is the caller's to name).
    if (q < e && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '.' || *q == '+' || *q == '-'))
        return false;
    while (q < e && Blank(*q)) ++q;
    v = r;
    p = q;
    return true;
}

void ParseField(const DataLine& l, const char*& p, float& v, const char* name) {
    if (ParseNumber(p, l.e, v)) return;
    const char* b = p;
    while (b < l.e && Blank(*b)) ++b;
    const char* end = b;
    while (end < l.e && *end != ',') ++end;
    if (b == end) BadDataLine(l, std::string("no ") + name);
    BadDataLine(l, std::string(name) + " " + ShownText(b, end) + " is not a finite number");
}

bool ParseComma(const char*& p, const char* e) {
    const char* q = p;
    while (q < e && Blank(*q)) ++q;
    if (q >= e || *q != ',') return false;
    p = q + 1;
    return true;
}
