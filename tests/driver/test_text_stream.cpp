// CR LF line ends read exactly like LF, across buffer boundaries too.
#include <gtest/gtest.h>

#include <string>

#include "core/text_stream.h"
#include "support/test_support.h"

namespace {

std::string ReadAll(const std::string& bytes) {
    std::string path = MakeTempDir() + "/t.txt";
    WriteFile(path, bytes);
    TextInFile f(path);
    std::string out;
    int c;
    while ((c = f.get()) != std::char_traits<char>::eof()) out.push_back(static_cast<char>(c));
    return out;
}

TEST(TextInFile, DropsCrOnlyBeforeLf) {
    struct { std::string in, out; } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "a\rb"},        // a lone CR is kept
        {"a\r", "a\r"},          // ...also at the very end
        {"\r\r\n", "\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadAll(c.in), c.out) << c.in;
}

TEST(TextInFile, CrLfSplitAcrossBlocks) {
    // Put the CR as the last byte of the first 64 KiB block.
    std::string big(65535, 'x');
    big += "\r\ny\r";
    std::string expect(65535, 'x');
    expect += "\ny\r";
    EXPECT_EQ(ReadAll(big), expect);
}

TEST(TextInFile, FormattedReadingAndUnget) {
    std::string path = MakeTempDir() + "/n.txt";
    WriteFile(path, "12.5,  -3e2\r\nword\r\n");
    TextInFile f(path);
    float a = 0, b = 0;
    char comma = 0;
    f >> a >> comma >> b;
    EXPECT_FLOAT_EQ(a, 12.5f);
    EXPECT_FLOAT_EQ(b, -300.0f);
    std::string rest, word;
    std::getline(f, rest);
    EXPECT_EQ(rest, "");
    f.get();
    f.unget();
    f >> word;
    EXPECT_EQ(word, "word");
}

TEST(TextInFile, OpeningTwiceFails) {
    std::string path = MakeTempDir() + "/o.txt";
    WriteFile(path, "x");
    TextInFile f(path);
    ASSERT_TRUE(f.is_open());
    f.open(path);
    EXPECT_TRUE(f.fail());
    TextInFile missing(path + ".none");
    EXPECT_FALSE(missing.is_open());
    EXPECT_TRUE(missing.fail());
}

}  // namespace
