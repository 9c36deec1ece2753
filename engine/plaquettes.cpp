// The FORC density as plaquettes: the strip between each pair of
// neighbouring FORCs is cut into cells whose vertical edges stand at the
// fields where either curve has a point, and each cell gets the mixed second
// difference of the moment over its area. Each cell is two triangles, six
// vertices, in PreisNet_HI/HR/Dens (and T_MData when the H-M density is shown).
//
// The density is -d2M/dH dHR with no factor one half: a single hysteron of
// moment ms gives 2 ms / (dH dHR) in its cell.
#include <cmath>
#include <iostream>
#include <string>
#include <utility>

#include "core/fatal.h"
#include "core/number_text.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"

float AGM::MStart(uint16_t f) {
    const uint32_t a = iStart[f];
    if (DropFirst == 0 || a + 2 >= iStart[f + 1]) return MCor[a];
    // The first point's moment is unreliable; extend the line through points 1 and 2.
    const float H0 = HCor[a], H1 = HCor[a + 1], M1 = MCor[a + 1], H2 = HCor[a + 2], M2 = MCor[a + 2];
    // Points 1 and 2 at one field give no line (a division by zero): the
    // measured first moment is then the better guess.
    if (!(H1 != H2)) return MCor[a];
    const float m = M1 + (M1 - M2) * (H0 - H1) / (H1 - H2);
    return std::isfinite(m) ? m : MCor[a];
}

