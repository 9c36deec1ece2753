// The smoothing settings: the script form of "SetGlobal Smoothing", its
// messages, the round trip through the script form, and the live step.
#include <gtest/gtest.h>

#include <string>

#include "engine/smoothing.h"

namespace {

// Sets the factor alone, so the other five fields keep the defaults of SmoothingSettings.
// Comparing against a Classic value therefore also checks that those fields still hold their
// defaults.
SmoothingSettings Classic(int sf) {
    SmoothingSettings s;
    s.SF = sf;
    return s;
}

// The arguments stand in the order of the script words after the factor: Sc0, Sb0, Lc, Lb. No
// range is checked here, so the tests can also build settings that must be refused.
SmoothingSettings Vary(int S, float sc0, float sb0, float lc, float lb) {
    SmoothingSettings s;
    s.SF = S;
    s.Variable = true;
    s.Sc0 = sc0;
    s.Sb0 = sb0;
    s.Lc = lc;
    s.Lb = lb;
    return s;
}

// Floats are compared exactly, without a tolerance: a parsed 0.1 has to be the same float as the
// literal 0.1f. A NaN in either argument would fail, since NaN equals nothing.
void ExpectSame(const SmoothingSettings& a, const SmoothingSettings& b) {
    EXPECT_EQ(a.SF, b.SF);
    EXPECT_EQ(a.Variable, b.Variable);
    EXPECT_EQ(a.Sc0, b.Sc0);
    EXPECT_EQ(a.Sb0, b.Sb0);
    EXPECT_EQ(a.Lc, b.Lc);
    EXPECT_EQ(a.Lb, b.Lb);
}

}  // namespace

