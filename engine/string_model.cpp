// The string model: its script block, its arrays, and the FORCs the chain makes.
#include "engine/string_model.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "engine/agm.h"
#include "engine/analysis.h"

namespace {

// What a mode line makes.
struct ModeKind {
    const char* Keyword;
    uint32_t Type;
    const char* Name;
    int32_t Context;
};

const ModeKind AspectKind = {"AspectRatio", 0, "Aspect", 0};
const ModeKind BiasKind = {"BiasMax", 1, "Bias", 1};
const ModeKind ConstCoerKind = {"Coercivity0", 2, "ConstCoer", 2};
const ModeKind QuadCoerKind = {"Coercivity2", 3, "QuadCoer", 2};
const ModeKind EndWeightKind = {"EndWeight", 4, "EndWeight", 3};
const ModeKind MeanFieldKind = {"MeanField", 5, "MeanField", 4};
const ModeKind FudgeKind = {"Fudge", 6, "IntFudge", 5};
const ModeKind RevLinearKind = {"ReversibleLinear", 7, "RevLinear", 6};
const ModeKind RevCubicKind = {"ReversibleCubic", 8, "RevCubic", 6};

constexpr uint16_t MaxModes = 10;  // slots 1..10 of AGM::Modes

// The C and R keywords differ first in their eleventh character.
char EleventhChar(const std::string& word) { return word.size() > 10 ? word[10] : '\0'; }

// FORC f has f + 2 points. 64-bit, since (nElt + 4)(nElt + 1) passes 2^32
// for the largest chains.
uint32_t PointCount(uint16_t nElt) {
    return static_cast<uint32_t>((uint64_t(nElt) + 4) * (uint64_t(nElt) + 1) / 2);
}

// The bias step divides by the number of cells: a chain without cells has no FORCs.
void RequireCells(uint16_t nElt) {
    if (nElt == 0) FatalStop("StringModel needs at least one cell, nElt=0");
}

// Reads the Value and Inc of a mode line from the block's own stream and files
// the mode in the next slot.
void MakeMode(const ModeKind& kind, const std::string& word, std::istream& is) {
    AGM& a = *TheAGM;
    if (a.NModes >= MaxModes)
        FatalStop("StringModel: at most ten modes are allowed, no slot for " + ShownText(word));
    float value = 0, inc = 0;
    is >> value >> inc;
    TheScript->CheckRead(word, is);
    Mode* m = new Mode;
    m->Type = kind.Type;
    m->Context = kind.Context;
    m->Value = value;
    m->Name = kind.Name;
    m->Inc = inc;
    m->Index = a.NModes;
    std::cout << "Created Mode 3" << m->Index << ": " << m->Name << ", Val=" << m->Value
              << ", Inc=" << m->Inc << std::endl;
    a.NModes++;
    a.Modes[a.NModes] = m;
}

}  // namespace

