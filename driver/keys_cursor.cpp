// The arrow keys: the cursor moves point by point along a FORC, from FORC to
// FORC at about the same field, and along the HNet where a FORC ends.
//
// The cursor (iCursFORC, iCursPt, iCursH) may be left over from an earlier
// or larger data set, and the arrays may be missing or being rebuilt (the
// cell key reallocates the model's points before the next frame computes
// them), so every index is checked against the arrays before it is read.
#include <GLFW/glfw3.h>

#include <algorithm>
#include <iostream>

#include "core/script.h"
#include "display/label_layout.h"
#include "display/model.h"
#include "engine/agm.h"
#include "engine/string_model.h"

void CursorKey(int key);
void CursorToPoint(uint32_t pt, uint32_t forc, uint32_t node);

namespace {

enum class Next { Follow, Report, Stop };

// HNet nodes the cursor may use; 0 when there is no HNet.
uint32_t HNetNodes(const AGM& a) {
    if (!a.HQ || !a.HNet_iFORC || !a.HNet_iPt || !a.HNet_Info) return 0;
    return std::min(a.HNet_Info->NV, a.HNet_Info->NV_);
}

bool DataReady(const AGM& a) {
    if (a.NForc == 0 || !a.iStart || !a.HCor || !a.MCor || !a.FORCNet_Info) return false;
    if (TheScript->StringModel && TheScript->StringModel->ModelStale) return false;
    for (uint32_t f = 0; f < a.NForc; ++f)
        if (a.iStart[f] > a.iStart[f + 1]) return false;
    return a.iStart[a.NForc] <= a.FORCNet_Info->NV_;
}

bool PointInForc(const AGM& a, uint32_t pt, uint32_t forc) {
    return forc < a.NForc && a.iStart[forc] <= pt && pt < a.iStart[forc + 1];
}

bool HasPoints(const AGM& a, uint32_t forc) { return a.iStart[forc] < a.iStart[forc + 1]; }

uint32_t LastPoint(const AGM& a, uint32_t forc) { return a.iStart[forc + 1] - 1; }

// The last point of FORC forc reaches beyond the field h0.
bool ReachesPast(const AGM& a, uint32_t forc, float h0) {
    return HasPoints(a, forc) && a.HCor[LastPoint(a, forc)] > h0;
}

// The cursor jumps to HNet node k, onto the point that node came from.
Next ToNode(const AGM& a, Display& d, uint32_t k) {
    const uint32_t pt = a.HNet_iPt[k];
    const uint32_t forc = a.HNet_iFORC[k];
    if (!PointInForc(a, pt, forc)) {
        std::cout << "HNet node #" << k << " points outside the data (Pt #" << pt << ", FORC #"
                  << forc << "), cursor stays" << std::endl;
        return Next::Stop;
    }
    d.iCursH = k;
    d.iCursPt = pt;
    d.iCursFORC = static_cast<uint16_t>(forc);
    return Next::Report;
}

Next Right(const AGM& a, Display& d, uint32_t nodes) {
    std::cout << "\nIncrement selected point from " << d.iCursPt << " to ";
    ++d.iCursPt;
    std::cout << d.iCursPt << std::endl;
    if (d.iCursPt < a.iStart[d.iCursFORC + 1]) return Next::Follow;
    std::cout << "Can't go right, at end of FORC! Try next FORC down" << std::endl;
    --d.iCursPt;
    const float h0 = a.HCor[d.iCursPt];
    const uint32_t f = d.iCursFORC;
    if (f + 1 < a.NForc && ReachesPast(a, f + 1, h0)) {
        d.iCursFORC = static_cast<uint16_t>(f + 1);
        d.iCursPt = LastPoint(a, f + 1);
        return Next::Follow;
    }
    std::cout << "Lower FORC fails, try higher" << std::endl;
    if (f >= 1 && ReachesPast(a, f - 1, h0)) {
        d.iCursFORC = static_cast<uint16_t>(f - 1);
        d.iCursPt = LastPoint(a, f - 1);
        return Next::Follow;
    }
    std::cout << "Higher FORC also fails" << std::endl;
    if (nodes == 0) {
        std::cout << "iH can't increase, H is at maximum" << std::endl;
        return Next::Stop;
    }
    std::cout << " move iH along HNet from " << d.iCursH << std::endl;
    if (d.iCursH >= nodes - 1) {
        std::cout << "iH can't increase, H is at maximum" << std::endl;
        return Next::Stop;
    }
    return ToNode(a, d, d.iCursH + 1);
}

Next Left(const AGM& a, Display& d, uint32_t nodes) {
    std::cout << "\nDecrease selected point from " << d.iCursPt << " to ";
    if (d.iCursPt > a.iStart[d.iCursFORC]) {
        --d.iCursPt;
        std::cout << d.iCursPt << std::endl;
        return Next::Follow;
    }
    std::cout << "??\n   Can't go left, am at beginning of FORC .";
    if (nodes > 0) {
        std::cout << "  Go down too." << std::endl;
        if (d.iCursH > 0) return ToNode(a, d, d.iCursH - 1);
    }
    std::cout << "Can't go left, H at minimum" << std::endl;
    return Next::Stop;
}

// Onto FORC forc at the same place: the same offset from its start, or, for
// FORC data, the point whose field is nearest to the old point's. Either way
// the point stays inside the new FORC, which may be shorter than the old one.
Next SamePlace(const AGM& a, Display& d, uint32_t forc, uint32_t offset) {
    if (!HasPoints(a, forc)) {
        std::cout << "FORC #" << forc << " has no points, cursor stays" << std::endl;
        return Next::Stop;
    }
    const uint32_t first = a.iStart[forc];
    const uint32_t last = LastPoint(a, forc);
    const uint32_t p = first + std::min(offset, last - first);
    if (a.AGMode == HysteresisLoopFile)
        d.iCursPt = p;
    else
        d.iCursPt = FindClose(a.HCor[d.iCursPt], a.HCor, p, first, last);
    d.iCursFORC = static_cast<uint16_t>(forc);
    return Next::Follow;
}

Next Down(const AGM& a, Display& d) {
    std::cout << "\nDOWN key from FORC " << d.iCursFORC << std::endl;
    if (d.iCursFORC + 1 >= a.NForc) {
        std::cout << "At last FORC, can't go down" << std::endl;
        return Next::Stop;
    }
    return SamePlace(a, d, d.iCursFORC + 1u, d.iCursPt - a.iStart[d.iCursFORC]);
}

Next Up(const AGM& a, Display& d) {
    std::cout << "\nUP key from FORC " << d.iCursFORC << std::endl;
    if (d.iCursFORC == 0) {
        std::cout << "At first FORC, can't go up" << std::endl;
        return Next::Stop;
    }
    if (d.iCursPt == a.iStart[d.iCursFORC])
        std::cout << " -- at first point of FORC, need go right too!" << std::endl;
    return SamePlace(a, d, d.iCursFORC - 1u, d.iCursPt - a.iStart[d.iCursFORC]);
}

void Report(const AGM& a, Display& d, uint32_t nodes) {
    d.CursorStale = true;
    d.Stale = true;
    d.CursorOn = true;
    const float h = a.HCor[d.iCursPt];
    const float hr = a.HCor[a.iStart[d.iCursFORC]];
    std::cout << "Cursor at H=" << h << ", Pt #" << d.iCursPt << " i.e. FORC #" << d.iCursFORC
              << ", M=" << a.MCor[d.iCursPt] << std::endl;
    if (nodes > 0) {
        const uint32_t i = d.iCursH;
        std::cout << "  iH=" << i << ", HR=" << hr << ", Hc=" << (h - hr) / 2 << ", Hb=" << (h + hr) / 2
                  << std::endl;
        if (a.AFlags & USEHQ) std::cout << "  HQ=" << a.HQ[i];
        if ((a.AFlags & AF_MR) && a.Mr) std::cout << ", Mr=" << a.Mr[i];
        if ((a.AFlags & AF_MRH) && a.MrH) std::cout << ", MrH=" << a.MrH[i];
        if ((a.AFlags & AF_MRH2) && a.MrH2) std::cout << ", MrH2=" << a.MrH2[i];
    }
    std::cout << std::endl;
    // With the labels on, the density at the cursor's cell too (also shown in the window).
    if (d.Labels) {
        const std::string cell = CursorDensityText(a, h, hr);
        if (!cell.empty()) std::cout << "  " << cell << std::endl;
    }
}

// The data the cursor moves on are there; else why not, on the console.
bool CanMove(const AGM& a) {
    if (DataReady(a)) return true;
    std::cout << "Cursor can't move, there are no FORC data" << std::endl;
    return false;
}

}  // namespace

