#include "core/shown_text.h"

#include <cctype>

std::string ShownText(const char* b, const char* e) {
    std::size_t n = static_cast<std::size_t>(e - b);
    std::string t = n <= MaxShownText ? std::string(b, n) : std::string(b, MaxShownText - 3) + "...";
    // Control characters (NUL of a sparse file, ESC, BEL, a line end) would
    // act on the console instead of showing.
    for (char& c : t)
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == 127) c = '?';
    return t;
}

std::string Ordinal(unsigned n) {
    const unsigned tens = n % 100, ones = n % 10;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (ones == 1) suffix = "st";
        else if (ones == 2) suffix = "nd";
        else if (ones == 3) suffix = "rd";
    }
    return std::to_string(n) + suffix;
}

std::string LowerCase(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}
