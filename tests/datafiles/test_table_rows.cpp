// Rows formatted on every core: joined in order behind the header, the same
// text as one thread writes, for tables of one part and of many.
#include <gtest/gtest.h>

#include <string>

#include "datafiles/csv_format.h"
#include "datafiles/table_rows.h"

TEST(TableRows, TheSameTextAsOneThreadWrites) {
    auto row = [](std::size_t r, std::string& out) {
        AppendNumber(out, static_cast<float>(r) * 0.1f);
        out += ',';
        AppendNumber(out, 1.0 / (double(r) + 1));
        out += '\n';
    };
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, RowsPerThread - 1, 5 * RowsPerThread + 3}) {
        SCOPED_TRACE(n);
        std::string expected = "head\n";
        for (std::size_t r = 0; r < n; ++r) row(r, expected);
        std::string text = "head\n";
        AppendTableRows(text, n, [&](std::size_t from, std::size_t to, std::string& out) {
            for (std::size_t r = from; r < to; ++r) row(r, out);
        });
        EXPECT_TRUE(text == expected);
    }
}
