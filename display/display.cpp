// The display's records without GL: ranges, Things and the Display object.
#include <iostream>

#include "core/script.h"
#include "display/model.h"

Display* Disp = nullptr;

Range::Range(const std::string& name, ::Vbl* vbl) : Vbl(vbl), Name(name) {}

Thing::Thing(uint32_t type, const std::string& name, float x, float y, float w, float h)
    : Type(type), Name(name), CenterX(x), CenterY(y), HalfWid(w), HalfHt(h) {
    if (TheScript->Verbose)
        std::cout << " - Constructed Thing " << name << " at NextX,Y=" << x << ", " << y << " size "
                  << w << "," << h << std::endl;
}

static void SetIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Display::Display()
    : TicX(new float[4]),
      TicY(new float[4]),
      Stale(TheAnalysis->Stale),
      ScaleStale(TheAnalysis->ScaleStale),
      CursorStale(TheAnalysis->CursorStale),
      SatStale(TheAnalysis->SatStale),
      iCursH(TheAnalysis->iCursH),
      iCursFORC(TheAnalysis->iCursFORC),
      iCursPt(TheAnalysis->iCursPt),
      KeyFactor(TheAnalysis->KeyFactor) {
    for (int i = 0; i < NVbls; ++i) Vbls[i] = &TheAnalysis->Vbls[i];
    // Plot ranges exist while a display does: Disp, not this object, says so
    // (a display is dropped by setting Disp to none).
    TheAnalysis->Shown = [] { return Disp != nullptr; };
    // Nothing is drawn or scaled yet, whatever the analysis did before.
    Stale = ScaleStale = CursorStale = true;
    SetIdentity(Identity);
    // The colour table, in table order; the density colours of the light
    // scheme are the dark ones minus one (see SchemeFromDifference).
    CreateColor(ClearCol, "ClearCol", 0, 0, 0);
    CreateColor(PosCol, "PosCol", 1, 0.5f, 0);
    SchemeFromDifference(PosCol);
    CreateColor(NegCol, "NegCol", 0, 0.5f, 1);
    SchemeFromDifference(NegCol);
    CreateColor(AxisCol, "AxisCol", 1, 1, 0.5f);
    CreateColor(CursorCol, "CursorCol", 1, 1, 0);
    CreateColor(BoxCol, "BoxCol", 0, 0.5f, 0);
    CreateColor(SelectCol, "SelectCol", 1, 0, 0);
    CreateColor(MrCol, "MrCol", 1, 0.5f, 0.5f);
    CreateColor(MrHPosCol, "MrHPosCol", 0, 1, 0);
    CreateColor(MrHNegCol, "MrHNegCol", 1, 0, 1);
    CreateColor(MrH2PosCol, "MrH2PosCol", 1, 0, 0);
    CreateColor(MrH2NegCol, "MrH2NegCol", 0, 0, 1);
    CreateColor(MajorCol, "MajorCol", 0.4f, 0.4f, 1);
    CreateColor(FORCCol, "FORCCol", 1, 1, 1);
}

Display::~Display() {
    for (Range* r : Ranges) delete r;
    delete[] TicX;
    delete[] TicY;
    delete[] TicVal;
    delete[] TicSize;
}

void Display::MakeVariables() {
    SetIdentity(Identity);
    // Made in this order, so RangeList holds them so; "Hb" shares the variable H.
    struct { RangeId id; const char* name; VblId vbl; } const rs[NRanges] = {
        {R_H, "H", V_H},     {R_HR, "HR", V_HR},   {R_M, "M", V_M},
        {R_Hc, "Hc", V_Hc},  {R_Hb, "Hb", V_H},    {R_Mr, "Mr", V_Mr},
        {R_MrH, "MrH", V_MrH}, {R_MrH2, "MrH2", V_MrH2}, {R_Dens, "Dens", V_Dens}};
    for (const auto& r : rs) {
        Ranges[r.id] = new Range(r.name, Vbls[r.vbl]);
        RangeList.push_back(Ranges[r.id]);
    }
}
