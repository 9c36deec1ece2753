// The data FORC by FORC, for every kind that reads them with the row's point
// and calibration readers: the points into the record's arrays, the FORC
// starts, and the final counts. The header has left the file at the first
// data line.
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/text_stream.h"
#include "datafiles/data_read.h"
#include "datafiles/file_kinds.h"
#include "datafiles/forc_points.h"
#include "datafiles/kind_readers.h"

void BeginForc(DataRead& r) {
    DataFileRecord& d = r.Rec;
    // One mark per FORC, 'A' for the first: past '~' the marks wrap round to
    // '!' so that they stay printable (past 62 FORCs the plain count would
    // run into DEL, bytes above 127, NUL, BEL, CR and ESC).
    std::cout << static_cast<char>('!' + (d.iCur + 32) % 94);
    d.iStart[d.iCur] = d.NPoints;
    if (TheScript->Verbose)
        std::cout << " \nReading new FORC, now iCur=" << d.iCur << ", iStart=iPoint=" << d.iStart[d.iCur]
                  << ", NForcF=" << d.NForcF << std::endl;
}

ForcPoints::ForcPoints(DataRead& r)
    : R(r),
      H(r.Rec.Points.H.get()),
      M(r.Rec.Points.M.get()),
      Capacity(r.Rec.Points.Capacity),
      Rising(r.Kind->Rising),
      MinDH(TheScript->Min_dH),
      Threshold(-1.0e30f + MinDH) {}

void ForcPoints::TooMany() const {
    const uint32_t n = R.Rec.NPoints;
    std::cout << "Too many points, iPoint=" << n << "=" << Capacity << std::endl;
    FatalStop("More points in " + TheScript->AGMFileName + " than the " + std::to_string(Capacity) +
              " its header makes room for");
}

void ForcPoints::ReadFailed() { FatalStop("Error reading data"); }

void ForcPoints::Skip(float h, float m) const {
    const uint32_t n = R.Rec.NPoints;
    std::cout << "Skipping point with with H=" << H[n - 1] << ",M=" << M[n - 1]
              << ", too close to next point at H=" << h << ",M = " << m << ", # " << n - 1 << std::endl;
}

void ForcPoints::End() {
    DataFileRecord& d = R.Rec;
    if (LastRead > d.LongFORC_H) {
        d.LongFORC_H = LastRead;
        d.LongFORC = d.iCur;
    }
    unsigned next = d.iCur + 1u;  // counted wider than iCur: 65535 FORCs must not wrap
    if (next > d.NForc) {
        const std::string& name = TheScript->AGMFileName;
        std::cout << "FORC " << next << " of " << name << ", ending before line "
                  << LineNumberAt(name, R.File.Consumed()) << ", is past the " << d.NForc
                  << " FORCs of its header" << std::endl;
        FatalStop("More FORCs than specified in header");
    }
    d.iCur = static_cast<uint16_t>(next);
}

// One FORC: its calibration, then its points as the row reads them.
static void ReadForc(DataRead& r) {
    BeginForc(r);
    if (r.Kind->ReadCalibration) {
        if (TheScript->Verbose) std::cout << "About to read calibration line:";
        r.Kind->ReadCalibration(r);
    }
    bool (*const readPoint)(DataRead&, float&, float&) = r.Kind->ReadPoint;
    ForcPoints points(r);
    float H = 0, M = 0;
    while (readPoint(r, H, M)) points.Add(H, M);
    points.End();
}

void FinishForcs(DataRead& r) {
    DataFileRecord& d = r.Rec;
    d.iStart[d.iCur] = d.NPoints;
    uint32_t longPoints = d.LongFORC < d.iCur ? d.iStart[d.LongFORC + 1] - d.iStart[d.LongFORC] : 0;
    d.HNetNeed = longPoints - d.LongFORC + d.NForc + 2;
    if (d.iCur != d.NForc) {
        std::cout << "Read " << d.iCur << " FORCs, fewer than NForc = " << d.NForc << " promised!" << std::endl;
        d.NForc = d.iCur;
    }
    std::cout << "Read " << d.NForc << " FORCs, ";
    bool lineOpen = true;
    if (r.Kind->ChecksForcCount && d.NForc != d.NForcF) {
        std::cout << "Found " << d.NForc << " FORCs, tho file promised " << d.NForcF << std::endl
                  << "We'll assume you deleted some bad ones" << std::endl;
        lineOpen = false;
    }
    if (d.Points.Capacity != d.NPoints) {
        std::cout << "Found " << d.NPoints << " points, allocated space for " << d.Points.Capacity << std::endl;
        lineOpen = false;
    }
    if (lineOpen) std::cout << std::endl;
    if (r.Kind->Report) r.Kind->Report(r);
}

void ReadForcs(DataRead& r) {
    const FileKind& k = *r.Kind;
    for (bool done = k.Start && k.Start(r); !done; done = k.DataEnd(r)) ReadForc(r);
    FinishForcs(r);
}
