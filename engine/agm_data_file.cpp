// The AGM object's side of a data-file read: what a read starts from, and
// the data set it gives.
#include <utility>

#include "engine/agm.h"
#include "engine/analysis.h"
#include "engine/arrays.h"

// The kind and the header settings, which the AGM object and a record name
// alike: the values a read starts from, and those it gives.
template <typename From, typename To>
static void CopyHeaderSettings(const From& f, To& t) {
    t.AGMode = f.AGMode;
    t.HasCalibLine = f.HasCalibLine;
    t.UnitSystem = f.UnitSystem;
    t.NForcF = f.NForcF;
    t.NSegs = f.NSegs;
    t.NData = f.NData;
    t.NDataGiven = f.NDataGiven;
    t.HNcr = f.HNcr;
    t.HCal = f.HCal;
    t.HSat = f.HSat;
    t.SlopeCorrection = f.SlopeCorrection;
    t.HCol = f.HCol;
    t.MCol = f.MCol;
    t.NForc = f.NForc;
}

DataFileRecord AGM::RecordForRead() {
    DataFileRecord r;
    CopyHeaderSettings(*this, r);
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
    CopyHeaderSettings(r, *this);
    iCur = r.iCur;
    iPoint = r.NPoints;
    MCal0 = r.MCal0;
    LongFORC_H = r.LongFORC_H;
    LongFORC = r.LongFORC;
    Limits = r.Limits;
    RemanenceForcs = r.RemanenceForcs;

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
