/*
 * Sorts FORCs by falling first field through an index: keys are taken from the first points, the
 * index is sorted, and the data are rebuilt in scratch arrays, then copied back into the record's
 * own. Fields 100, 300, 200 give the order 1, 2, 0, and all three FORCs are returned as moved.
 * Data already in order are left untouched.
 */
#include "datafiles/forc_order.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "engine/data_record.h"

std::vector<uint16_t> OrderForcsByReversalField(DataFileRecord& d) {
    const uint32_t n = d.NForc;
    std::vector<uint16_t> moved;
    if (n < 2 || !d.iStart || !d.Points.H) return moved;
    const uint32_t* start = d.iStart.get();
    const float* H = d.Points.H.get();
    // An empty FORC keeps the key of the FORC before it, so it stays beside it.
    std::vector<float> key(n);
    // Near the largest float, so empty FORCs at the very start stay in front.
    float last = 3.0e38f;
    for (uint32_t k = 0; k < n; ++k) {
        if (start[k + 1] > start[k]) last = H[start[k]];
        key[k] = last;
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) { return key[x] > key[y]; });
    for (uint32_t k = 0; k < n; ++k)
        if (order[k] != k) moved.push_back(static_cast<uint16_t>(order[k]));
    if (moved.empty()) return moved;
    std::sort(moved.begin(), moved.end());

    const uint32_t points = start[n];
    std::unique_ptr<float[]> h(new float[points]), m(new float[points]);
    std::unique_ptr<uint32_t[]> s(new uint32_t[n + 1]);
    std::vector<float> drift(n);
    uint32_t at = 0;
    uint16_t longForc = d.LongFORC;
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t f = order[k];
        s[k] = at;
        std::copy(H + start[f], H + start[f + 1], h.get() + at);
        std::copy(d.Points.M.get() + start[f], d.Points.M.get() + start[f + 1], m.get() + at);
        at += start[f + 1] - start[f];
        if (d.DriftM) drift[k] = d.DriftM[f];
        // The new place waits in longForc: changing d.LongFORC inside the loop could make a later
        // f match it.
        if (f == d.LongFORC) longForc = static_cast<uint16_t>(k);
    }
    s[n] = at;
    std::copy(h.get(), h.get() + points, d.Points.H.get());
    std::copy(m.get(), m.get() + points, d.Points.M.get());
    std::copy(s.get(), s.get() + n + 1, d.iStart.get());
    if (d.DriftM) std::copy(drift.begin(), drift.end(), d.DriftM.get());
    d.LongFORC = longForc;
    return moved;
}
