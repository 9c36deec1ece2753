// The checked view of the FORC points that the smoothing windows read.
#include "engine/smoothing_points.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "core/number_text.h"

// Two binary searches over the falling HR. The second starts at first, so end is never below it
// and an interval that holds no FORC gives first == end. With HR 30, 20, 10, 0 and [10, 20], first
// is 1 and end 3.
void PreparedPoints::ForcRange(double lo, double hi, uint32_t& first, uint32_t& end) const {
    // Reversal fields fall with the FORC index.
    auto b = Forcs.begin();
    first = static_cast<uint32_t>(
        std::partition_point(b, Forcs.end(), [&](const UsedForc& f) { return f.HR > hi; }) - b);
    end =
        static_cast<uint32_t>(std::partition_point(b + first, Forcs.end(),
                                                   [&](const UsedForc& f) { return f.HR >= lo; }) -
                              b);
}

// Returns an index into the whole of H, not an offset within f, and f.End when every field lies
// below lo. The point found may be a replaced one, so test it with Fitted.
uint32_t PreparedPoints::FirstAtOrAbove(const UsedForc& f, double lo) const {
    const float* at = std::partition_point(H + f.First, H + f.End, [&](float v) { return v < lo; });
    return static_cast<uint32_t>(at - H);
}

// p borrows the arrays of in, which must outlive it. After an error p may be partly filled.
std::string PreparePoints(const ForcPoints& in, PreparedPoints& p) {
    p = PreparedPoints{};
    if (!(in.h > 0) || !std::isfinite(in.h))
        return "Smoothing: the field step " + ShortNumber(in.h) + " is not a positive number";
    if (in.NForc == 0 || !in.iStart) return "Smoothing: there are no FORCs to smooth";
    if (!in.H || !in.M) return "Smoothing: the FORC points are missing";
    p.H = in.H;
    p.M = in.M;
    p.Replaced = in.Replaced;
    p.h = in.h;
    p.HMin = INFINITY;
    p.HMax = -INFINITY;
    for (uint32_t f = 0; f < in.NForc; ++f)
        if (in.iStart[f + 1] < in.iStart[f])
            return "Smoothing: FORC " + std::to_string(f) + " starts at point " +
                   std::to_string(in.iStart[f]) + " after its end " +
                   std::to_string(in.iStart[f + 1]);
    for (uint32_t f = 0; f < in.NForc; ++f) {
        const uint32_t a = in.iStart[f], b = in.iStart[f + 1];
        // The indices are unsigned, so a DropRight beyond b must give 0 instead of wrapping.
        const uint32_t end = b > in.DropRight ? b - in.DropRight : 0;
        if (a + in.DropFirst >= end) continue;  // as the plaquettes: no usable points
        // Dropped first points and replaced points are checked too: the first gives HR, and
        // FirstAtOrAbove's binary search reads the fields of replaced ones.
        for (uint32_t j = a; j < end; ++j) {
            if (!std::isfinite(in.H[j]) || !std::isfinite(in.M[j]))
                return "Smoothing: point " + std::to_string(j) + " of FORC " + std::to_string(f) +
                       " has a field or moment that is not a number";
            if (j > a && in.H[j] < in.H[j - 1])
                return "Smoothing: the field falls from " + ShortNumber(in.H[j - 1]) + " to " +
                       ShortNumber(in.H[j]) + " at point " + std::to_string(j) + " of FORC " +
                       std::to_string(f);
        }
        UsedForc u;
        u.First = in.DropFirst != 0 ? a + 1 : a;
        u.End = end;
        u.HR = in.H[a];
        // Marks 1 0 1 0 1 lose both ends, and the middle one sets Gaps.
        if (in.Replaced) {
            while (u.First < u.End && in.Replaced[u.First]) ++u.First;
            while (u.End > u.First && in.Replaced[u.End - 1]) --u.End;
            for (uint32_t j = u.First; j < u.End && !u.Gaps; ++j) u.Gaps = in.Replaced[j] != 0;
        }
        if (u.First == u.End) continue;  // nothing measured left to fit
        // Equal reversal fields pass; a rise would break ForcRange's search.
        if (!p.Forcs.empty() && u.HR > p.Forcs.back().HR)
            return "Smoothing: FORCs not in order, the reversal field rises from " +
                   ShortNumber(p.Forcs.back().HR) + " to " + ShortNumber(u.HR) + " at FORC " + std::to_string(f);
        p.Forcs.push_back(u);
        // Fields never fall along a FORC, so its two end points bound them.
        p.HMin = std::min<double>(p.HMin, in.H[u.First]);
        p.HMax = std::max<double>(p.HMax, in.H[u.End - 1]);
        for (uint32_t j = u.First; j < u.End; ++j) p.Points += p.Fitted(u, j);
    }
    if (p.Forcs.empty()) return "Smoothing: no FORC has points left to smooth";
    return "";
}
