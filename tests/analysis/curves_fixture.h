#pragma once
// FORCs made in a test put into the AGM object as a reader leaves them: the
// starts, the raw points, the field step, the arrays the analysis fills.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/agm.h"
#include "engine/netinfo.h"

inline void PutCurves(AGM& g, const std::vector<float>& H, const std::vector<float>& M,
                      const std::vector<uint32_t>& start, float hncr) {
    g.NForc = static_cast<uint16_t>(start.size() - 1);
    g.HNcr = hncr;
    g.iStart = new uint32_t[start.size()];
    std::copy(start.begin(), start.end(), g.iStart);
    g.FORCNet_Info->NVNeed = static_cast<uint32_t>(H.size());
    g.ReallocFORCNet();
    std::copy(H.begin(), H.end(), g.HData);
    std::copy(M.begin(), M.end(), g.MData);
    g.TempNet_Info = new NetInfo;
    g.PreisNet_Info = new NetInfo;
}
