// The AGM object: construction and the operations that size and release its arrays.
#include "engine/agm.h"

#include <cstdint>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "engine/analysis.h"
#include "engine/arrays.h"
#include "engine/string_model.h"

// Holds and sizes the arrays behind the FORC data set. A caller writes the wanted count to a
// descriptor's NVNeed and calls the matching Realloc method, which acts only when that exceeds the
// capacity in NV_, so these methods grow arrays and never shrink them. DeAllocate sets the
// capacities to 0, which makes the next positive request allocate again. ReservePoints applies the
// same rule to the point arrays of a record.
AGM* TheAGM = nullptr;

// The byte count handed to a GL buffer (NetInfo::NBytes) is a signed 32-bit
// number of four-byte floats.
uint32_t AGM::MaxPoints = INT32_MAX / 4;

AGM::AGM() : FORCNet_Info(new NetInfo), HNet_Info(new NetInfo) {
    if (TheScript->Verbose) std::cout << "Constructing AGM" << std::endl;
}

AGM::~AGM() {
    for (float** p : {&HCor, &MCor, &HData, &MData, &HQ, &Mr, &MrH, &MrH2, &HNet_M, &PreisNet_HI,
                      &PreisNet_HR, &PreisNet_Dens, &T_MData, &DriftM})
        Release(*p);
    Release(HNet_iFORC);
    Release(HNet_iPt);
    Release(iStart);
    // Descriptors nobody asked for are still null here, which delete accepts; the same goes for
    // empty Modes slots.
    for (NetInfo* n : {FORCNet_Info, PreisNet_Info, HNet_Info, MrHNet_Info, MrH2Net_Info, TempNet_Info})
        delete n;
    for (Mode* m : Modes) delete m;
}

// Pointers into the old object or its arrays are invalid afterwards. TheAnalysis must already
// exist.
void RenewDataSet() {
    delete TheAGM;
    TheAGM = new AGM();
    TheAnalysis->Reset();
}

// Whatever asks for the room (a header, a grid, a string model), more points
// than MaxPoints cannot be drawn, and the arrays would take the machine.
static void CheckPointRoom(uint32_t have, uint32_t need) {
    if (need > AGM::MaxPoints)
        FatalStop("Room for " + std::to_string(need) + " points asked, more than the " +
                  std::to_string(AGM::MaxPoints) + " the point arrays can hold");
    if (TheScript->Verbose)
        std::cout << "Need re-allocate FORCNet," << have << " is too small, need " << need << std::endl;
}

// True means the buffers were replaced: their former points are gone and the new values are
// uninitialised.
bool ReservePoints(PointArrays& p, uint32_t need) {
    if (p.Capacity >= need) return false;
    CheckPointRoom(p.Capacity, need);
    // If an allocation below throws, the record claims no room instead of the old size.
    p.Capacity = 0;
    for (std::unique_ptr<float[]>* a : {&p.MCor, &p.HCor, &p.M, &p.H}) {
        // Freed before the new request, so old and new buffer are never held together.
        a->reset();
        a->reset(new float[need]);
    }
    p.Capacity = need;
    return true;
}

void AGM::ReallocFORCNet() {
    NetInfo& n = *FORCNet_Info;
    // With room for 1000 points and a need of 800, NV, NBytes and Resized also stay as they were.
    if (n.NV_ >= n.NVNeed) return;
    CheckPointRoom(n.NV_, n.NVNeed);
    n.NV_ = n.NVNeed;
    Renew(MCor, n.NV_);
    Renew(HCor, n.NV_);
    Renew(MData, n.NV_);
    Renew(HData, n.NV_);
    n.NV = n.NVNeed;
    n.Resized = 1;
    // At the initial MaxPoints, 536870911 points give 2147483644 bytes, which still fits the
    // signed count; one more point would not.
    n.NBytes = static_cast<int32_t>(n.NVNeed * 4);
}

// One capacity covers all node arrays, and AFlags at the moment of growth decides which are made,
// so the flags must be set before the call.
void AGM::ReallocHNet() {
    NetInfo& n = *HNet_Info;
    if (n.NV_ >= n.NVNeed) return;
    bool verbose = TheScript->Verbose;
    if (verbose)
        std::cout << "Need re-allocate HNet, new NV_=" << n.NV_ << " is too small, need" << n.NVNeed
                  << std::endl;
    n.NV_ = n.NVNeed;
    if (verbose) std::cout << "AFlags=" << static_cast<int>(AFlags) << ", USEHQ=" << 39;
    // USEHQ is 1+2+4+32: AF_MRH (2) alone brings in these three arrays, AF_HB (16) does not.
    if (AFlags & USEHQ) {
        Renew(HQ, n.NV_);
        Renew(HNet_iFORC, n.NV_);
        Renew(HNet_iPt, n.NV_);
    }
    if (AFlags & AF_MR) Renew(Mr, n.NV_);
    if (AFlags & AF_MRH) Renew(MrH, n.NV_);
    if (AFlags & AF_MRH2) Renew(MrH2, n.NV_);
    if (AFlags & AF_HNETM) Renew(HNet_M, n.NV_);
}

void AGM::ReallocTemp() {
    NetInfo& t = *TempNet_Info;
    bool verbose = TheScript->Verbose;
    if (t.NVNeed > t.NV_) {
        if (verbose) std::cout << "Re-allocate temp. arrays for " << t.NVNeed << " vertices";
        t.NV_ = t.NVNeed;
        Renew(PreisNet_HI, t.NV_);
        Renew(PreisNet_HR, t.NV_);
        Renew(PreisNet_Dens, t.NV_);
        if (AFlags & AF_TMDATA) {
            Renew(T_MData, t.NV_);
            if (verbose) std::cout << "Allocating " << t.NV_ << " floats for T_MData";
        }
    }
    // The index array has its own capacity and can grow when the vertex arrays do not.
    IndexInfo* ix = t.Index;
    if (ix && ix->NI_ < ix->NINeed) {
        if (verbose)
            std::cout << "Need re-allocate index array in MakeVertices, have " << ix->NI_
                      << ", need " << ix->NINeed;
        if (ix->Idx) {
            delete[] ix->Idx;
            if (verbose) std::cout << "Index array too small!";
        }
        ix->NI_ = ix->NINeed;
        ix->Idx = new uint32_t[ix->NI_];
    }
}

void AGM::DeAllocate() {
    std::cout << "Enter DeAllocate" << std::endl;
    Release(iStart);
    Release(MCor);
    Release(HCor);
    Release(MData);
    Release(HData);
    FORCNet_Info->NV_ = 0;
    HNet_Info->NV_ = 0;
    // Unlike the two descriptors the constructor makes, these may not exist yet.
    for (NetInfo* n : {PreisNet_Info, TempNet_Info, MrHNet_Info, MrH2Net_Info})
        if (n) n->NV_ = 0;
    if (TheScript->StringModel) TheScript->StringModel->ReleaseArrays();
}

void ForbidInHystMode(int32_t mode, const std::string& word) {
    if (mode == HysteresisLoopFile)
        FatalStop("word " + ShownText(word) + " not allowed in PMC_Hyst mode, only FORC or RFORC!");
}

// The leading :: is needed because the member's name hides the free function.
void AGM::ForbidInHystMode(const std::string& word) { ::ForbidInHystMode(AGMode, word); }
