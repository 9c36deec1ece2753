#pragma once
// The string model: a chain of nElt+1 switching elements with biases spread
// from +BiasMax to -BiasMax, acting on one another through an interaction
// kernel. CalcFORCs writes the FORCs the chain produces as the AGM's raw points.
#include <cstdint>
#include <istream>

class StringModel {
public:
    // Reads the model's block from the script stream, right after the command word.
    explicit StringModel(std::istream& is);
    ~StringModel() { ReleaseArrays(); }
    StringModel(const StringModel&) = delete;
    StringModel& operator=(const StringModel&) = delete;

    uint8_t ModelStale = 1;   // curves must be recomputed
    float* HUp = nullptr;     // up-switching field of each element, nElt+1
    float* HDn = nullptr;     // down-switching field of each element, nElt+1
    float* HRev = nullptr;    // up-switching field shifted by the interaction at reversal, nElt+1
    float* EltM = nullptr;    // moment of each element step, nElt
    float* MM = nullptr;      // moment profile, nElt+1
    float* Kern = nullptr;    // interaction kernel by element distance, nElt
    uint16_t nElt = 0;        // number of elements minus one (chain cells)
    uint16_t nElt1 = 0;       // nElt+1, the number of FORCs
    float Ms = 0;             // saturation moment of the chain
    float Hc = 0;             // coercivity of the element being set up
    float EndWeight = 0;      // weight of the cubic part of the moment profile
    float BiasMax = 0;        // largest bias field
    float HUpMax = 0;         // largest up-switching field
    float Aspect = 0;         // aspect ratio of an element
    float IntFudge = 0;       // interaction factor; 0 unless a "Fudge" line sets it

    void AllocStringModel();
    void CalcFORCs();
    // Releases the six arrays (DeAllocate before a new number of cells).
    void ReleaseArrays();
};
