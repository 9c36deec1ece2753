// ExtractFloat against the standard extraction it stands in for: the same
// value (bit for bit), the same stream state and the same characters left,
// for well-formed, malformed and out-of-range numbers, in every stream state,
// and across the block boundaries of the data files' stream.
#include <gtest/gtest.h>

#include <cstring>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/text_stream.h"
#include "datafiles/fast_number.h"
#include "support/test_support.h"

namespace {

// What one extraction leaves behind.
struct Outcome {
    uint32_t bits;
    std::ios::iostate state;
    bool operator==(const Outcome& o) const { return bits == o.bits && state == o.state; }
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    float v;
    std::memcpy(&v, &o.bits, sizeof v);
    return os << "value " << v << " (bits 0x" << std::hex << o.bits << std::dec << "), state "
              << o.state;
}

Outcome Take(std::istream& is, float v) {
    Outcome o;
    std::memcpy(&o.bits, &v, sizeof v);
    o.state = is.rdstate();
    return o;
}

std::string Rest(std::istream& is) {
    is.clear();
    std::string rest;
    for (int c; (c = is.rdbuf()->sbumpc()) != EOF;) rest.push_back(static_cast<char>(c));
    return rest;
}

// Extracts up to three numbers from `text` both ways and compares each step,
// then what is left of the text.
void ExpectSame(const std::string& text) {
    std::istringstream a(text), b(text);
    for (int i = 0; i < 3; ++i) {
        float va = 42.0f, vb = 42.0f;  // a failed extraction may leave the value as it was
        a >> va;
        ExtractFloat(b, vb);
        ASSERT_EQ(Take(a, va), Take(b, vb)) << "extraction " << i << " of \"" << text << "\"";
        if (!a.good()) break;
    }
    EXPECT_EQ(Rest(a), Rest(b)) << "characters left of \"" << text << "\"";
}

TEST(FastNumber, MatchesTheStandardExtraction) {
    const std::string longOne = "1" + std::string(800, '0');
    const std::string tinyOne = "0." + std::string(60, '0') + "1";
    const std::vector<std::string> cases = {
        // as the instruments write them
        "+539.5569E-03", "+1.000000E+03,+2.497298E-03", "-12.5, 0.3", "+0.000000E+00", "  -12.5",
        "1 2 3", "\n\t\v\f\r 5",
        // signs, points, exponents
        "1", "-1", "+1", "+", "-", ".", "+.", "-.", ".5", "5.", "-.5e1", "1e", "1e+", "1e-", "1E5",
        "1e5x", "1ee5", "1e5e5", "1e5.5", "1.2.3", "1..2", "--1", "+-1", "-+1", "e5", ".e5", "5.e3",
        "1e+5", "1e-5", "1e0000000000000000001", "1e-99999999999", "1e99999999999",
        // zeros
        "0", "-0", "+0", "0000", "000.000", "00012", "0e0", "0e", "-0.0e-5", "0.", ".0", "-.0",
        // not numbers at all
        "", " ", "\n \n", "abc", ",5", "x1", "inf", "-inf", "nan", "NaN", "infinity", "0x1p3",
        "0x10", "1,5", "12abc",
        // float range: overflow, the largest float, underflow and subnormals
        "1e39", "-1e39", "3.4028235e38", "3.40282357e38", "3.4028236e38", "-3.4028236e38",
        "1.17549435e-38", "1.1754942e-38", "1e-38", "1e-45", "1.4e-45", "7e-46", "1e-46", "1e-50",
        "-1e-50", "0.0000000000000000000000000000000000000000000001",
        // rounding: ties to even, long mantissas
        "16777217", "16777219", "1.00000005960464477539062500", "1.000000059604644775390625001",
        "0.1", "2.5e-3", "9999999999999999999999999999", "12345678901234567890123456789012345678901234567890",
        longOne, tinyOne, longOne + "e-800", "-" + tinyOne + "e61"};
    // Each also followed by characters that end it or might continue it.
    for (const std::string& c : cases)
        for (const char* after : {"", " ", ",", "x", "\n7", "e", "E", "+", "-", ".", "5", "i"})
            ExpectSame(c + after);
}

// Short texts over the characters a number is made of, in every order.
TEST(FastNumber, MatchesOnManyShortTexts) {
    const char alphabet[] = "0123456789+-.eE ,\nx";
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> len(0, 12), pick(0, sizeof alphabet - 2);
    for (int i = 0; i < 20000; ++i) {
        std::string s;
        for (int n = len(rng); n > 0; --n) s.push_back(alphabet[pick(rng)]);
        ExpectSame(s);
        if (HasFatalFailure()) return;
    }
}

// A decimal point of ',' and no skipping of white space: the standard rules
// of that stream apply, also after the locale changes again.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(FastNumber, FollowsTheStreamsLocaleAndFlags) {
    const std::locale comma(std::locale::classic(), new CommaPoint);
    std::istringstream a("1,5 2.5 3,5"), b("1,5 2.5 3,5");
    a.imbue(comma);
    b.imbue(comma);
    float va = 0, vb = 0;
    a >> va;
    ExtractFloat(b, vb);
    EXPECT_EQ(Take(a, va), Take(b, vb));
    EXPECT_EQ(vb, 1.5f);
    // Back to the classic point: "2.5" is read as a whole again.
    a.imbue(std::locale::classic());
    b.imbue(std::locale::classic());
    a >> va;
    ExtractFloat(b, vb);
    EXPECT_EQ(Take(a, va), Take(b, vb));
    EXPECT_EQ(vb, 2.5f);
    // A stream that copies the format of another takes its locale too.
    std::istringstream c("3,5");
    c.copyfmt(a);
    c.imbue(comma);
    std::istringstream d("3,5");
    d.copyfmt(c);
    float vc = 0, vd = 0;
    c >> vc;
    ExtractFloat(d, vd);
    EXPECT_EQ(Take(c, vc), Take(d, vd));
    EXPECT_EQ(vd, 3.5f);

