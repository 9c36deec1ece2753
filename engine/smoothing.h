#pragma once
// The smoothed FORC density: at each evaluation point (H0, HR0), normally the
// centre of a plaquette cell, a least-squares quadratic in H and HR over the
// measured points of a window around it; the density is minus its mixed
// coefficient, with the program's convention (no factor one half, as the
// plaquettes: one hysteron of moment ms integrates to 2 ms).
//
// Windows, in field steps h:
// - classic, smoothing factor SF: the points with |H - H0| <= SF h and
//   |HR - HR0| <= SF h;
// - variable: a rectangle in the rotated plane Hc = (H - HR)/2,
//   Hb = (H + HR)/2, with |Hc - Hc0| <= sc h and |Hb - Hb0| <= sb h where
//       sc = min(S, Sc0 + Lc |Hc0| / h),   sb = min(S, Sb0 + Lb |Hb0| / h),
//   Hc0 = (H0 - HR0)/2, Hb0 = (H0 + HR0)/2 and S the far value. sc grows
//   with the distance from the Hb axis (Hc = 0), sb with the distance from
//   the Hc axis (Hb = 0), so the central ridge and the low-coercivity signal
//   keep their sharpness. In the (Hc, Hb) plane the classic square of S is
//   the diamond |Hc - Hc0| + |Hb - Hb0| <= S h, inscribed in the rectangle of
//   sc = sb = S: that rectangle holds about twice its points.
//
// Where a window holds fewer than 10 points, or the fit is ill-conditioned,
// value and error are undefined: NaN (SmoothUndefined), tested by IsDefined.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

constexpr int MaxSmoothingFactor = 20;
constexpr float SmoothUndefined = std::numeric_limits<float>::quiet_NaN();

inline bool IsDefined(float v) { return std::isfinite(v); }

struct SmoothingSettings {
    int SF = 0;             // = 0, the exact density; else 1..20 field steps (S when Variable)
    bool Variable = false;  // = false; half-widths grow away from the axes
    float Sc0 = 0;          // field steps, half-width in Hc at the Hb axis (Hc = 0)
    float Sb0 = 0;          // field steps, half-width in Hb at the Hc axis (Hb = 0)
    float Lc = 0;           // growth of the Hc half-width per field step of |Hc0|
    float Lb = 0;           // growth of the Hb half-width per field step of |Hb0|
    bool Exact() const { return SF == 0; }
};

// The values after "SetGlobal Smoothing": "SF" (a whole number 0 to 20) or
// "S Vary Sc0 Sb0 Lc Lb" (S 1 to 20; 1 <= Sc0, Sb0 <= S; Lc, Lb >= 0).
// Returns "" and sets out, or a message naming the bad word (out unchanged).
std::string ParseSmoothing(const std::string& values, SmoothingSettings& out);

// "" when the settings are usable, else what is wrong with them.
std::string CheckSmoothing(const SmoothingSettings& s);

// The settings in the script form ParseSmoothing reads ("5", "8 Vary 2 2 0.1 0.1").
std::string SmoothingScriptForm(const SmoothingSettings& s);

// One step of SF (or of S for variable smoothing) up or down within 0..20;
// lowering S pulls the axis half-widths down with it, and 0 is the exact
// density. Returns s unchanged at the limits.
SmoothingSettings StepSmoothing(SmoothingSettings s, bool up);

// The corrected points, as the plaquettes use them: FORC f holds the points
// iStart[f] .. iStart[f+1] - 1 less the last DropRight; its reversal field is
// the field of its first point, and a FORC needs DropFirst + 1 points to be
// used. Points whose moment was replaced rather than measured are left out
// of the fits (the plaquettes keep them): with DropFirst the first point of
// every FORC (its moment is extrapolated, AGM::MStart), and every point
// marked in Replaced. An extrapolated moment entering a fit as if measured
// would make the fit's scatter, and so its error, too small.
struct ForcPoints {
    const float* H = nullptr;          // field of every point
    const float* M = nullptr;          // moment of every point
    const uint32_t* iStart = nullptr;  // NForc + 1 entries, iStart[NForc] = number of points
    uint32_t NForc = 0;
    uint32_t DropFirst = 0;  // = 0, or 2 (AGM::DropFirst)
    uint32_t DropRight = 0;  // = 0, points ignored at the high-field end
    float h = 0;             // field step (AGM::HNcr)
    const uint8_t* Replaced = nullptr;  // = null; else non-zero for every point whose moment was replaced
};

struct SmoothingReport {
    std::string Error;     // "" when the map was computed; else all values are undefined
    unsigned Threads = 0;  // threads used
    size_t Defined = 0;    // evaluation points with a defined value
    size_t WorkBytes = 0;  // memory taken besides the inputs and outputs
};

// Fills value[i] (moment / field^2) and, when error is not null, error[i]
// for the n evaluation points (H0[i], HR0[i]). Fastest with the points in
// FORC order and H0 rising within each strip of equal HR0, as the plaquette
// cells come. threads = 0 uses every core.
SmoothingReport SmoothDensity(const ForcPoints& pts, const SmoothingSettings& s, const float* H0,
                              const float* HR0, size_t n, float* value, float* error,
                              unsigned threads = 0);

// The same at the centres of n plaquette cells, read from the vertex arrays
// as CalcPlaquettes fills them (cell i has the vertices 6i .. 6i+5: H1 at 6i,
// H2 at 6i+4, HRf at 6i, HRg at 6i+1), so that no list of centres is kept.
SmoothingReport SmoothDensityAtCells(const ForcPoints& pts, const SmoothingSettings& s,
                                     const float* HI, const float* HR, size_t nCells, float* value,
                                     float* error, unsigned threads = 0);
