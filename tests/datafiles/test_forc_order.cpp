// FORCs put in order by reversal field after a read: the points, the
// calibration moments and the longest FORC move together.
#include <gtest/gtest.h>

#include <vector>

#include "datafiles/forc_order.h"
#include "engine/data_record.h"

namespace {

// Here the first value in H is the field the FORC is sorted by. Drift is set to the FORC's place
// in the input, so the drift values after the sort spell out which FORC went where.
struct Forc {
    std::vector<float> H;
    float Drift;
};

// Lays the FORCs end to end, so that FORC k holds the points from iStart[k] up to, not including,
// iStart[k + 1]. The points are counted first because the room for them is reserved in one go.
DataFileRecord Record(const std::vector<Forc>& forcs, uint16_t longForc) {
    DataFileRecord d;
    uint32_t n = 0;
    for (const Forc& f : forcs) n += static_cast<uint32_t>(f.H.size());
    ReservePoints(d.Points, n);
    d.NForc = static_cast<uint16_t>(forcs.size());
    d.iStart.reset(new uint32_t[forcs.size() + 1]);
    d.DriftM.reset(new float[forcs.size()]);
    uint32_t at = 0;
    for (std::size_t k = 0; k < forcs.size(); ++k) {
        d.iStart[k] = at;
        d.DriftM[k] = forcs[k].Drift;
        for (float h : forcs[k].H) {
            d.Points.H[at] = h;
            d.Points.M[at] = 10 * h;  // a moment that tells its point
            ++at;
        }
    }
    // One start more than there are FORCs: it closes the last FORC, and an empty FORC shows as two
    // equal starts.
    d.iStart[forcs.size()] = at;
    d.NPoints = at;
    d.LongFORC = longForc;
    return d;
}

}  // namespace

TEST(OrderForcsByReversalField, MovesPointsDriftAndTheLongestForc) {
    struct Case {
        const char* what;
        std::vector<Forc> forcs;
        uint16_t longForc;
        // Places whose FORC changed, in rising order; empty when the file was in order already.
        std::vector<uint16_t> moved;
        std::vector<float> fields;    // all points afterwards
        std::vector<uint32_t> starts;
        std::vector<float> drift;
        uint16_t longAfter;
    };
    // Reversal fields must fall from FORC to FORC. In the second row 2.5 follows 2, so FORCs 1 and
    // 2 change places and the longest FORC, number 2, becomes number 1. In the last row the empty
    // FORC has no field to sort by: it travels behind {2, 4}, giving starts 0, 2, 4, 4.
    const Case cases[] = {
        {"in order", {{{3, 4}, 0}, {{2, 3, 4}, 1}, {{1, 4}, 2}}, 1, {}, {3, 4, 2, 3, 4, 1, 4}, {0, 2, 5, 7},
         {0, 1, 2}, 1},
        {"a FORC above the one before it", {{{3, 4}, 0}, {{2, 4}, 1}, {{2.5f, 4}, 2}, {{1, 4}, 3}}, 2, {1, 2},
         {3, 4, 2.5f, 4, 2, 4, 1, 4}, {0, 2, 4, 6, 8}, {0, 2, 1, 3}, 1},
        {"equal reversal fields keep their order", {{{2, 3}, 0}, {{2, 4}, 1}, {{3, 4}, 2}}, 0, {0, 1, 2},
         {3, 4, 2, 3, 2, 4}, {0, 2, 4, 6}, {2, 0, 1}, 1},
        {"an empty FORC stays beside the one before it", {{{2, 4}, 0}, {{}, 1}, {{3, 4}, 2}}, 0, {0, 1, 2},
         {3, 4, 2, 4}, {0, 2, 4, 4}, {2, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataFileRecord d = Record(c.forcs, c.longForc);
        EXPECT_EQ(OrderForcsByReversalField(d), c.moved);
        for (std::size_t i = 0; i < c.fields.size(); ++i) {
            EXPECT_EQ(d.Points.H[i], c.fields[i]) << "point " << i;
            EXPECT_EQ(d.Points.M[i], 10 * c.fields[i]) << "point " << i;
        }
        for (std::size_t k = 0; k < c.starts.size(); ++k) EXPECT_EQ(d.iStart[k], c.starts[k]) << "FORC " << k;
        for (std::size_t k = 0; k < c.drift.size(); ++k) EXPECT_EQ(d.DriftM[k], c.drift[k]) << "FORC " << k;
        EXPECT_EQ(d.LongFORC, c.longAfter);
    }
}
