#pragma once
// FORCs split into runs of about equal points, for work on every core.
#include <cstdint>
#include <vector>

// Bounds of `parts` runs of the items [0, count), item f starting at point
// iStart[f] of `points`: run p holds [at[p], at[p + 1]). Runs may be empty.
inline std::vector<uint32_t> ForcRuns(const uint32_t* iStart, uint32_t count, uint32_t points, unsigned parts) {
    std::vector<uint32_t> at(parts + 1, count);
    at[0] = 0;
    uint32_t f = 0;
    for (unsigned p = 1; p < parts; ++p) {
        const uint64_t goal = uint64_t(points) * p / parts;
        while (f < count && iStart[f] < goal) ++f;
        at[p] = f;
    }
    return at;
}
