// The field grid HNet with the reversible magnetization on it (CalcRev), and
// the switch between total, irreversible and reversible moment (StepFORCMode).
//
// The slope at each reversal node is the initial slope of the FORC that
// starts there; Mr is integrated downward from the top node with these
// slopes. Above the highest reversal field the grid goes on along the points
// of the FORCs, where the moment is reversible by itself.
#include <algorithm>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/arrays.h"

namespace {

// Enlarges every HNet array that exists to newCap entries, keeping the first
// keep entries. The sizes the producers ask for are estimates; an odd data set
// may append more nodes than that.
void GrowHNet(AGM& g, uint32_t keep, uint32_t newCap) {
    NetInfo& n = *g.HNet_Info;
    if (TheScript->Verbose)
        std::cout << "Growing HNet from " << n.NV_ << " to " << newCap << " nodes" << std::endl;
    Grow(g.HQ, keep, newCap);
    Grow(g.HNet_iFORC, keep, newCap);
    Grow(g.HNet_iPt, keep, newCap);
    Grow(g.Mr, keep, newCap);
    Grow(g.MrH, keep, newCap);
    Grow(g.MrH2, keep, newCap);
    Grow(g.HNet_M, keep, newCap);
    n.NV_ = newCap;
    if (n.NVNeed < newCap) n.NVNeed = newCap;
}

// Makes sure every array CalcRev writes exists with HNet_Info.NV_ entries.
// ReallocHNet keeps the arrays of the AFlags bits; a bit set after the arrays
// were sized leaves its array missing, and Mr (and MrH for MrH2) are kept
// whenever a derivative is shown even without their own bits: without Mr
// the appended nodes get no slope and the derivatives are never checked.
void PrepareHNet(AGM& g, bool wantMr, bool wantMrH) {
    NetInfo& n = *g.HNet_Info;
    if (n.NV_ < g.NForc) GrowHNet(g, 0, g.NForc);
    const uint32_t cap = n.NV_;
    if (g.AFlags & USEHQ) {
        if (!g.HQ) g.HQ = new float[cap];
        if (!g.HNet_iFORC) g.HNet_iFORC = new uint16_t[cap];
        if (!g.HNet_iPt) g.HNet_iPt = new uint32_t[cap];
    } else {
        Renew(g.HQ, cap);
        Renew(g.HNet_iFORC, cap);
        Renew(g.HNet_iPt, cap);
    }
    // Arrays without their bit are not grown by ReallocHNet: size them afresh.
    if (g.AFlags & AF_MR) {
        if (!g.Mr) g.Mr = new float[cap];
    } else if (wantMr) {
        Renew(g.Mr, cap);
    }
    if (g.AFlags & AF_MRH) {
        if (!g.MrH) g.MrH = new float[cap];
    } else if (wantMrH) {
        Renew(g.MrH, cap);
    }
    if ((g.AFlags & AF_MRH2) && !g.MrH2) g.MrH2 = new float[cap];
    if ((g.AFlags & AF_HNETM) && !g.HNet_M) g.HNet_M = new float[cap];
}

}  // namespace

