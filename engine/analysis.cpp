// The analysis state: its variables, its start values and the cursor reset.
#include "engine/analysis.h"

#include "engine/agm.h"

// Keeps the one Analysis object that the program shares: ranges are opened, widened value by value
// and printed, and the whole state can be reset in place. The stamp clock starts at 1 and is a
// plain static, so calls from several threads at once would race.
uint32_t NewStamp() {
    static uint32_t clock = 0;
    return ++clock;
}

Analysis* TheAnalysis = new Analysis;

Vbl::Vbl(const std::string& name) : Name(name) {}

// A NaN fails both comparisons and leaves the range as it was.
void Vbl::Widen(float v) {
    if (Limited) return;
    if (Rectify) v = v < 0 ? -v : v;
    if (v < Min) Min = v;
    if (v > Max) Max = v;
}

void Vbl::StartSearch() {
    if (Limited) return;
    Min = 1e30f;
    Max = -1e30f;
}

std::ostream& operator<<(std::ostream& os, const Vbl& v) {
    return os << " [" << v.Min << " < " << v.Name << " < " << v.Max << "] ";
}

Analysis::Analysis()
    : Vbls{Vbl("H"), Vbl("HR"), Vbl("M"), Vbl("Hc"), Vbl("Mr"), Vbl("MrH"), Vbl("MrH2"), Vbl("Dens")} {}

// The temporary draws new stamps from NewStamp, so a reset also counts as changed contents.
void Analysis::Reset() {
    bool (*shown)() = Shown;  // the display's hook is wiring, not state
    *this = Analysis();
    Shown = shown;
}

void Analysis::ResetCursor(const AGM& a) {
    iCursFORC = static_cast<uint16_t>(a.NForc * 0.5);
    iCursH = iCursFORC;
    // With 5 FORCs the cursor takes FORC 2; if its points run from 40 up to 61, the point is 50.
    if (a.iStart && iCursFORC < a.NForc)
        iCursPt = static_cast<uint32_t>((a.iStart[iCursFORC] + a.iStart[iCursFORC + 1]) * 0.5);
    else
        iCursPt = 0;
}
