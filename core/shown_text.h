#pragma once
// Read text as messages show it: a line of a file may be 64 KB long and hold
// any byte, a message must stay one short, printable line.
#include <cstddef>
#include <string>

// Longest piece of read text shown in a message; longer text ends in "...".
constexpr std::size_t MaxShownText = 80;

// Text for a message: at most MaxShownText characters, else cut with "...";
// control characters show as '?'.
std::string ShownText(const char* b, const char* e);
inline std::string ShownText(const std::string& s) { return ShownText(s.data(), s.data() + s.size()); }

// One character read, as a message or an echo mark shows it.
inline std::string ShownChar(int c) {
    const char ch = static_cast<char>(c);
    return ShownText(&ch, &ch + 1);
}

// s with its ASCII letters in lower case, for names matched in any case.
std::string LowerCase(std::string s);

// n as an English ordinal: "1st", "2nd", "3rd", "4th", "11th", "22nd".
std::string Ordinal(unsigned n);
