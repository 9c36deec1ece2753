// FORCs made of the segments of a multiple-segment file, and the rows of its
// segment table.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "datafiles/segment_forcs.h"

namespace {

// Segments from (field, moment) readings; an empty list is a ramp.
SegmentData Segments(const std::vector<std::vector<std::pair<float, float>>>& segs) {
    SegmentData d;
    for (const auto& s : segs) {
        // The start is taken before the readings are appended. An empty list gets length 0 and the
        // same start as the segment after it: a one-reading segment, a ramp and another reading
        // give {0,1}, {1,0}, {1,1}.
        d.Segments.push_back({static_cast<uint32_t>(d.H.size()), static_cast<uint32_t>(s.size())});
        for (const auto& r : s) {
            d.H.push_back(r.first);
            d.M.push_back(r.second);
        }
    }
    return d;
}

}  // namespace

TEST(SegmentForcs, IrregularFilesJoinTheirSweepSegments) {
    // calibration, ramp, reversal, two sweep segments sharing 0.7; again.
    const SegmentData d = Segments({
        {{1.0f, 9.0f}}, {}, {{0.5f, 1.0f}}, {{0.5f, 1.1f}, {0.6f, 2.0f}, {0.7f, 3.0f}},
        {{0.7001f, 3.1f}, {0.9f, 4.0f}, {1.0f, 5.0f}},
        {{1.0f, 9.5f}}, {}, {{0.2f, -1.0f}}, {{0.2f, -1.1f}, {0.3f, 0.0f}, {0.5f, 1.0f}, {0.7f, 2.0f}},
    });
    const SegmentForcs f = MakeSegmentForcs(d);
    EXPECT_FALSE(f.Remanence);
    EXPECT_FLOAT_EQ(f.HCal, 1.0f);
    // One entry per FORC plus the total at the end: FORC i owns the points from Start[i] up to but
    // not including Start[i + 1], here 5 and 4 points.
    ASSERT_EQ(f.Start, (std::vector<uint32_t>{0, 5, 9}));
    // A join is one point: the earlier reading stays.
    EXPECT_EQ(f.H, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.9f, 1.0f, 0.2f, 0.3f, 0.5f, 0.7f}));
    EXPECT_EQ(f.M, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, -1.0f, 0.0f, 1.0f, 2.0f}));
    EXPECT_EQ(f.Calibration, (std::vector<float>{9.0f, 9.5f}));
    // Both FORCs join the reversal reading to the first sweep reading, at 0.5 and at 0.2, and the
    // first also joins 0.7001 to 0.7. The fields need not be equal to count as one point.
    EXPECT_EQ(f.Joins, 3u);
    EXPECT_EQ(f.LeftOut, 0u);
    // The kept points have four gaps of 0.1 and three of 0.2. Their mean would be about 0.143, so
    // Step is not an average over the gaps.
    EXPECT_NEAR(f.Step, 0.1f, 1e-6);
}

TEST(SegmentForcs, RemanenceFilesPairEachStepWithItsReturnToZero) {
    // Fields of 1e-4 and -1e-4 stand for zero here, so a return need not read exactly 0. The
    // second calibration, 9.2 at field 1, directly follows a return and must not be taken for
    // another step.
    const SegmentData d = Segments({
        {{1.0f, 9.0f}}, {}, {{0.5f, 5.0f}}, {{1e-4f, 0.5f}}, {{0.6f, 6.0f}}, {{-1e-4f, 0.6f}}, {{0.7f, 7.0f}},
        {{0.0f, 0.7f}}, {{1.0f, 9.2f}}, {}, {{0.3f, 3.0f}}, {{0.0f, 0.3f}}, {{0.4f, 4.0f}}, {{0.0f, 0.4f}},
    });
    const SegmentForcs f = MakeSegmentForcs(d);
    EXPECT_TRUE(f.Remanence);
    // Two segments make one point: three pairs in the first FORC and two in the second.
    ASSERT_EQ(f.Start, (std::vector<uint32_t>{0, 3, 5}));
    // Against the field of the step out, not the near-zero field read.
    EXPECT_EQ(f.H, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.3f, 0.4f}));
    // M holds the moment read after the return to zero, and MInField the one read at the step
    // itself, both in the order of H.
    EXPECT_EQ(f.M, (std::vector<float>{0.5f, 0.6f, 0.7f, 0.3f, 0.4f}));
    EXPECT_EQ(f.MInField, (std::vector<float>{5.0f, 6.0f, 7.0f, 3.0f, 4.0f}));
    EXPECT_EQ(f.Calibration, (std::vector<float>{9.0f, 9.2f}));
}

