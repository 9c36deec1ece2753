// The relative-error self-check: what it prints and whether it waits for a key.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "core/script.h"
#include "support/test_support.h"
#include "test_engine_data.h"

// Runs CompareResult with its output captured and keys queued on stdin, so each case checks both
// the message and whether a key was consumed.
TEST(CompareResult, ReportsOnlyWhatTheToleranceAsksFor) {
    struct Case {
        float a, b, tol;
        const char* out;  // regex for the whole output
        bool waits;
    };
    // A negative tolerance reports a difference within its magnitude; the same positive one stays
    // silent. For 1 and 1.005 the error is 0.005 / 1.005 = 0.004975.
    const Case cases[] = {
        {0.0f, 0.0f, 0.01f, "", false},
        {1.0f, -1.0f, 0.01f, "Diff too big at L, 1 != -1, relative error = 2, press key\n", true},
        {1.0f, 1.005f, -0.01f,
         "Difference tolerable at L, 1 ~ 1\\.005, relative error = 0\\.00497\\d*\n", false},
        {1.0f, 1.005f, 0.01f, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b << " tol " << c.tol);
        // Two keys are queued so that a second, unwanted wait would leave nothing instead of "y".
        StdinFrom keys("xy");
        const std::string out =
            CaptureOut([&] { TheScript->CompareResult(c.a, c.b, c.tol, "L"); });
        EXPECT_TRUE(std::regex_match(out, std::regex(c.out))) << out;
        EXPECT_EQ(keys.Rest(), c.waits ? "y" : "xy");
    }
}

// Ordered comparisons with NaN are false, so a plain "error > tolerance" test would let it pass
// silently.
TEST(CompareResult, NaNIsNeverInTolerance) {
    StdinFrom keys("x");
    const std::string out =
        CaptureOut([] { TheScript->CompareResult(std::nanf(""), 1.0f, 0.01f, "L"); });
    EXPECT_NE(out.find("Diff too big at L"), std::string::npos) << out;
}