void AGM::CalcRev() {
    ReallocHNet();
    const bool wantMrH2 = AFlags & AF_MRH2;
    const bool wantMrH = (AFlags & AF_MRH) || wantMrH2;
    const bool wantMr = (AFlags & AF_MR) || wantMrH;
    PrepareHNet(*this, wantMr, wantMrH);
    // From here on an array exists exactly when it is wanted.
    Vbl& VMr = TheAnalysis->V(V_Mr);
    Vbl& VMrH = TheAnalysis->V(V_MrH);
    Vbl& VMrH2 = TheAnalysis->V(V_MrH2);
    VMr.StartSearch();
    VMrH.StartSearch();
    VMrH2.StartSearch();

    const bool verbose = TheScript->Verbose;
    uint32_t iHQ = 0;
    bool used = false;
    float HNeed = 0;
    iHPastHR = 0;
    for (uint32_t f = 0; iStart && f < NForc; ++f) {
        const uint32_t a = iStart[f], e = iStart[f + 1];
        const uint32_t endF = e > DropRight ? e - DropRight : 0;
        const uint32_t first = DropFirst ? a + 2 : a;
        if (first >= endF) {
            if (used) FatalStop("Bad FORC after good!");
            if (verbose)
                std::cout << "\nSkipping FORC # " << f << ", too short, first=" << a
                          << ", past=" << endF;
            continue;
        }
        const uint32_t iH = NForc - 1 - f;
        HQ[iH] = HCor[a];
        HNet_iFORC[iH] = static_cast<uint16_t>(f);
        HNet_iPt[iH] = a;
        if (verbose)
            std::cout << "\nUsing FORC # " << f << ", iH=" << iH << ", H=" << HQ[iH]
                      << ", tot M=" << MCor[a];
        if (HNet_M) HNet_M[iH] = MCor[a];
        if (!used) {
            used = true;
            iHQ = NForc - f;
            iHPastHR = static_cast<uint16_t>(iHQ);
            const float dH = a + 1 < e ? HCor[a + 1] - HCor[a] : HNcr;
            HNeed = HCor[a] + 0.3f * dH;
            if (verbose)
                std::cout << "First iH past HR's, iHQ=" << iHQ << ", dH=" << dH << ", H=" << HQ[iH]
                          << ", tot M=" << MCor[a];
        }
        const bool top = iH + 1 >= iHPastHR;

        // Initial slope of the FORC.
        bool store = false;
        float S = 0;
        if (DropFirst == 0) {
            if (a + 1 < endF) {
                S = (MCor[a + 1] - MCor[a]) / (HCor[a + 1] - HCor[a]);
                store = true;
            } else if (Mr) {
                // A one-point FORC has no slope of its own.
                Mr[iH] = MCor[a];
                if (!top) {
                    std::cout << "Bad Value " << static_cast<float>(iH) << " for "
                              << "=iH is 2nd one - point FORC!" << ", press key" << std::endl;
                    WaitKey();
                    // Its node gets the chord to the node above, the slope that
                    // agrees with the two Mr values; the nodes below integrate
                    // on from its Mr with their own slopes.
                    if (MrH) {
                        const float dHQ = HQ[iH + 1] - HQ[iH];
                        MrH[iH] = dHQ > 0 ? (Mr[iH + 1] - Mr[iH]) / dHQ : 0.0f;
                    }
                }
            }
        } else {
            // The first point's moment is unreliable: slope from points 1 and 2.
            S = (MCor[a + 2] - MCor[a + 1]) / (HCor[a + 2] - HCor[a + 1]);
            if (verbose)
                std::cout << "Extrapolating past H,M=" << HCor[a + 1] << ", " << MCor[a + 1]
                          << " and H,M2=" << HCor[a + 2] << ", " << MCor[a + 2] << ", slope MrH=" << S;
            if (!top) {
                store = true;
            } else {
                if (Mr) Mr[iH] = MCor[a + 1] - (HCor[a + 1] - HCor[a]) * S;
                // Provisional: the first appended node replaces it by the chord.
                if (MrH) MrH[iH] = S;
                if (verbose && Mr && MrH)
                    std::cout << "First used FORC, iH=" << iH << ", MrH=" << MrH[iH]
                              << ",Mr=" << Mr[iH];
            }
        }
        if (store) {
            if (MrH) MrH[iH] = S;
            if (Mr) {
                if (iH + 1 == iHQ) {
                    Mr[iH] = MCor[a];
                    if (verbose)
                        std::cout << "@SaveMrH, iH=" << iH << ", MrH=" << S << ",Mr=" << Mr[iH];
                } else {
                    // Integrate downward with the slope of the lower node.
                    Mr[iH] = Mr[iH + 1] - (HQ[iH + 1] - HQ[iH]) * S;
                    if (verbose)
                        std::cout << "@SaveMrH, iH=" << iH << ", MrH=" << S << ",Mr=" << Mr[iH] << "="
                                  << Mr[iH + 1] << " - MrH * (" << HQ[iH + 1] << " - " << HQ[iH]
                                  << " ) ";
                }
            }
        }
        if (verbose)
            std::cout << "Did FORC #" << f << ", iH=" << iH << ", iPt=" << a << " to " << e
                      << " iFORC=" << f << ", at H=" << HQ[iH] << ", HNeed=" << HNeed;

        // Append the points that lie clearly above the grid so far.
        for (uint32_t j = a + 1; j < e; ++j) {
            if (!(HCor[j] > HNeed)) continue;
            if (iHQ >= HNet_Info->NV_)
                GrowHNet(*this, iHQ, std::max<uint32_t>(2 * HNet_Info->NV_, iHQ + 16));
            HQ[iHQ] = HCor[j];
            if (HNet_M) HNet_M[iHQ] = MCor[j];
            if (Mr) {
                Mr[iHQ] = MCor[j];
                if (MrH) MrH[iHQ - 1] = (Mr[iHQ] - Mr[iHQ - 1]) / (HQ[iHQ] - HQ[iHQ - 1]);
            }
            HNet_iFORC[iHQ] = static_cast<uint16_t>(f);
            HNet_iPt[iHQ] = j;
            HNeed = HQ[iHQ] + 0.3f * (HQ[iHQ] - HQ[iHQ - 1]);
            ++iHQ;
            if (verbose)
                std::cout << "Setting HNet_iFORC[iH=" << iHQ << "]=" << f << "new iHQ=" << iHQ
                          << ", iPt=" << j << ", H=" << HQ[iHQ - 1] << ", HNeed=" << HNeed;
        }
    }
    HNet_Info->NV = iHQ;
    HNet_Info->Resized = 1;
    HNet_Info->NBytes = static_cast<int32_t>(4 * iHQ);

    const uint32_t nv = iHQ;
    if (Mr) {
        for (uint32_t i = 0; i < nv; ++i) {
            if (i + 1 < nv) {
                if (MrH) {
                    VMrH.Widen(MrH[i]);
                    if (i > 0 && MrH2) {
                        MrH2[i] = 2 * (MrH[i] - MrH[i - 1]) / (HQ[i + 1] - HQ[i - 1]);
                        VMrH2.Widen(MrH2[i]);
                    }
                    TheScript->CompareResult(Mr[i + 1] - Mr[i], (HQ[i + 1] - HQ[i]) * MrH[i], 0.01f,
                                             "dM=MrH*dH");
                }
            } else if (verbose) {
                std::cout << "Last iH in FORC:" << i;
            }
            VMr.Widen(Mr[i]);
        }
        // MrH2 has no centred difference at the two end nodes; the comb shows 0 there.
        if (MrH2 && nv > 0) {
            MrH2[0] = 0;
            MrH2[nv - 1] = 0;
        }
        const float mid = (VMr.Max + VMr.Min) / 2;
        for (uint32_t i = 0; i < nv; ++i) Mr[i] -= mid;
    }
    std::cout << "CalcRev got M Ranges:" << VMr << std::endl << VMrH << VMrH2 << std::endl;
}