TEST(SegmentForcs, WhatBelongsToNoForc) {
    struct Case {
        const char* what;
        SegmentData data;
        // Without a FORC this is still {0}, the closing total alone, and not an empty list.
        std::vector<uint32_t> start;
        // Counts single readings, not segments: the sweep before the first reversal is one segment
        // but adds 3.
        uint32_t leftOut;
        bool calibrated;  // the first FORC has a calibration moment
    };
    const std::vector<Case> cases = {
        {"a sweep before the first reversal",
         Segments({{{-1.0f, 0}, {0.0f, 0}, {1.0f, 0}}, {{0.5f, 1}}, {{0.5f, 1}, {0.6f, 2}}}), {0, 2}, 3, false},
        {"no calibration before a FORC", Segments({{}, {{0.5f, 1}}, {{0.5f, 1}, {0.6f, 2}, {0.7f, 3}}}), {0, 3}, 0,
         false},
        {"ramps only", Segments({{}, {}}), {0}, 0, false},
        {"nothing", Segments({}), {0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SegmentForcs f = MakeSegmentForcs(c.data);
        EXPECT_EQ(f.Start, c.start);
        EXPECT_EQ(f.LeftOut, c.leftOut);
        // With no FORC there may be no entry to index. A FORC without calibration is marked by
        // NaN, which equals nothing, itself included, so std::isnan has to do the test.
        if (!f.Calibration.empty()) {
            EXPECT_EQ(std::isnan(f.Calibration[0]), !c.calibrated);
        }
    }
}

TEST(SegmentForcs, TableRows) {
    struct Case {
        const char* row;
        std::string error;  // empty: the row reads
    };
    // The first two rows hold the same values in different spelling: exponents, leading zeros,
    // plus signs and blanks around a field are all accepted. Each later row breaks one thing, so
    // that its message can name the column at fault.
    const std::vector<Case> cases = {
        {"0000014,+200.0000E-03,+303.9490E-03,+75.26000E-03,+228.6890E-03,+200.0000E-03,0000017", ""},
        {"  14, +0.2, 0.303949, 0.07526, 0.228689, 0.2, 17 ", ""},
        {"0000014,+200.0000E-03,+303.9490E-03,+75.26000E-03,+228.6890E-03,0000017", "6 columns where a segment row has 7"},
        {"14,0.2,0.3,0.07,0.2,0.2,17,1", "more than the 7 columns of a segment row"},
        {"1x,0.2,0.3,0.07,0.2,0.2,17", "segment number is not a whole number"},
        {"14,0.2,0.3,0.07,0.2,0.2,-17", "final index is not a whole number"},
        {"14,0.2,0.3x,0.07,0.2,0.2,17", "initial field is not a finite number"},
        {"14,0.2,0.3,,0.2,0.2,17", "field increment is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        SegmentRow row;
        // The parser takes a begin and an end pointer, so the string has to stay alive during the
        // call.
        const std::string text = c.row;
        EXPECT_EQ(ParseSegmentRow(text.data(), text.data() + text.size(), row), c.error);
        // A refused row has only its message checked, not what was stored in the row.
        if (!c.error.empty()) continue;
        EXPECT_EQ(row.Number, 14u);
        EXPECT_FLOAT_EQ(row.Initial, 0.303949f);
        EXPECT_FLOAT_EQ(row.Increment, 0.07526f);
        EXPECT_FLOAT_EQ(row.Final, 0.228689f);
        EXPECT_EQ(row.FinalIndex, 17u);
    }
    SegmentRow row;
    row.Number = 15;
    row.FinalIndex = 16;
    // The arguments after the row are the number expected and the final index of the segment
    // before. An equal index passes, 16 after 16; only a lower one is refused, 16 after 17.
    EXPECT_EQ(CheckSegmentOrder(row, 15, 16), "");
    EXPECT_EQ(CheckSegmentOrder(row, 14, 16), "segment 15 out of order, segment 14 expected");
    EXPECT_EQ(CheckSegmentOrder(row, 15, 17), "final index 16 below the 17 of the segment before");
}
