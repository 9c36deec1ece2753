// Rows formatted on every core: the texts in order are the same text as one
// thread writes, for tables of one part and of many.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datafiles/csv_format.h"
#include "datafiles/table_rows.h"

TEST(TableRows, TheSameTextAsOneThreadWrites) {
    auto row = [](std::size_t r, std::string& out) {
        AppendNumber(out, static_cast<float>(r) * 0.1f);
        out += ',';
        AppendNumber(out, 1.0 / (double(r) + 1));
        out += '\n';
    };
    // The texts used again, as for the rounds of a long table: each round's own rows only.
    std::vector<std::string> texts;
    for (std::size_t n : {5 * RowsPerThread + 3, std::size_t{0}, std::size_t{1}, RowsPerThread - 1, 3 * RowsPerThread}) {
        SCOPED_TRACE(n);
        std::string expected;
        for (std::size_t r = 0; r < n; ++r) row(r, expected);
        FormatTableRows(texts, n, [&](std::size_t from, std::size_t to, std::string& out) {
            for (std::size_t r = from; r < to; ++r) row(r, out);
        });
        std::string text;
        for (const std::string& t : texts) text += t;
        EXPECT_TRUE(text == expected);
    }
}