bool AGM::StepFORCMode() {
    ++FORCMode;
    if (FORCMode > 2) {
        FORCMode = 2;
        std::cout << "Already at last mode 2, display reversible M" << std::endl;
        return false;
    }
    TheAnalysis->Stale = true;
    std::cout << "Incremented FORCMode to " << FORCMode << std::endl;

    const uint32_t nv = HNet_Info->NV;
    if (HNet_M && Mr) {
        for (uint32_t i = 0; i < nv; ++i) HNet_M[i] = FORCMode == 1 ? HNet_M[i] - Mr[i] : Mr[i];
        HNet_Info->BufStale = 1;
    }
    if (Mr && HQ && nv >= 2 && iStart) {
        // Measured FORCs end a little above the last node (a point within 0.3
        // steps of it gives no node): there Mr goes on along the last segment,
        // as it does below the first node, instead of ending the run.
        const float Htop = HQ[nv - 1], Hbelow = HQ[nv - 2];
        const float dTop = Htop - Hbelow;
        for (uint32_t f = 0; f < NForc; ++f) {
            uint32_t hint = 0;
            for (uint32_t j = iStart[f]; j < iStart[f + 1]; ++j) {
                const float H = HCor[j];
                float r;
                if (H > Htop) {
                    if (!(dTop > 0)) FatalStop("denom<=0 in InterpMr");
                    r = ((H - Hbelow) * Mr[nv - 1] + (Htop - H) * Mr[nv - 2]) / dTop;
                } else {
                    r = InterpMr(hint, H);
                }
                MCor[j] = FORCMode == 1 ? MCor[j] - r : r;
            }
        }
        FORCNet_Info->BufStale = 1;
    }
    return true;
}
