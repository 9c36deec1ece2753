// Text the program writes about what it read or counted.
#include <gtest/gtest.h>

#include <string>

#include "core/shown_text.h"

TEST(ShownText, Ordinals) {
    const struct {
        unsigned n;
        const char* text;
    } cases[] = {{1, "1st"},  {2, "2nd"},   {3, "3rd"},   {4, "4th"},   {11, "11th"}, {12, "12th"},
                 {13, "13th"}, {21, "21st"}, {22, "22nd"}, {23, "23rd"}, {101, "101st"}, {111, "111th"},
                 {112, "112th"}, {0, "0th"}};
    for (const auto& c : cases) EXPECT_EQ(Ordinal(c.n), c.text) << c.n;
}
