// Float extraction straight from the stream buffer.
//
// `is >> v` skips white space, then collects the characters that can belong
// to a number (sign, digits, one decimal point, one exponent mark with its
// sign) and hands the collected text to strtof; a text that does not convert
// as a whole gives 0 and failbit, one out of float range the largest float
// and failbit. Here a plain number (what the instruments write) is converted
// by std::from_chars right in the stream's buffer: correctly rounded, as
// strtof is, and it ends where the collection would end. Anything else is
// collected by the same rules, character by character, and what from_chars
// cannot settle alone (a malformed text, out of range, a tiny value) is
// converted by the standard extraction itself, from the collected text.
#include "datafiles/fast_number.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <streambuf>
#include <string>

namespace {

using Traits = std::char_traits<char>;

// Per stream, whether its numbers use the classic locale's facets, found out
// on first use and forgotten when the stream gets another locale.
const int Slot = std::ios_base::xalloc();
enum : long { Unknown = 0, Classic = 1, Other = 2, Watched = 4 };

void Forget(std::ios_base::event ev, std::ios_base& ios, int slot) {
    if (ev == std::ios_base::imbue_event || ev == std::ios_base::copyfmt_event)
        ios.iword(slot) &= Watched;
}

bool ClassicFacets(const std::locale& loc) {
    static const std::locale classic = std::locale::classic();
    return &std::use_facet<std::ctype<char>>(loc) == &std::use_facet<std::ctype<char>>(classic) &&
           &std::use_facet<std::numpunct<char>>(loc) == &std::use_facet<std::numpunct<char>>(classic) &&
           &std::use_facet<std::num_get<char>>(loc) == &std::use_facet<std::num_get<char>>(classic);
}

bool ClassicNumbers(std::istream& is) {
    long& w = is.iword(Slot);
    if ((w & ~Watched) == Unknown) {
        if (!(w & Watched)) {
            is.register_callback(Forget, Slot);
            w |= Watched;
        }
        w |= ClassicFacets(is.getloc()) ? Classic : Other;
    }
    return (w & ~Watched) == Classic;
}

// The classic locale's white space.
inline bool Space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The stream buffer's get area, reached the one way the language allows for
// a class that is not our own: through pointers to its protected members.
struct GetArea : std::streambuf {
    static const char* Next(std::streambuf* sb) { return (sb->*&GetArea::gptr)(); }
    static const char* End(std::streambuf* sb) { return (sb->*&GetArea::egptr)(); }
    static void Take(std::streambuf* sb, int n) { (sb->*&GetArea::gbump)(n); }
};

// Characters of the get area, without consuming them; its end reads as the
// end of the input (the caller then starts again on the stream itself).
struct AreaCursor {
    const char* p;
    const char* end;
    int Get() const { return p < end ? Traits::to_int_type(*p) : Traits::eof(); }
    void Next() { ++p; }
};

// Characters of the stream, consumed as they are passed.
struct StreamCursor {
    explicit StreamCursor(std::streambuf* b) : sb(b), c(b->sgetc()) {}
    std::streambuf* sb;
    int c;
    int Get() const { return c; }
    void Next() { c = sb->snextc(); }
};

// The collected text, for the characters read from the stream itself: short
// numbers stay on the stack.
class Text {
public:
    void Add(char c) {
        if (Len < sizeof Short) {
            Short[Len++] = c;
            return;
        }
        if (Long.empty()) Long.assign(Short, Len);
        Long.push_back(c);
    }
    const char* Begin() const { return Long.empty() ? Short : Long.data(); }
    const char* End() const { return Begin() + (Long.empty() ? Len : Long.size()); }

private:
    char Short[48];
    std::size_t Len = 0;
    std::string Long;
};

// The characters of the get area stay where they are.
struct NoText {
    void Add(char) {}
};

// Passes over the characters that can belong to a number, as the standard
// extraction collects them: a sign, digits with at most one decimal point,
// then, after a digit, one exponent mark with an optional sign and digits.
// Returns whether the input ended right after them.
template <typename Cursor, typename Sink>
bool Collect(Cursor& in, Sink& t) {
    const int eof = Traits::eof();
    int c = in.Get();
    if (c == '+' || c == '-') {
        t.Add(static_cast<char>(c));
        in.Next();
        c = in.Get();
    }
    bool mantissa = false;
    while (c == '0') {  // leading zeros count as one
        if (!mantissa) t.Add('0');
        mantissa = true;
        in.Next();
        c = in.Get();
    }
    bool point = false, exponent = false;
    while (c != eof) {
        if (c >= '0' && c <= '9') {
            t.Add(static_cast<char>(c));
            mantissa = true;
        } else if (c == '.' && !point && !exponent) {
            t.Add('.');
            point = true;
        } else if ((c == 'e' || c == 'E') && !exponent && mantissa) {
            t.Add('e');
            exponent = true;
            in.Next();
            c = in.Get();
            if (c == eof) break;
            if (c != '+' && c != '-') continue;  // look at this character again
            t.Add(static_cast<char>(c));
        } else {
            break;
        }
        in.Next();
        c = in.Get();
    }
    return c == eof;
}

inline bool Digit(char c) { return c >= '0' && c <= '9'; }

// The characters the standard extraction may collect into a number.
inline bool NumberChar(char c) {
    return Digit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Whether a number's mantissa (up to its exponent mark) has zeros only: its
// value is then an exact zero, never an underflow.
bool ZeroMantissa(const char* p, const char* e) {
    for (; p < e && *p != 'e' && *p != 'E'; ++p)
        if (*p >= '1' && *p <= '9') return false;
    return true;
}

// The value of the collected characters b..e as strtof gives it; returns
// whether the conversion fails (the standard extraction then sets failbit).
bool Convert(const char* b, const char* e, float& v) {
    if (b == e) {  // nothing that can begin a number
        v = 0;
        return true;
    }
    const char* digits = *b == '+' ? b + 1 : b;  // from_chars takes no '+'
    float r;
    const std::from_chars_result got = std::from_chars(digits, e, r);
    if (got.ec == std::errc() && got.ptr == e) {
        if (std::isnormal(r)) {
            v = r;
            return false;
        }
        if (r == 0 && ZeroMantissa(digits, e)) {
            v = r;
            return false;
        }
    }
    // Out of range, tiny or malformed: the standard extraction decides.
    std::istringstream rest(std::string(b, e));
    rest.imbue(std::locale::classic());
    rest >> v;
    return rest.fail();
}

}  // namespace

void ExtractFloat(std::istream& is, float& v) {
    std::streambuf* sb = is.rdbuf();
    if (!sb || !is.good() || is.tie() || !(is.flags() & std::ios::skipws) || is.exceptions() ||
        !ClassicNumbers(is)) {
        is >> v;
        return;
    }
    // Mostly the number and the white space before it lie in the get area:
    // they are read there and taken at once.
    const char* const area = GetArea::Next(sb);
    const char* const areaEnd = GetArea::End(sb);
    const char* first = area;
    while (first < areaEnd && Space(*first)) ++first;
    if (first < areaEnd && areaEnd - area <= INT_MAX) {
        // A plain number: digits or a point after the sign, and after it a
        // character that the standard extraction would not collect either
        // (so it collects exactly what from_chars took). Its value is
        // normal or an exact zero, as strtof gives it.
        const char* digits = first + (*first == '+' || *first == '-');
        if (digits < areaEnd && (Digit(*digits) || *digits == '.')) {
            float r;
            const std::from_chars_result got = std::from_chars(first + (*first == '+'), areaEnd, r);
            if (got.ec == std::errc() && got.ptr < areaEnd && !NumberChar(*got.ptr) &&
                (std::isnormal(r) || (r == 0 && ZeroMantissa(digits, got.ptr)))) {
                v = r;
                GetArea::Take(sb, static_cast<int>(got.ptr - area));
                return;
            }
        }
        AreaCursor a{first, areaEnd};
        NoText none;
        if (!Collect(a, none)) {
            const bool fail = Convert(first, a.p, v);
            GetArea::Take(sb, static_cast<int>(a.p - area));
            if (fail) is.setstate(std::ios::failbit);
            return;
        }
    }

    // Otherwise character by character, with the stream buffer refilling.
    StreamCursor in(sb);
    while (in.c != Traits::eof() && Space(in.c)) in.Next();
    if (in.c == Traits::eof()) {
        is.setstate(std::ios::eofbit | std::ios::failbit);  // v is left as it was
        return;
    }
    Text t;
    const bool atEof = Collect(in, t);
    std::ios::iostate err = Convert(t.Begin(), t.End(), v) ? std::ios::failbit : std::ios::goodbit;
    if (atEof) err |= std::ios::eofbit;
    if (err) is.setstate(err);
}
