// The AGM object's side of a data-file read: what a read starts from, and
// the data set it gives.
#include <utility>

#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/arrays.h"

DataFileRecord AGM::RecordForRead() {
    DataFileRecord r;
    r.AGMode = AGMode;
    r.HasCalibLine = HasCalibLine;
    r.UnitSystem = UnitSystem;
    r.NForcF = NForcF;
    r.NSegs = NSegs;
    r.NData = NData;
    r.NDataGiven = NDataGiven;
    r.HNcr = HNcr;
    r.HCal = HCal;
    r.HSat = HSat;
    r.SlopeCorrection = SlopeCorrection;
    r.HCol = HCol;
    r.MCol = MCol;
    r.NForc = NForc;
    // The arrays the object has are the read's room: it grows them only when
    // the file needs more, so the points are never held twice.
    PointArrays& p = r.Points;
    p.H.reset(HData);
    p.M.reset(MData);
    p.HCor.reset(HCor);
    p.MCor.reset(MCor);
    p.Capacity = HData ? FORCNet_Info->NV_ : 0;
    HData = MData = HCor = MCor = nullptr;
    FORCNet_Info->NV_ = 0;
    FORCNet_Info->NV = 0;
    return r;
}

void AGM::TakeDataFile(DataFileRecord&& r) {
    AGMode = r.AGMode;
    HasCalibLine = r.HasCalibLine;
    UnitSystem = r.UnitSystem;
    NForcF = r.NForcF;
    NSegs = r.NSegs;
    NData = r.NData;
    NDataGiven = r.NDataGiven;
    HNcr = r.HNcr;
    HCal = r.HCal;
    HSat = r.HSat;
    SlopeCorrection = r.SlopeCorrection;
    HCol = r.HCol;
    MCol = r.MCol;
    NForc = r.NForc;
    iCur = r.iCur;
    iPoint = r.NPoints;
    MCal0 = r.MCal0;
    LongFORC_H = r.LongFORC_H;
    LongFORC = r.LongFORC;

    for (float** a : {&HData, &MData, &HCor, &MCor}) Release(*a);
    HData = r.Points.H.release();
    MData = r.Points.M.release();
    HCor = r.Points.HCor.release();
    MCor = r.Points.MCor.release();
    NetInfo& f = *FORCNet_Info;
    f.NV_ = r.Points.Capacity;
    f.NVNeed = r.PointsAsked;
    f.NV = r.NPoints;
    f.NBytes = static_cast<int32_t>(4 * r.NPoints);
    f.Resized = 1;
    f.DataStale = 1;
    Release(iStart);
    Release(DriftM);
    iStart = r.iStart.release();
    DriftM = r.DriftM.release();
    HNet_Info->NVNeed = r.HNetNeed;

    TheAnalysis->Stale = true;
    // After NForc is the count read: the cursor goes on a FORC that exists.
    TheAnalysis->ResetCursor(*this);
}