StringModel::StringModel(std::istream& is) {
    Script& s = *TheScript;
    std::cout << "Constructing StringModel" << std::endl;
    // Read the count wider than 16 bits: a 16-bit extraction would take "-3"
    // silently as 65533 cells.
    long count = 0;
    is >> Ms >> count;
    if (!is.fail() && (count < 0 || count > 65535)) is.setstate(std::ios::failbit);
    nElt = is.fail() ? 0 : static_cast<uint16_t>(count);
    if (!is.fail()) {
        if (nElt == 0) std::cout << "Can't have zero elements" << std::endl;
        if (Ms == 0) std::cout << "Have zero magnetization?" << std::endl;
    }
    s.CheckRead("StringModel", is);
    std::cout << "Read Ms=" << Ms << ", nElt=" << nElt << std::endl;
    RequireCells(nElt);
    std::string word;
    std::getline(is, word);

    for (;;) {
        is >> std::ws;
        int c = is.peek();
        if (c == std::char_traits<char>::eof())
            FatalStop("StringModel: the script ends before the \"!\" line that closes the block");
        std::cout << "~" << ShownChar(c);
        if (c == '!') {
            std::cout << "Found ! to end StringModel" << std::endl;
            return;
        }
        const ModeKind* kind = nullptr;
        const bool comment = s.SkipCommentAt(is);
        if (!comment) switch (c) {
            case 'A': kind = &AspectKind; break;
            case 'B': kind = &BiasKind; break;
            case 'E': kind = &EndWeightKind; break;
            case 'F': kind = &FudgeKind; break;
            case 'M': kind = &MeanFieldKind; break;
            case 'C':
            case 'R':
                break;  // chosen by the keyword's eleventh character below
            default:
                FatalStop("In StringModel, unrecognized 1st char:" + ShownChar(c));
        }
        if (!comment) {
            is >> word;
            if (c == 'C') {
                switch (EleventhChar(word)) {
                    case '0': kind = &ConstCoerKind; break;
                    case '2': kind = &QuadCoerKind; break;
                    default: FatalStop("Unrecognized line in stringModel:" + ShownText(word));
                }
            } else if (c == 'R') {
                switch (EleventhChar(word)) {
                    case 'C': kind = &RevCubicKind; break;
                    case 'L': kind = &RevLinearKind; break;
                    default: FatalStop("Unrecognized line in stringModel:" + ShownText(word));
                }
            }
            s.CheckScript(word, kind->Keyword);
            MakeMode(*kind, word, is);
        }
        // A failed stream keeps the line's keyword in word for the message.
        std::getline(is, word);
        s.CheckRead(word, is);
        is >> std::ws;
    }
}

void StringModel::AllocStringModel() {
    TheScript->CheckCount(int32_t(nElt) + 1, "# elements");
    RequireCells(nElt);
    nElt1 = static_cast<uint16_t>(nElt + 1);
    ReleaseArrays();
    HDn = new float[nElt1];
    HUp = new float[nElt1];
    HRev = new float[nElt1];
    MM = new float[nElt1];
    EltM = new float[nElt];
    Kern = new float[nElt];

    AGM& a = *TheAGM;
    a.NForc = nElt1;
    a.FORCNet_Info->NVNeed = PointCount(nElt);
    a.ReallocFORCNet();
    delete[] a.iStart;
    a.iStart = new uint32_t[a.NForc + 1];

    ModelStale = 1;
    TheAnalysis->Stale = true;
}

void StringModel::ReleaseArrays() {
    for (float** p : {&HUp, &HDn, &HRev, &EltM, &MM, &Kern}) {
        delete[] *p;
        *p = nullptr;
    }
}

