#pragma once
// The pieces a FORC is built from, for the FORC-by-FORC reader and for a
// kind that builds its FORCs from segments of its own (FileKind::ReadData):
//   BeginForc(r); [its calibration]; ForcPoints p(r); p.Add(H, M)...; p.End();
// and after the last FORC, FinishForcs(r).
#include <cstdint>

#include "datafiles/data_read.h"

// The FORC mark on the console and the FORC's first point.
void BeginForc(DataRead& r);

// The counts after the last FORC (fewer FORCs than announced, points less
// than the room), the room the longest FORC needs, and the kind's report.
void FinishForcs(DataRead& r);

// The points of one FORC as they are kept. FORCs rise in field: a point that
// does not rise by more than Min_dH over the last kept one is dropped. A
// hysteresis-loop segment may fall, so every one of its points is kept.
class ForcPoints {
public:
    explicit ForcPoints(DataRead& r);
    void Add(float h, float m) {
        LastRead = h;
        if (First || !Rising || h > Threshold) {
            uint32_t& n = R.Rec.NPoints;
            if (n >= Capacity) TooMany();
            H[n] = h;
            M[n] = m;
            ++n;
            if (R.File.fail()) ReadFailed();
            Threshold = h + MinDH;
            First = false;
        } else {
            Skip(h, m);
        }
    }
    // The FORC's reach (the longest FORC) and the count of FORCs read.
    void End();

private:
    [[noreturn]] void TooMany() const;
    [[noreturn]] static void ReadFailed();
    void Skip(float h, float m) const;

    DataRead& R;
    float* const H;
    float* const M;
    const uint32_t Capacity;
    const bool Rising;
    const float MinDH;
    float Threshold;
    float LastRead = -1.0e30f;
    bool First = true;
};
