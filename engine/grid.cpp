// The synthetic FORC grid: a triangle of points in the (H, HR) plane on which
// the hysteron synthesis writes its moments.
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"

namespace {

// NBytes of the point descriptor is a signed 32-bit byte count, so this many
// points is the most one grid can hold.
constexpr uint64_t MaxGridPoints = INT32_MAX / 4;

std::string Str(double v, int precision = 6) {
    std::ostringstream os;
    os.precision(precision);
    os << v;
    return os.str();
}

struct GridWalk {
    float HFrom, HTo, HNcr, HMax, HcMax;
    uint16_t nF;

    std::string Span() const {
        return "H going from " + Str(HFrom) + " to " + Str(HTo) + " by " + Str(HNcr);
    }

    // Both passes walk the grid through this one routine, so the filling pass
    // meets exactly the points the counting pass sized the arrays for.
    // startCurve(k) comes before candidate k's points, point(H) for each point;
    // endCurve(n) gets the number of points candidate k received.
    template <typename Start, typename Point, typename End>
    void Walk(Start startCurve, Point point, End endCurve) const {
        const float twoHMax = 2 * HMax;
        const float twoHcMax = 2 * HcMax;
        float HR = HTo;
        for (uint16_t k = 0; k < nF; ++k) {
            startCurve(k);
            uint32_t n = 0;
            float H = HR;
            while (H + HR <= twoHMax && H - HR <= twoHcMax) {
                point(H);
                ++n;
                float next = H + HNcr;
                if (next > HTo) break;
                if (next == H) Stall(H);  // the walk would never reach HTo
                H = next;
            }
            endCurve(n);
            float lower = HR - HNcr;
            if (lower == HR && k + 1 < nF) Stall(HR);
            HR = lower;
        }
    }

    [[noreturn]] void Stall(float at) const {
        FatalStop("AllocateGrid: HNcr=" + Str(HNcr) + " is too small to step the field on from " +
                  Str(at) + " in single precision");
    }
};

}  // namespace

void AGM::AllocateGrid(std::istream& is) {
    float HFrom = 0, HTo = 0, HMax = 0, HcMax = 0;
    is >> HFrom >> HTo >> HNcr >> HMax >> HcMax;
    TheScript->CheckRead("AllocateGrid", is);
    std::cout << "Starting AllocateGrid(), H goes " << HFrom << " to " << HTo << " by " << HNcr
              << ", HMax=" << HMax << ", HcMax=" << HcMax << std::endl;
    TheAnalysis->V(V_H).Max = HMax;
    TheAnalysis->V(V_Hc).Max = HcMax;

    const struct { const char* name; float v; } values[] = {
        {"HFrom", HFrom}, {"HTo", HTo}, {"HNcr", HNcr}, {"HMax", HMax}, {"HcMax", HcMax}};
    for (const auto& v : values)
        if (!std::isfinite(v.v))
            FatalStop(std::string("AllocateGrid: ") + v.name + " is not a finite number: " +
                      Str(v.v));
    if (!(HNcr > 0))
        FatalStop("AllocateGrid: HNcr must be a positive field step, read " + Str(HNcr));

    GridWalk g{HFrom, HTo, HNcr, HMax, HcMax, 0};
    // The FORC count is 16 bits wide; a tiny step over a wide range, or HTo
    // below HFrom, gives no sensible count.
    double curves = std::floor((HTo - HFrom) / HNcr + 1.5);
    if (!(curves >= 1 && curves <= 65535))
        FatalStop("AllocateGrid: " + g.Span() + " makes " + Str(curves, 12) +
                  " FORCs, must be 1 to 65535");
    g.nF = static_cast<uint16_t>(curves);

    // Counting pass; it gives up as soon as the grid outgrows the point arrays.
    uint64_t nPoints = 0;
    uint16_t nForc = 0;
    g.Walk([](uint16_t) {},
           [&](float) {
               if (++nPoints > MaxGridPoints)
                   FatalStop("AllocateGrid: " + g.Span() + " makes more than " +
                             std::to_string(MaxGridPoints) +
                             " points, too many for the point arrays");
           },
           [&](uint32_t n) {
               if (n > 0) ++nForc;
           });
    NForc = nForc;
    NetInfo& f = *FORCNet_Info;
    f.NVNeed = static_cast<uint32_t>(nPoints);
    try {
        ReallocFORCNet();
    } catch (const std::bad_alloc&) {
        FatalStop("AllocateGrid: no memory for " + std::to_string(nPoints) + " points");
    }
    // ReallocFORCNet leaves the count alone when the old arrays are big enough;
    // a smaller grid than the last one must still report its own size.
    f.NV = f.NVNeed;
    f.NBytes = static_cast<int32_t>(f.NV * 4);
    f.Resized = 1;
    std::cout << "NForc=" << NForc << ", FORCNet_Info->NV_=" << f.NV_ << std::endl;

    NetInfo& h = *HNet_Info;
    h.NVNeed = NForc;
    h.NV_ = 0;  // so that ReallocHNet makes the HNet arrays anew
    h.NV = NForc;
    h.NBytes = NForc * 4;
    h.Resized = 1;

    delete[] iStart;
    iStart = new uint32_t[NForc + 1];
    iStart[0] = 0;
    // Drift values of an earlier data file belong to its FORCs, not to these
    // (and would be too few); synthetic curves have no drift.
    delete[] DriftM;
    DriftM = nullptr;

    // Filling pass.
    uint32_t i = 0;
    g.Walk([&](uint16_t k) { iStart[k] = i; },
           [&](float H) {
               HData[i] = H;
               MData[i] = 0;
               ++i;
           },
           [&](uint32_t n) {
               if (n == 0) FatalStop("Found zero points on this FORC! Odd.");
           });
    iStart[g.nF] = i;

    f.DataStale = 1;
    TheAnalysis->Stale = true;
    TheAnalysis->ResetCursor(*this);
}