namespace {

enum class WalkEnd { Done, BailOut, Restart };

// FORC f and the next, counted from 1 as the file lists them.
std::string ForcPair(uint32_t f) { return std::to_string(f + 1) + " and " + std::to_string(f + 2); }

// Smallest and largest density met (magnitudes when the Dens variable is
// rectified); applied to the variable once the walk ends.
struct DensRange {
    bool rectify;
    float lo = 1e30f, hi = -1e30f;
    void Add(float v) {
        if (rectify) v = std::fabs(v);
        if (v < lo) lo = v;
        if (v > hi) hi = v;
    }
};

// Walks all pairs of neighbouring FORCs and writes the plaquettes from
// vertex 0 on; n counts the vertices of finished plaquettes. s is the field
// spacing that decides when two points are too close to get columns of their
// own. The vertex arrays are not reallocated here: when they are full the
// caller enlarges them and starts again.
// A bail-out names the FORCs in why.
WalkEnd PlaquetteWalk(AGM& ag, float s, uint32_t& n, DensRange& range, std::string& why) {
    const float* H = ag.HCor;
    const float* M = ag.MCor;
    float* HI = ag.PreisNet_HI;
    float* HRv = ag.PreisNet_HR;
    float* D = ag.PreisNet_Dens;
    float* TM = (ag.AFlags & AF_TMDATA) ? ag.T_MData : nullptr;
    const uint32_t cap = ag.TempNet_Info->NV_;
    const uint32_t dropFirst = ag.DropFirst, dropRight = ag.DropRight;
    const uint32_t nForc = ag.NForc;
    const bool verbose = TheScript->Verbose;

    for (uint32_t f = 0; f + 1 < nForc; ++f) {
        const uint32_t a = ag.iStart[f], b = ag.iStart[f + 1], c = ag.iStart[f + 2];
        const uint32_t endF = b > dropRight ? b - dropRight : 0;
        const uint32_t endG = c > dropRight ? c - dropRight : 0;
        if (a + dropFirst >= endF) {
            if (verbose) std::cout << "No usable points on FORC # " << f << std::endl;
            continue;
        }
        if (b + dropFirst >= endG) continue;
        const float HRf = H[a], HRg = H[b];
        if (HRg > HRf) {
            std::cout << "FORCS not in order? HR increases " << HRf << " to " << HRg << std::endl;
            why = "FORCs " + ForcPair(f) + " are not in order: the reversal field rises from " +
                  ShortNumber(HRf) + " to " + ShortNumber(HRg);
            return WalkEnd::BailOut;
        }
        // Bracket the upper curve's reversal field on the lower curve.
        uint32_t lo = b, hi = b + 1;
        while (hi < endG && H[hi] < HRf) {
            lo = hi;
            ++hi;
        }
        if (hi >= endG) continue;
        const float dHR = HRf - HRg;

        // The leading curve owns the current column; the other one is
        // interpolated between lo and hi. gLeads says which is which.
        bool gLeads = false;
        uint32_t cur = a;
        float Hc = HRf;
        float Mc = ag.MStart(static_cast<uint16_t>(f));
        uint32_t leadEnd = endF, terpEnd = endG;
        bool pending = false;
        uint32_t k = 0;
        float dMp = 0, Hp = 0;  // difference and field at the pending cell's left edge
        float HL = H[lo];
        for (;;) {
            const float Hhi = H[hi];
            if (HL >= Hhi) {
                std::cout << "\nZero coercivity? at H=" << HL << " to " << Hhi << ", HR=" << HRg
                          << ", M=" << M[lo] << " to " << M[hi] << std::endl;
                why = "FORCs " + ForcPair(f) + " (reversal fields " + ShortNumber(HRf) + " and " +
                      ShortNumber(HRg) + "): two points at the field " + ShortNumber(HL) +
                      ", or a field that falls";
                return WalkEnd::BailOut;
            }
            const float Mi = M[lo] + (M[hi] - M[lo]) * (Hc - HL) / (Hhi - HL);
            float dM = Mc - Mi;  // always curve f minus curve g
            if (gLeads) dM = -dM;
            // Vertex moments: the owner of the column keeps its stored value,
            // also at the first column where the density uses MStart.
            const float mf = gLeads ? Mi : M[cur];
            const float mg = gLeads ? M[cur] : Mi;

            if (pending) {
                HI[k + 2] = Hc;
                HRv[k + 2] = HRg;
                HI[k + 4] = Hc;
                HRv[k + 4] = HRf;
                HI[k + 5] = Hc;
                HRv[k + 5] = HRg;
                if (TM) {
                    TM[k + 2] = mg;
                    TM[k + 4] = mf;
                    TM[k + 5] = mg;
                }
                if (Hp >= Hc) {
                    std::cout << "HIPlaqUse=" << Hc << " <= HStart=" << Hp << ", FORC f=" << f
                              << std::endl
                              << "  iStart=" << a << ", iStart[f+1}=" << b << ", iStart[f+2]=" << c
                              << std::endl
                              << "  iPt=" << cur << ", iTerp=" << lo << std::endl
                              << "Press any key" << std::endl;
                    WaitKey();
                }
                // The mean of the two horizontal edges (both Hc - Hp) times the height.
                const float width = Hc - Hp;
                const float A = (width + width) * 0.5f * dHR;
                if (A == 0) {
                    std::cout << "Area = 0!!" << std::endl;
                    why = "FORCs " + ForcPair(f) + " have one reversal field, " + ShortNumber(HRf) +
                          ": their cells have no area";
                    return WalkEnd::BailOut;
                }
                const float rho = (dMp - dM) / A;
                range.Add(rho);
                for (uint32_t v = k; v < k + 6; ++v) D[v] = rho;
                n += 6;
            }
            dMp = dM;
            Hp = Hc;

            const uint32_t next = cur + 1;
            if (next >= leadEnd) break;
            if (n + 5 >= cap) {
                std::cout << (n + 5) << ">" << cap << "  is too many plaquettes, at point " << cur
                          << " on FORC #" << f << " of " << nForc
                          << ", you need to increase MemoryFudge in script file." << std::endl
                          << "For now, we'll increase it by 0.05 and try again. Press any key in "
                             "this window"
                          << std::endl;
                WaitKey();
                // A factor at or below zero (or too large for 0.05 to count)
                // would never grow enough: it starts again from 0.05.
                float& fudge = TheScript->MemoryFudge;
                const float raised = fudge + 0.05f;
                fudge = raised > fudge && raised > 0 ? raised : 0.05f;
                return WalkEnd::Restart;
            }
            HI[n] = Hc;
            HRv[n] = HRf;
            HI[n + 1] = Hc;
            HRv[n + 1] = HRg;
            HI[n + 3] = Hc;
            HRv[n + 3] = HRf;
            if (TM) {
                TM[n] = mf;
                TM[n + 1] = mg;
                TM[n + 3] = mf;
            }
            k = n;
            pending = true;

            // The next column. A point within 0.3 s of the current column
            // gets no column of its own, so no sliver cells appear where the
            // two curves were measured at nearly the same fields.
            const float Hx = Hc + 0.3f * s;
            const float Hn = H[next];
            bool swap = false;
            uint32_t terpHi = next;  // the former leader's point above the column after a swap
            if (Hhi > Hn) {
                cur = next;
                if (Hn > Hx) {
                    Hc = Hn;
                } else {
                    const uint32_t next2 = next + 1;
                    if (next2 >= leadEnd) break;
                    if (H[next2] > Hhi) {
                        // The close point stands in at the current column's field.
                        swap = true;
                        terpHi = next2;
                    } else {
                        // The point after the close one still comes first: skip
                        // the close point (a cell of zero width is never made).
                        cur = next2;
                        Hc = H[next2];
                    }
                }
            } else if (Hhi >= Hx) {
                swap = true;
            } else {
                // hi is too close to the column: drop it from the bracket.
                lo = hi;
                HL = H[lo];
                ++hi;
                if (hi >= terpEnd) break;
                if (H[hi] < Hn) {
                    swap = true;
                } else {
                    cur = next;
                    Hc = Hn;
                }
            }
            if (swap) {
                gLeads = !gLeads;
                const uint32_t formerCur = cur;
                const float formerHc = Hc;
                cur = hi;
                Hc = H[hi];
                lo = formerCur;
                HL = formerHc;
                hi = terpHi;
                std::swap(leadEnd, terpEnd);
            }
            Mc = M[cur];
        }
    }
    return WalkEnd::Done;
}

// What the cell corners of the last walk were made from. The corners depend
// on the fields alone (never on the moments), so a walk over the same fields
// with the same settings writes the same corners: their stamp stays, and the
// display keeps its corner buffers. The fields' stamp is unique over the run,
// so new data never match.
struct CornerInputs {
    uint32_t fields = 0;
    uint16_t dropFirst = 0, dropRight = 0;
    float spacing = 0;
    uint32_t vertices = 0;
    bool operator==(const CornerInputs& o) const {
        return fields == o.fields && dropFirst == o.dropFirst && dropRight == o.dropRight &&
               spacing == o.spacing && vertices == o.vertices;
    }
};
CornerInputs LastCorners;

}  // namespace

