// Key M and the manual read one table: every row of the manual's key table
// says what the program's table says, key for key, in the same order.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/keys_table.h"
#include "support/test_support.h"

namespace {

std::string Trim(const std::string& s) {
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// A cell as plain text: code marks and emphasis dropped; a cell that is
// only a back quote in code (`` ` ``) is that back quote.
std::string Plain(std::string cell) {
    cell = Trim(cell);
    if (cell.rfind("``", 0) == 0) return Trim(cell.substr(2, cell.size() - 4));
    std::string out;
    for (char c : cell)
        if (c != '`' && c != '*') out += c;
    return out;
}

// The cells of a table row "| a | b | c |". A "|" inside code (`` ` ``
// never holds one) does not occur in this table.
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cur;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '|' && line[i - 1] != '\\') {
            cells.push_back(Plain(cur));
            cur.clear();
        } else {
            cur += line[i];
        }
    }
    return cells;
}

TEST(KeyTable, TheManualListsEveryKeyAsKeyMDoes) {
    std::istringstream manual(ReadFile(SourcePath("docs/manual.md")));
    std::string line;
    while (std::getline(manual, line) && line.rfind("## 10. Keyboard commands", 0) != 0) {
    }
    while (std::getline(manual, line) && line.rfind("| key |", 0) != 0) {
    }
    std::getline(manual, line);  // |---|---|---|
    std::vector<std::vector<std::string>> rows;
    while (std::getline(manual, line) && line.rfind("|", 0) == 0) rows.push_back(Cells(line));
    const std::vector<KeyMeaning>& keys = KeyMeanings();
    ASSERT_EQ(rows.size(), keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 3u) << line;
        EXPECT_EQ(rows[k][0], keys[k].Key);
        EXPECT_EQ(rows[k][1], keys[k].Plain) << keys[k].Key;
        EXPECT_EQ(rows[k][2], keys[k].Shift) << keys[k].Key;
    }
    // Key M prints each of them.
    const std::string listing = KeyListing();
    for (const KeyMeaning& k : keys)
        EXPECT_NE(listing.find("  " + std::string(k.Key) + ": " + k.Plain), std::string::npos) << k.Key;
}

}  // namespace
