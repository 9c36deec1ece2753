// CR LF line ends read exactly like LF, across buffer boundaries too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// Lines are bounded in the stream itself, for every way of reading; the
// stop names the file and the line, also for a line that starts in one block
// and ends past the next, and for a last line without a line end.
TEST(TextInFile, LinesOverTheLimitStop) {
    struct Case {
        std::string text;
        char how;          // w words, l getline, c characters
        int line;          // the line that stops; 0: read to the end
        std::string shown;  // the start of that line in the message
    };
    const std::string at(65536, 'x');
    const std::string over = at + "x";
    const std::string lead(40000, 'a');
    const std::string cut = std::string(77, 'x') + "...";
    const std::vector<Case> cases = {
        {"a\n" + at + "\nb\n", 'w', 0, ""},
        {"a\n" + at, 'l', 0, ""},
        {"a\n" + over + "\nb\n", 'w', 2, cut},
        {"a\n" + over, 'l', 2, cut},
        {lead + "\n" + over + "\n", 'c', 2, cut},
        {lead + "\n\r\n" + std::string(100000, ' '), 'w', 3, std::string(77, ' ') + "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const std::string path = MakeTempDir() + "/t.txt";
        WriteFile(path, c.text);
        auto read = [&] {
            TextInFile f(path);
            std::string w;
            if (c.how == 'w') while (f >> w) {}
            if (c.how == 'l') while (std::getline(f, w)) {}
            if (c.how == 'c') while (f.get() != std::char_traits<char>::eof()) {}
        };
        if (c.line == 0) {
            read();
            continue;
        }
        EXPECT_FATAL(read(), "!Error: Line " + std::to_string(c.line) + " of " + path +
                                 " is longer than 65536 characters: " + c.shown + ", press key");
    }
}

// A read that fails (here a directory, which the program refuses before it
// opens it) is a stop naming the file and the reason.
TEST(TextInFile, AFailedReadStops) {
    const std::string dir = MakeTempDir();
    EXPECT_FATAL({ TextInFile f(dir); f.get(); }, "Couldn't read " + dir + ": Is a directory");
}

}  // namespace
