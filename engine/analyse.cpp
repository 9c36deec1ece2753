// The analysis pass: everything stale is recomputed here, in a fixed order,
// and nowhere else; commands, keys and readers only change values and raise
// flags, so several changes cost one recomputation. It needs no window: the
// display's refresh runs it before its uploads, and a command that needs the
// results without a display runs it alone.
#include <iostream>

#include "core/script.h"
#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/saturation.h"
#include "engine/string_model.h"

AnalysisPass AGM::Analyse(const std::function<void()>& pointsFinal) {
    Analysis& an = *TheAnalysis;
    AnalysisPass pass;

    ::StringModel* model = TheScript->StringModel;
    if (model && model->ModelStale) {
        model->CalcFORCs();
        // A new number of cells can leave the cursor outside the new curves.
        if (an.iCursFORC >= NForc || an.iCursPt >= FORCNet_Info->NV) {
            an.ResetCursor(*this);
            pass.CursorReset = true;
        }
        FORCNet_Info->DataStale = 1;
        FORCNet_Info->BufStale = 1;
        an.Stale = true;
    }

    const bool haveData = NForc > 0 && iStart && HData;
    // New raw points (read, synthesized or made by the model) or a changed
    // correction: every net derived from the corrected points follows.
    if ((DriftStale || FORCNet_Info->DataStale) && haveData) {
        DriftCor();
        FORCNet_Info->BufStale = 1;
        an.Stale = true;
        DriftStale = 0;
        FORCNet_Info->DataStale = 0;
        if (PreisNet_Info) PreisNet_Info->DataStale = 1;
        if (HNet_Info) HNet_Info->DataStale = 1;
    }

    if (HNet_Info && haveData && (AFlags & USEHQ) && HNet_Info->DataStale) {
        CalcRev();
        HNet_Info->BufStale = 1;
        HNet_Info->DataStale = 0;
    }

    if (pointsFinal) pointsFinal();

    bool newCells = false;
    if (PreisNet_Info && haveData && PreisNet_Info->DataStale) {
        CalcPlaquettes();
        newCells = true;
    }
    // The smoothing after the plaquettes, at their cells' centres; a new SF
    // alone computes only the smoothing.
    if (PreisNet_Info && haveData && !Smoothing.Exact() && (newCells || SmoothStale))
        SmoothCells();
    else if (ShownStale && !Cells.Smoothed.empty())
        ShowDensity();

    if (an.SatStale) {
        if (PreisNet_Info && PreisNet_Dens && PreisNet_Info->NV > 0)
            OverSat = AutoSaturation(PreisNet_Dens, PreisNet_Info->NV, MaxDens, FractionSaturated);
        an.SatStale = false;
    }
    // A correction changed while there were no points is applied with the
    // next points, which are stale by themselves.
    DriftStale = 0;
    pass.Cells = &Cells;
    return pass;
}

void AGM::WantDensity() {
    if (!PreisNet_Info) PreisNet_Info = new NetInfo;  // made stale: the next pass computes it
    if (!TempNet_Info) TempNet_Info = new NetInfo;
}
