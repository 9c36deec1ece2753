#pragma once
// The FORC points a smoothing window may take, checked once: the FORCs the
// plaquettes use, each as a range of points with its reversal field, less
// the points whose moment was replaced (DropFirst's first point, marked
// points): a replaced run at either end shortens the range, one inside it
// is skipped point by point.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/smoothing.h"

struct UsedForc {
    uint32_t First = 0;  // first point
    uint32_t End = 0;    // one past the last point used
    float HR = 0;        // reversal field: the field of the FORC's first point
    bool Gaps = false;   // = false; true when a replaced point lies inside [First, End)
};

struct PreparedPoints {
    const float* H = nullptr;
    const float* M = nullptr;
    const uint8_t* Replaced = nullptr;  // marks of replaced points (null: none)
    double h = 0;                 // field step
    std::vector<UsedForc> Forcs;  // reversal fields falling, never rising
    double HMin = 0, HMax = 0;    // field extent of the used points
    size_t Points = 0;            // used points

    // False for a replaced point inside a FORC's range, which no fit takes.
    bool Fitted(const UsedForc& f, uint32_t j) const { return !f.Gaps || !Replaced[j]; }
    // The FORCs whose reversal fields lie in [lo, hi], as [first, end) of Forcs.
    void ForcRange(double lo, double hi, uint32_t& first, uint32_t& end) const;
    // The first point of f at a field >= lo.
    uint32_t FirstAtOrAbove(const UsedForc& f, double lo) const;
};

// "" and p filled, or what makes the points unusable: no step, a field or
// moment that is not a number, fields falling along a FORC, reversal fields
// rising from one FORC to the next, or no FORC with points to use.
std::string PreparePoints(const ForcPoints& in, PreparedPoints& p);
