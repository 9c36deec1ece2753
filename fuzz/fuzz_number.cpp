// Fuzz target: the data readers' float extraction against the stream's own.
// Both read the same text number after number; after each extraction the
// value (bit for bit), the stream state and the characters left must agree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "datafiles/fast_number.h"

namespace {

bool SameValue(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

[[noreturn]] void Differ(const std::string& text, int n, const char* what) {
    std::fprintf(stderr, "ExtractFloat differs from >> in %s at number %d of \"%s\"\n", what, n,
                 text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream fast(text), plain(text);
    // Both start from the same value: a failed extraction may keep it.
    float a = 1.5f, b = 1.5f;
    for (int n = 0; n < 64; ++n) {
        ExtractFloat(fast, a);
        plain >> b;
        if (fast.rdstate() != plain.rdstate()) Differ(text, n, "the stream state");
        if (!SameValue(a, b)) Differ(text, n, "the value");
        fast.clear();
        plain.clear();
        if (fast.tellg() != plain.tellg()) Differ(text, n, "the characters consumed");
        if (plain.peek() == std::char_traits<char>::eof()) break;
        // Past what neither could take, so that the next number is tried.
        fast.get();
        plain.get();
    }
    return 0;
}
