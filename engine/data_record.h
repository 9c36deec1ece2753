#pragma once
// What one read of a measurement data file gives the AGM object: the points
// with their FORC starts, the calibration drift, the units and the header's
// settings. The datafiles readers fill it; AGM::TakeDataFile takes it whole,
// the point arrays by moving their buffers.
#include <cstdint>
#include <memory>

#include "engine/field_window.h"

// Kinds of data file as AGMode numbers them (shown in the console). The
// readers describe each kind in one table (datafiles/file_kinds.h); code
// outside it names a kind by these constants.
enum FileMode : int32_t {
    NoFileRead = -1,
    HysteresisLoopFile = 0,  // MicroMag hysteresis loop ("PMC_Hyst mode")
    MicroMagForcFile = 1,
    VsmCsvFile = 2,
    VsmForcFile = 3,
    LakeShoreFile = 4,
    MultiSegmentFile = 5,    // MicroMag multiple segments: irregular or remanence FORCs
};

// Unit names of the two unit systems (0 cgs, 1 SI).
inline const char* const FieldUnitNames[2] = {"Oe", "T"};
inline const char* const MomentUnitNames[2] = {"emu", "Am\xB2"};

// The four point arrays at one capacity, in entries: the points as read and
// their corrected copies. Made anew (contents not kept) when they grow.
struct PointArrays {
    std::unique_ptr<float[]> H, M, HCor, MCor;
    uint32_t Capacity = 0;
};

// Room for `need` points: a fatal stop past AGM::MaxPoints; the arrays made
// anew when they hold fewer (false when they already had the room).
bool ReservePoints(PointArrays& p, uint32_t need);

// The field window of the measurement as a header gives it (MicroMag Hb1,
// Hb2, Hc1, Hc2); Given only when the header holds the lines.
struct HeaderWindow {
    bool Given = false;
    float Hc1 = 0, Hc2 = 0;  // coercive-field limits
    float Hb1 = 0, Hb2 = 0;  // bias-field limits
};

struct DataFileRecord {
    // The file's kind and its header settings. A read starts from the AGM
    // object's values (AGM::RecordForRead): a header that does not give a
    // setting leaves it as it was.
    int32_t AGMode = NoFileRead;
    uint8_t HasCalibLine = 0;     // each FORC begins with a calibration line
    int32_t UnitSystem = 0;       // 0 cgs, 1 SI
    uint16_t NForcF = 0;          // FORCs announced by the header
    uint16_t NSegs = 0;           // segments announced by the header
    uint32_t NData = 0;           // points announced or estimated
    uint8_t NDataGiven = 0;       // the header's NData line was read
    float HNcr = 0;               // field increment between successive points
    float HCal = 0;               // calibration field
    float HSat = 0;               // saturation field
    float SlopeCorrection = 0;    // slope of the linear background
    int16_t HCol = -1, MCol = -1; // field and moment columns of a VSM csv file
    HeaderWindow Window;          // a keyword header's limits, for the NData estimate
    HeaderLimits Limits;          // the header's Hc and Hb limits: the figures' measured window
    uint8_t RemanenceForcs = 0;   // 1: remanence FORCs (zero-field moments), 2: the in-field FORCs of a remanence file

    // The data.
    PointArrays Points;           // Points.H and Points.M hold NPoints points
    uint32_t PointsAsked = 0;     // the last room the header asked for
    std::unique_ptr<uint32_t[]> iStart;  // first point of each FORC, NForc+1 entries
    std::unique_ptr<float[]> DriftM;     // calibration moment of each FORC less MCal0
    uint16_t NForc = 0;           // FORCs read (at first: room for as many)
    uint16_t iCur = 0;            // FORCs read so far
    uint32_t NPoints = 0;         // points kept so far
    float MCal0 = 0;              // calibration moment of FORC 0
    float LongFORC_H = -1e30f;    // highest last-point field of any FORC
    uint16_t LongFORC = 0;        // first FORC that reaches it
    uint32_t HNetNeed = 0;        // HNet nodes the longest FORC needs
};
