// The FORC density as plaquettes: the strip between each pair of
// neighbouring FORCs is cut into cells whose vertical edges stand at the
// fields where either curve has a point, and each cell gets the mixed second
// difference of the moment over its area. Each cell is two triangles, six
// vertices, in PreisNet_HI/HR/Dens (and T_MData when the H-M density is shown).
//
// The density is -d2M/dH dHR with no factor one half: a single hysteron of
// moment ms gives 2 ms / (dH dHR) in its cell.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "core/number_text.h"
#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/forc_runs.h"
#include "engine/work_threads.h"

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

// Unusual: a quiet walk met what the full walk reports (a bail-out, full
// arrays, a cell that ends before it starts) and stopped without a word.
enum class WalkEnd { Done, BailOut, Restart, Unusual };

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
    // The range of values met after those of this one (the same bounds as
    // adding them one by one).
    void Then(const DensRange& later) {
        if (later.lo < lo) lo = later.lo;
        if (later.hi > hi) hi = later.hi;
    }
};

// Where a walk writes its vertices: cap of them at most (TM null when the
// M-plane density is not kept).
struct VertexArrays {
    float *HI, *HR, *D, *TM;
    uint32_t cap;
};

// Walks the pairs of neighbouring FORCs from FORC `from` up to `to` (the last
// pair being to - 1 and to) and writes the plaquettes from vertex n on; n
// counts the vertices of finished plaquettes. s is the field spacing that
// decides when two points are too close to get columns of their own. The
// vertex arrays are not reallocated here: when they are full the caller
// enlarges them and starts again. checked is the largest n + 5 held against
// the room. A bail-out names the FORCs in why. A quiet walk says nothing
// and stops at the first thing it would report.
WalkEnd PlaquetteWalk(AGM& ag, float s, uint32_t from, uint32_t to, const VertexArrays& out, uint32_t& n,
                      uint32_t& checked, DensRange& range, std::string& why, bool quiet) {
    const float* H = ag.HCor;
    const float* M = ag.MCor;
    float* HI = out.HI;
    float* HRv = out.HR;
    float* D = out.D;
    float* TM = out.TM;
    const uint32_t cap = out.cap;
    const uint32_t dropFirst = ag.DropFirst, dropRight = ag.DropRight;
    const uint32_t nForc = ag.NForc;
    const bool verbose = TheScript->Verbose;

    for (uint32_t f = from; f < to && f + 1 < nForc; ++f) {
        const uint32_t a = ag.iStart[f], b = ag.iStart[f + 1], c = ag.iStart[f + 2];
        const uint32_t endF = b > dropRight ? b - dropRight : 0;
        const uint32_t endG = c > dropRight ? c - dropRight : 0;
        if (a + dropFirst >= endF) {
            if (verbose) {
                if (quiet) return WalkEnd::Unusual;
                std::cout << "No usable points on FORC # " << f << std::endl;
            }
            continue;
        }
        if (b + dropFirst >= endG) continue;
        const float HRf = H[a], HRg = H[b];
        if (HRg > HRf) {
            if (quiet) return WalkEnd::Unusual;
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
                if (quiet) return WalkEnd::Unusual;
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
                    if (quiet) return WalkEnd::Unusual;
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
                    if (quiet) return WalkEnd::Unusual;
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
            checked = std::max(checked, n + 5);
            if (n + 5 >= cap) {
                if (quiet) return WalkEnd::Unusual;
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

// Points a part of the walk takes at least: fewer are not worth a thread.
// Below PointsInParts the walk stays in one piece: the arrays of the parts
// and their copy cost more than the threads save.
constexpr uint32_t PointsPerPart = 8192;
constexpr uint32_t PointsInParts = 65536;

// One run of pairs walked into arrays of its own.
struct WalkPart {
    explicit WalkPart(bool rectify) : range{rectify} {}
    std::unique_ptr<float[]> HI, HR, D, TM;
    uint32_t n = 0, checked = 0;
    DensRange range;
    WalkEnd end = WalkEnd::Done;
};

// The walk on every core: each part walks a run of pairs quietly into arrays
// of its own, and the runs are then copied one after the other, so the
// vertices, their order and the density range are those of one walk from
// vertex 0. Unusual when there is one part only, when a part met something
// to report, or when one walk would have found the arrays full: the caller
// then walks in one piece, which reports it as it always has.
WalkEnd WalkInParts(AGM& ag, float s, const VertexArrays& all, uint32_t& n, DensRange& range) {
    const uint32_t nForc = ag.NForc;
    const uint32_t pairs = nForc > 1 ? nForc - 1 : 0;
    const uint32_t nPts = ag.iStart[nForc];
    const unsigned parts = nPts < PointsInParts ? 1 : std::min(PartsFor(nPts, PointsPerPart), std::max(1u, pairs));
    if (parts < 2) return WalkEnd::Unusual;
    const std::vector<uint32_t> at = ForcRuns(ag.iStart, pairs, nPts, parts);
    std::vector<WalkPart> part;
    part.reserve(parts);
    for (unsigned p = 0; p < parts; ++p) part.emplace_back(range.rectify);
    RunParts(parts, [&](unsigned p) {
        WalkPart& w = part[p];
        // A pair's cells take about one column a point of its upper curve,
        // more where the two curves' fields interleave: room for one and a
        // half and two cells a pair to spare. A run that fills it stops as
        // unusual and is walked again in one piece.
        const uint64_t points = uint64_t(ag.iStart[at[p + 1]]) - ag.iStart[at[p]];
        const uint64_t room = 6 * (points + points / 2 + 2 * uint64_t(at[p + 1] - at[p])) + 12;
        if (room > UINT32_MAX) {
            w.end = WalkEnd::Unusual;
            return;
        }
        const uint32_t cap = static_cast<uint32_t>(room);
        w.HI.reset(new float[cap]);
        w.HR.reset(new float[cap]);
        w.D.reset(new float[cap]);
        if (all.TM) w.TM.reset(new float[cap]);
        const VertexArrays mine{w.HI.get(), w.HR.get(), w.D.get(), w.TM.get(), cap};
        std::string why;
        w.end = PlaquetteWalk(ag, s, at[p], at[p + 1], mine, w.n, w.checked, w.range, why, true);
    });
    std::vector<uint32_t> first(parts + 1, 0);
    for (unsigned p = 0; p < parts; ++p) {
        const WalkPart& w = part[p];
        if (w.end != WalkEnd::Done) return WalkEnd::Unusual;
        // One walk would have held first[p] + checked against the room.
        if (w.checked > 0 && uint64_t(first[p]) + w.checked >= all.cap) return WalkEnd::Unusual;
        first[p + 1] = first[p] + w.n;
    }
    RunParts(parts, [&](unsigned p) {
        const WalkPart& w = part[p];
        const std::size_t bytes = std::size_t(w.n) * sizeof(float);
        if (bytes == 0) return;
        std::memcpy(all.HI + first[p], w.HI.get(), bytes);
        std::memcpy(all.HR + first[p], w.HR.get(), bytes);
        std::memcpy(all.D + first[p], w.D.get(), bytes);
        if (all.TM) std::memcpy(all.TM + first[p], w.TM.get(), bytes);
    });
    n = first[parts];
    for (const WalkPart& w : part) range.Then(w.range);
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
        if (iStart) {
            const VertexArrays all{PreisNet_HI, PreisNet_HR, PreisNet_Dens, (AFlags & AF_TMDATA) ? T_MData : nullptr,
                                   TempNet_Info->NV_};
            end = WalkInParts(*this, s, all, n, range);
            if (end == WalkEnd::Unusual) {
                n = 0;
                range = DensRange{VD.Rectify != 0};
                uint32_t checked = 0;
                end = PlaquetteWalk(*this, s, 0, NForc, all, n, checked, range, why, false);
            }
        } else {
            end = WalkEnd::Done;
        }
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
    const uint32_t cells = n / 6;
    Cells.Exact.resize(cells);
    const unsigned parts = PartsFor(cells, 1u << 16);
    RunParts(parts, [&](unsigned p) {
        for (uint32_t k = uint64_t(cells) * p / parts; k < uint64_t(cells) * (p + 1) / parts; ++k)
            Cells.Exact[k] = DensityOfCell(PreisNet_Dens, k);
    });
    Cells.Smoothed = {};
    Cells.Incomplete = end == WalkEnd::BailOut;
    Cells.WhyIncomplete = Cells.Incomplete ? why : std::string();
    PreisNet_Info->DataStale = 0;
    PreisNet_Info->BufStale = 1;
    TheAnalysis->Stale = true;  // new cells to draw
}