    std::istringstream e(" 7"), f(" 7");
    e >> std::noskipws;
    f >> std::noskipws;
    float ve = 42, vf = 42;
    e >> ve;
    ExtractFloat(f, vf);
    EXPECT_EQ(Take(e, ve), Take(f, vf));
    EXPECT_TRUE(f.fail());
}

TEST(FastNumber, LeavesAFailedStreamAlone) {
    for (std::ios::iostate pre : {std::ios::failbit, std::ios::eofbit, std::ios::badbit}) {
        std::istringstream a("5"), b("5");
        a.setstate(pre);
        b.setstate(pre);
        float va = 42, vb = 42;
        a >> va;
        ExtractFloat(b, vb);
        EXPECT_EQ(Take(a, va), Take(b, vb)) << "state before " << pre;
        EXPECT_EQ(vb, 42);
        EXPECT_EQ(Rest(a), Rest(b));
    }
}

TEST(FastNumber, ThrowsWhereTheStreamAsksForIt) {
    std::istringstream a("x"), b("x");
    a.exceptions(std::ios::failbit);
    b.exceptions(std::ios::failbit);
    float va = 42, vb = 42;
    EXPECT_THROW(a >> va, std::ios::failure);
    EXPECT_THROW(ExtractFloat(b, vb), std::ios::failure);
    EXPECT_EQ(va, vb);
}

// Counts the flushes of the tied stream, which come before the extraction.
struct Counter : std::streambuf {
    int syncs = 0;
    int sync() override {
        ++syncs;
        return 0;
    }
};

TEST(FastNumber, FlushesTheTiedStream) {
    Counter ca, cb;
    std::ostream ta(&ca), tb(&cb);
    std::istringstream a("1"), b("1");
    a.tie(&ta);
    b.tie(&tb);
    float va = 0, vb = 0;
    a >> va;
    ExtractFloat(b, vb);
    EXPECT_EQ(ca.syncs, cb.syncs);
    EXPECT_EQ(Take(a, va), Take(b, vb));
}

// The data files' stream refills a block of 64 KiB at a time and drops the CR
// of each CR LF. A whole file is read both ways, number after number (a
// character that stops a number is taken with get()), with numbers, CRs and
// line ends placed across the block boundaries.
TEST(FastNumber, ReadsAWholeDataFileTheSameWay) {
    std::string text;
    const std::vector<std::string> pieces = {"+1.000000E+03", ",", "-2.497298E-03", "\r\n", "\n",
                                             "  ",            "1e", "+",            "\r",   ".5",
                                             "abc",           "0",  "-",            "\t"};
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    for (std::size_t boundary : {std::size_t{1} << 16, std::size_t{2} << 16, std::size_t{3} << 16}) {
        while (text.size() + 40 < boundary) text += pieces[pick(rng)];
        // From a few characters before the boundary to a few after it.
        text += std::string(boundary - text.size() - 6, ' ');
        text += "+1.234567E-03\r\n-5.5e1\r";
    }
    text += "\n+7.5";  // a number that ends the file
    const std::string path = MakeTempDir() + "/numbers.frc";
    WriteFile(path, text);

    TextInFile a(path), b(path);
    ASSERT_TRUE(a.good() && b.good());
    for (int step = 0;; ++step) {
        float va = 42, vb = 42;
        a >> va;
        ExtractFloat(b, vb);
        ASSERT_EQ(Take(a, va), Take(b, vb)) << "number " << step;
        if (a.eof()) break;
        if (a.fail()) {
            a.clear();
            b.clear();
            ASSERT_EQ(a.get(), b.get()) << "after number " << step;
        }
    }
    EXPECT_EQ(Rest(a), Rest(b));
}

}  // namespace
