// Data lines come whole and unchanged whichever way they are taken: from the
// stream's buffer without a copy, or through the stream where a line crosses
// the edge of a 64 KB block, with a CR LF split there, or with the character
// reads the readers do between lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_stream.h"
#include "datafiles/data_line.h"
#include "support/test_support.h"

namespace {

TEST(ReadDataLine, EveryLineWholeAcrossBlockEdges) {
    const std::size_t block = 1 << 16;
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        const char* end;  // the line end written after each line
        bool lastEnded;   // the last line has its line end
    };
    const std::string nearBlock(block - 3, 'x');
    const std::string longLine(40000, 'y');
    const Case cases[] = {
        {"short lines", {"1,2", "", "  -3.5,4", "5,6"}, "\n", true},
        {"a line across the first block edge", {"a,b", nearBlock, "c,d", "e,f"}, "\n", true},
        {"CR LF split at the block edge", {std::string(block - 2, 'z'), "g,h", "i"}, "\r\n", true},
        {"lines longer than half a block", {longLine, longLine, longLine, "end"}, "\r\n", true},
        {"no line end after the last line", {"p,q", longLine, "r,s"}, "\n", false},
    };
    for (const Case& c : cases) {
        std::string bytes;
        std::vector<std::uint64_t> starts;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            starts.push_back(bytes.size() - (c.end[0] == '\r' ? i : 0));  // CR LF reads as one character
            bytes += c.lines[i];
            if (i + 1 < c.lines.size() || c.lastEnded) bytes += c.end;
        }
        const std::string path = MakeTempDir() + "/d.txt";
        WriteFile(path, bytes);
        for (bool peekBetween : {false, true}) {
            TextInFile f(path);
            DataLine l;
            std::vector<char> room;
            for (std::size_t i = 0; i < c.lines.size(); ++i) {
                // The point readers look at the next character before a line.
                if (peekBetween) {
                    EXPECT_NE(f.peek(), std::char_traits<char>::eof()) << c.name << " line " << i;
                }
                ASSERT_TRUE(ReadDataLine(f, l, room)) << c.name << " line " << i;
                EXPECT_EQ(std::string(l.b, l.e), c.lines[i]) << c.name << " line " << i;
                EXPECT_EQ(l.start, starts[i]) << c.name << " line " << i;
            }
            EXPECT_FALSE(ReadDataLine(f, l, room)) << c.name;
        }
    }
}

}  // namespace
