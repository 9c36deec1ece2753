#pragma once
// The state the analysis keeps between the data and whoever shows it: the
// variables with their ranges and limits, the flags that say what must be
// recomputed or redrawn, the cursor on the data and the keyboard increment
// factor. The engine and the readers read and write it; a Display draws from
// it and adds its own state. Nothing here needs a window, so the analysis
// runs the same with one and without.
#include <cstdint>
#include <ostream>
#include <string>

class AGM;

// A variable of the analysis: the data's extent in it, or the user's limits.
struct Vbl {
    explicit Vbl(const std::string& name);
    float Min = 0;          // value limits, set by the analysis or SetRange Limits
    float Max = 0;
    float PixPer = 0;       // the display's pixels per unit; 0 = not yet scaled, 1e30 = Min equals Max
    int32_t Limited = 0;    // the user fixed Min/Max
    std::string Name;       // "H", "HR", "M", "Hc", "Mr", "MrH", "MrH2" or "Dens"
    int32_t Rectify = 0;    // taken as magnitudes; drawn with negative parts in the negative colour

    // Lowers Min and raises Max to include v (|v| when Rectify), unless Limited.
    void Widen(float v);
    // Min = 1e30, Max = -1e30 before a search, unless Limited.
    void StartSearch();
};

// Prints a variable as " [" Min " < " name " < " Max "] ".
std::ostream& operator<<(std::ostream& os, const Vbl& v);

// Indices of Analysis::Vbls.
enum VblId { V_H, V_HR, V_M, V_Hc, V_Mr, V_MrH, V_MrH2, V_Dens, NVbls };

// When each array the display uploads last got new contents: a value taken
// from one clock that only goes forward (NewStamp), also across a new data
// set, so a display that compares stamps never mistakes new contents for the
// ones it already holds. The computations set a stamp only when they wrote
// different values, so a key that leaves an array alone costs no upload.
uint32_t NewStamp();
struct ChangeStamps {
    uint32_t HCor = NewStamp();       // corrected fields of the points
    uint32_t MCor = NewStamp();       // corrected moments of the points
    uint32_t CellFields = NewStamp(); // plaquette corners: PreisNet_HI, PreisNet_HR
    uint32_t CellM = NewStamp();      // plaquette corner moments: T_MData
    uint32_t CellDens = NewStamp();   // density shown in each cell: PreisNet_Dens
};

struct Analysis {
    Analysis();

    Vbl Vbls[NVbls];                // H, HR, M, Hc, Mr, MrH, MrH2, Dens
    bool Stale = true;              // results changed: a display draws a new frame
    bool ScaleStale = true;         // the data's ranges changed: a display rescales its axes
    bool CursorStale = true;        // the values at the cursor changed
    bool SatStale = false;          // the automatic colour saturation must be recomputed
    bool DensScaleStale = false;    // the density shown changed its scale (smoothing): colours follow
    uint32_t iCursH = 0;            // cursor's HNet node
    uint16_t iCursFORC = 0;         // cursor's FORC
    uint32_t iCursPt = 0xFFFFFFFFu; // cursor's point; all bits set = none
    float KeyFactor = 1.0f;         // keyboard increment factor of the correction and mode keys
    ChangeStamps Stamps;            // when the uploaded arrays last changed
    // Set by a display while it exists: true when it shows these variables, so
    // that their ranges are plot ranges (the "_syn.agm" header takes them).
    bool (*Shown)() = nullptr;

    Vbl& V(VblId id) { return Vbls[id]; }
    const Vbl& V(VblId id) const { return Vbls[id]; }
    bool ShownByDisplay() const { return Shown && Shown(); }

    // Everything but Shown back to its start value, in place: a display
    // keeps its references to these fields.
    void Reset();
    // The cursor on the middle FORC of new data, at its middle point.
    void ResetCursor(const AGM& a);
};

// The program-wide analysis state, made during static initialisation and
// never replaced (only reset).
extern Analysis* TheAnalysis;