TEST(SmoothingSettings, ParsesTheScriptForms) {
    struct Case {
        const char* text;
        SmoothingSettings want;
    };
    // Blanks around the factor and a leading zero are accepted, and the four numbers may carry a
    // sign or an exponent: +1e-1 reads as 0.1. With S = 1 the range from 1 to S leaves 1 as the
    // sole value for Sc0 and Sb0.
    const Case cases[] = {
        {"0", Classic(0)},
        {"5", Classic(5)},
        {" 20 ", Classic(20)},
        {"05", Classic(5)},
        {"8 Vary 2 2.5 0.1 0.25", Vary(8, 2, 2.5f, 0.1f, 0.25f)},
        {"3 Vary 1 3 0 +1e-1", Vary(3, 1, 3, 0, 0.1f)},
        {"1 Vary 1 1 0 0", Vary(1, 1, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SmoothingSettings s;
        EXPECT_EQ(ParseSmoothing(c.text, s), "");
        ExpectSame(s, c.want);
        SmoothingSettings again;
        // The text need not survive the round trip, but the values must: "05" comes back as "5"
        // and gives the same settings.
        EXPECT_EQ(ParseSmoothing(SmoothingScriptForm(s), again), "") << SmoothingScriptForm(s);
        ExpectSame(again, s);
    }
    EXPECT_EQ(SmoothingScriptForm(Vary(8, 2, 2.5f, 0.1f, 0.25f)), "8 Vary 2 2.5 0.1 0.25");
    EXPECT_EQ(SmoothingScriptForm(Classic(5)), "5");
}

TEST(SmoothingSettings, BadWordsAreNamedAndChangeNothing) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The number 1e39 is well formed but exceeds the largest float, about 3.4e38, so it is refused
    // like inf.
    const Case cases[] = {
        {"", "Smoothing: no smoothing factor given"},
        {"-1", "Smoothing: \"-1\" is not a smoothing factor (a whole number 0 to 20)"},
        {"21", "Smoothing: \"21\" is not a smoothing factor (a whole number 0 to 20)"},
        {"2.5", "Smoothing: \"2.5\" is not a smoothing factor (a whole number 0 to 20)"},
        {"nan", "Smoothing: \"nan\" is not a smoothing factor (a whole number 0 to 20)"},
        {"1e1", "Smoothing: \"1e1\" is not a smoothing factor (a whole number 0 to 20)"},
        {"99999999999", "Smoothing: \"99999999999\" is not a smoothing factor"},
        {"5 vary 2 2 0 0", "Smoothing: \"vary\" after the factor 5 should be Vary"},
        {"5 Vary 2 2 0.1", "Smoothing: 5 Vary needs four numbers Sc0 Sb0 Lc Lb, read 3"},
        {"5 Vary 2 2 0 0 9", "Smoothing: \"9\" after Lb is one word too many"},
        {"5 Vary 2 x 0 0", "Smoothing: \"x\" for Sb0 is not a number"},
        {"5 Vary 2 2 nan 0", "Smoothing: \"nan\" for Lc is not a number"},
        {"5 Vary 2 2 0 inf", "Smoothing: \"inf\" for Lb is not a number"},
        {"5 Vary 2 2 0 1e39", "Smoothing: \"1e39\" for Lb is not a number"},
        {"5 Vary 2,5 2 0 0", "Smoothing: \"2,5\" for Sc0 is not a number"},
        {"5 Vary 6 2 0 0", "Smoothing: Sc0 6 is not within 1 and the far value 5"},
        {"5 Vary 2 0.5 0 0", "Smoothing: Sb0 0.5 is not within 1 and the far value 5"},
        {"5 Vary 2 2 -0.1 0", "Smoothing: the growth Lc -0.1 is not a number of at least 0"},
        {"0 Vary 1 1 0 0", "Smoothing: variable smoothing needs a far value S of 1 to 20, not 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a factor that appears in none of the texts, so a partial write before the
        // error would show in the comparison below.
        SmoothingSettings s = Classic(7);
        const std::string m = ParseSmoothing(c.text, s);
        // Only the start of the message is compared, which lets a case leave out the ending, as
        // the one for 99999999999 does.
        EXPECT_EQ(m.substr(0, std::string(c.message).size()), c.message) << m;
        ExpectSame(s, Classic(7));
    }
}

TEST(SmoothingSettings, CheckRefusesWhatTheParserCannotMake) {
    struct Case {
        SmoothingSettings s;
        const char* message;
    };
    const Case cases[] = {
        {Classic(-3), "Smoothing: the smoothing factor -3 is not within 0 to 20"},
        {Classic(21), "Smoothing: the smoothing factor 21 is not within 0 to 20"},
        {Vary(5, NAN, 2, 0, 0), "Smoothing: Sc0 nan is not within 1 and the far value 5"},
        {Vary(5, 2, 2, 0, INFINITY), "Smoothing: the growth Lb inf is not a number of at least 0"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckSmoothing(c.s), c.message);
    EXPECT_EQ(CheckSmoothing(Classic(0)), "");
    // The limits themselves are valid: Sc0 equals the far value 20, Sb0 sits at 1 and Lb at 0.
    EXPECT_EQ(CheckSmoothing(Vary(20, 20, 1, 3, 0)), "");
}

TEST(SmoothingSettings, KeyStepsWithinZeroToTwenty) {
    struct Case {
        SmoothingSettings from;
        bool up;
        SmoothingSettings to;
    };
    // Stepping down pulls Sc0 and Sb0 under the new far value: from 3 to 2, Sb0 drops from 3 to 2
    // while Sc0 stays. Stepping up leaves them alone. From 1 to 0 the result is plain smoothing,
    // because variable smoothing needs S of at least 1.
    const Case cases[] = {
        {Classic(0), true, Classic(1)},
        {Classic(0), false, Classic(0)},  // the floor
        {Classic(5), false, Classic(4)},
        {Classic(19), true, Classic(20)},
        {Classic(20), true, Classic(20)},  // the ceiling
        {Vary(8, 2, 3, 0.1f, 0.2f), true, Vary(9, 2, 3, 0.1f, 0.2f)},
        {Vary(3, 2, 3, 0.1f, 0.2f), false, Vary(2, 2, 2, 0.1f, 0.2f)},
        {Vary(2, 1.5f, 2, 0, 0), false, Vary(1, 1, 1, 0, 0)},
        {Vary(1, 1, 1, 0.5f, 0), false, Classic(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(SmoothingScriptForm(c.from) + (c.up ? " up" : " down"));
        const SmoothingSettings s = StepSmoothing(c.from, c.up);
        ExpectSame(s, c.to);
        // A step from valid settings must give valid ones, at the floor and ceiling too.
        EXPECT_EQ(CheckSmoothing(s), "");
    }
}