void AGM::CalcPlaquettes() {
    Vbl& VD = TheAnalysis->V(V_Dens);
    const bool verbose = TheScript->Verbose;
    uint32_t n = 0;
    bool restarted = false;
    float s = HNcr;
    WalkEnd end = WalkEnd::Done;
    std::string why;
    for (;;) {
        std::cout << "\nStarting CalcPlaquettes with long FORC #" << LongFORC << std::endl;
        if (!TempNet_Info) TempNet_Info = new NetInfo;
        const uint32_t nPts = iStart ? iStart[NForc] : 0;
        const float estimate = static_cast<float>(nPts) * TheScript->MemoryFudge;
        double need = 6.0 * std::trunc(static_cast<double>(estimate));
        if (!(need <= 2147483647.0)) FatalStop("Estimated # plaquettes exceeds max integer!");
        // Every cell of a strip takes a column, and every column a point of one
        // of the strip's two curves, so twice that is room to spare: a larger
        // MemoryFudge would only take memory.
        const double most = 6.0 * (4.0 * nPts + NForc) + 12;
        if (need > most) need = most;
        if (TempNet_Info->NV_ >= most && restarted)
            FatalStop("CalcPlaquettes: room for " + std::to_string(TempNet_Info->NV_) +
                      " vertices is too little for " + std::to_string(nPts) + " points");
        TempNet_Info->NVNeed = need > 0 ? static_cast<uint32_t>(need) : 0;
        ReallocTemp();
        // The M-plane density was asked for after the arrays were sized.
        if ((AFlags & AF_TMDATA) && !T_MData) T_MData = new float[TempNet_Info->NV_];
        if (FORCNet_Info->NV != nPts) {
            std::cout << "Err: NForc=" << NForc << ", FORCNet NV=" << FORCNet_Info->NV
                      << " != iStart[NForc]=" << nPts << std::endl;
            FatalStop("CalcPlaquettes: the point list holds " + std::to_string(FORCNet_Info->NV) + " points, but its " +
                      std::to_string(NForc) + " FORCs end at point " + std::to_string(nPts));
        }
        // The spacing of FORC 2's first step; with no such step the file's increment.
        s = HNcr;
        if (NForc >= 3 && iStart[3] > iStart[2] + 1) s = HCor[iStart[2] + 1] - HCor[iStart[2]];
        if (verbose) std::cout << "Estimating field spacing " << s << std::endl;
        VD.StartSearch();
        n = 0;
        DensRange range{VD.Rectify != 0};
        why.clear();
        end = iStart ? PlaquetteWalk(*this, s, n, range, why) : WalkEnd::Done;
        if (range.lo <= range.hi) {
            VD.Widen(range.lo);
            VD.Widen(range.hi);
        }
        if (end == WalkEnd::Restart) {
            restarted = true;
            continue;
        }
        if (end == WalkEnd::BailOut) {
            // The plaquettes made so far stay, so the display still shows them.
            std::cout << "Bailing out of CalcPlaquettes -- press any key in this window, "
                      << "then undo last change and try again" << std::endl;
            WaitKey();
        }
        break;
    }

    // No plaquette at all leaves the search's start values: that counts as zero.
    const bool none = !VD.Limited && VD.Max < VD.Min;
    MaxDens = none ? 0.0f : std::fmax(VD.Max, std::fabs(VD.Min));
    if (MaxDens == 0) {
        MaxDens = 1e-30f;
        std::cout << "MaxDens=0! Set to " << 1e-30f << std::endl;
    }
    if (!PreisNet_Info) PreisNet_Info = new NetInfo;
    if (n != PreisNet_Info->NV) {
        PreisNet_Info->NV = n;
        PreisNet_Info->NBytes = static_cast<int32_t>(4 * n);
        PreisNet_Info->Resized = 1;
    }
    if (FudgeReport && TempNet_Info->NV_ > 0) {
        const float r = static_cast<float>(n) / static_cast<float>(TempNet_Info->NV_);
        if (r < 0.8f) {
            std::cout << "CalcPlaquettes found " << n / 6 << " plaquettes, your MemoryFudge of "
                      << TheScript->MemoryFudge << " allocated for " << TempNet_Info->NV_ / 6
                      << std::endl
                      << "Could get away with MemoryFudge=" << r * TheScript->MemoryFudge << std::endl;
        }
    }
    FudgeReport = 0;
    ChangeStamps& stamps = TheAnalysis->Stamps;
    const CornerInputs corners{stamps.HCor, DropFirst, DropRight, s, n};
    if (!(corners == LastCorners)) stamps.CellFields = NewStamp();
    LastCorners = corners;
    if (AFlags & AF_TMDATA) stamps.CellM = NewStamp();
    stamps.CellDens = NewStamp();
    // The exact density as a value of its own: the plaquettes may show the
    // smoothed one from now on.
    Cells.Exact.resize(n / 6);
    for (uint32_t k = 0; k < n / 6; ++k) Cells.Exact[k] = DensityOfCell(PreisNet_Dens, k);
    Cells.Smoothed = {};
    Cells.Incomplete = end == WalkEnd::BailOut;
    Cells.WhyIncomplete = Cells.Incomplete ? why : std::string();
    PreisNet_Info->DataStale = 0;
    PreisNet_Info->BufStale = 1;
    TheAnalysis->Stale = true;  // new cells to draw
}