void CursorKey(int key) {
    const AGM& a = *TheAGM;
    Display& d = *Disp;
    if (!CanMove(a)) return;
    const uint32_t nodes = HNetNodes(a);
    if (!PointInForc(a, d.iCursPt, d.iCursFORC) || (nodes > 0 && d.iCursH >= nodes)) {
        std::cout << "Cursor can't move, it is outside the data: Pt #" << d.iCursPt << ", FORC #"
                  << d.iCursFORC << ", iH=" << d.iCursH << std::endl;
        return;
    }
    Next next = Next::Stop;
    switch (key) {
        case GLFW_KEY_RIGHT: next = Right(a, d, nodes); break;
        case GLFW_KEY_LEFT: next = Left(a, d, nodes); break;
        case GLFW_KEY_DOWN: next = Down(a, d); break;
        case GLFW_KEY_UP: next = Up(a, d); break;
        default: return;
    }
    if (next == Next::Stop) return;
    if (next == Next::Follow && nodes > 0)
        d.iCursH = FindClose(a.HCor[d.iCursPt], a.HQ, d.iCursH, 0, nodes - 1);
    Report(a, d, nodes);
}

// The mouse's way in: the cursor onto point pt of FORC forc (a click), or
// onto HNet node `node` when it is below the node count; then the same
// follow and report as an arrow key.
void CursorToPoint(uint32_t pt, uint32_t forc, uint32_t node) {
    const AGM& a = *TheAGM;
    Display& d = *Disp;
    if (!CanMove(a)) return;
    const uint32_t nodes = HNetNodes(a);
    if (node < nodes) {
        if (ToNode(a, d, node) == Next::Stop) return;
    } else {
        if (!PointInForc(a, pt, forc)) return;
        d.iCursPt = pt;
        d.iCursFORC = static_cast<uint16_t>(forc);
        if (nodes > 0) d.iCursH = FindClose(a.HCor[d.iCursPt], a.HQ, d.iCursH < nodes ? d.iCursH : 0, 0, nodes - 1);
    }
    Report(a, d, nodes);
}