void StringModel::CalcFORCs() {
    if (!ModelStale) return;
    AGM& a = *TheAGM;
    NetInfo& net = *a.FORCNet_Info;
    // The arrays are indexed by nElt; they must have been sized for it (a new
    // number of cells needs AllocStringModel first).
    if (!HUp || nElt == 0 || nElt1 != nElt + 1 || a.NForc != nElt1 || !a.iStart)
        FatalStop("StringModel: arrays are not set up for nElt=" + std::to_string(nElt) +
                  ", AllocStringModel must run first");

    a.ApplyModes(1, BiasMax, BiasMax);
    a.ApplyModes(0, BiasMax, Aspect);
    // The moment profile divides by BiasMax.
    if (BiasMax == 0 || !std::isfinite(BiasMax)) {
        std::ostringstream msg;
        msg << "StringModel: BiasMax must be a nonzero number, have " << BiasMax;
        FatalStop(msg.str());
    }
    const float N = nElt;
    const float dx = 2 * BiasMax / N;
    a.HNcr = dx;
    HUpMax = 0;
    a.ApplyModes(5, BiasMax, IntFudge);

    Kern[0] = -0.5f * N * IntFudge;
    const float c = IntFudge * N * Aspect * 0.25f / 3.1415927f;

    a.ApplyModes(3, BiasMax, EndWeight);
    const float B = BiasMax, w = EndWeight;
    const float cubic = Ms * w / (B * B * B);
    const float linear = (1 - w) * Ms / B;

    float x = B;
    for (uint32_t i = 0; i <= nElt; i++) {
        Hc = 0;
        a.ApplyModes(2, x, Hc);
        HDn[i] = x - Hc;
        HUp[i] = x + Hc;
        if (HUp[i] > HUpMax) HUpMax = HUp[i];
        MM[i] = (cubic * (x * x) + linear) * x;
        x = x - dx;
        if (i > 0) {
            EltM[i - 1] = (MM[i - 1] - MM[i]) * 0.5f;
            if (i < nElt) {
                // Seven periodic images of the chain, then the logarithmic
                // tail of the images beyond them.
                float S = 0;
                for (int64_t t = -3; t <= 3; t++) {
                    const float n = static_cast<float>(int64_t(i) + 2 * t * int64_t(nElt));
                    S = S - 1 / ((n + 1) * n);
                }
                Kern[i] = N * c * S;
                const int64_t L = 7 * int64_t(nElt), lo = L - i, hi = L + i;
                const float num = static_cast<float>(lo - 1) * static_cast<float>(hi);
                const float den = static_cast<float>((hi + 1) * lo);  // 64-bit: passes 2^31
                Kern[i] = Kern[i] + 0.5f * c * std::log(num / den);
                Kern[0] = Kern[0] - Kern[i];
            }
        }
        if (i < nElt) a.ApplyModes(4, x, Kern[i]);
    }

    TheScript->CompareResult(MM[nElt], -Ms, 0.01f, "MM[N]=-Ms in CalcFORCs");
    TheScript->CompareResult(MM[0], Ms, 0.01f, "MM[0]=+Ms in CalcFORCs");

    const uint32_t made = PointCount(nElt);
    auto capacityStop = [&]() {
        std::cout << "StringModel estimated " << net.NV_ << " points, found " << made << std::endl;
        FatalStop("StringModel: the curves of " + std::to_string(nElt) + " elements have " + std::to_string(made) +
                  " points, not the " + std::to_string(net.NV_) + " the point arrays were made for");
    };
    auto reversible = [&](float h) {
        float r = 0;
        a.ApplyModes(6, h, r);
        return r;
    };
    a.iPoint = 0;
    a.iStart[0] = 0;
    for (uint32_t f = 0; f <= nElt; f++) {
        // Interaction field at the reversal: elements before f have switched down.
        float F = 0;
        for (uint32_t k = 0; k < nElt; k++) {
            const float sigma = k < f ? -1.0f : 1.0f;
            // Distance from f to element k, and to k's mirror image beyond the
            // chain's end, as kernel indices (the half-integer arithmetic done
            // exactly in integers).
            const uint32_t i2 = f > k ? f - k - 1 : k - f;
            const uint32_t s = k + f;
            const uint32_t i1 = s >= nElt ? 2 * uint32_t(nElt) - s - 1 : s;
            if (i1 >= nElt || i2 >= nElt)
                FatalStop("StringModel: kernel index out of range at FORC " + std::to_string(f));
            F = F + sigma * EltM[k] * (Kern[i1] + Kern[i2]);
        }
        if (uint64_t(a.iPoint) + f + 2 > net.NV_) capacityStop();
        HRev[f] = HUp[f] - F;
        const float H0 = HDn[f] - F;
        a.HData[a.iPoint] = H0;
        a.MData[a.iPoint] = MM[f] + reversible(H0);
        a.iPoint++;
        for (uint32_t j = f + 1; j-- > 0;) {
            a.HData[a.iPoint] = HRev[j];
            a.MData[a.iPoint] = MM[j] + reversible(HRev[j]);
            a.iPoint++;
        }
        a.iStart[f + 1] = a.iPoint;
    }
    if (net.NV_ != a.iPoint) capacityStop();
    net.NV = a.iPoint;
    net.NBytes = static_cast<int32_t>(4 * net.NV);
    net.Resized = 1;

    a.HNet_Info->NVNeed = 2 * uint32_t(a.NForc);
    a.ReallocHNet();
    ModelStale = 0;
}
