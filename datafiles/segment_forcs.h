#pragma once
// MicroMag multiple-segment files (irregular FORCs, remanence FORCs): the
// measurement is a table of segments, each a field sweep with its number of
// readings, and the readings segment by segment. These pure functions check
// the table's rows and make FORCs of the segments; the file's reader feeds
// them and reports what they say.
#include <cstdint>
#include <string>
#include <vector>

// One row of the segment table: "0000014,+200.0000E-03,+303.9490E-03,
// +75.26000E-03,+228.6890E-03,+200.0000E-03,0000017".
struct SegmentRow {
    uint32_t Number = 0;         // from 1, in order
    float Averaging = 0;         // s
    float Initial = 0;           // field at the start of the segment
    float Increment = 0;         // size of its field step (the field may fall)
    float Final = 0;             // field at its end
    float Pause = 0;             // s
    uint64_t FinalIndex = 0;     // readings up to and including this segment
};

// The row's text parsed into row; empty, or what is wrong with it.
std::string ParseSegmentRow(const char* b, const char* e, SegmentRow& row);

// What a row says in the sequence of the table: empty, or what is wrong
// (a number out of order, a final index below the previous one).
std::string CheckSegmentOrder(const SegmentRow& row, uint32_t expectedNumber, uint64_t previousIndex);

// The readings of one segment.
struct Segment {
    uint32_t First = 0;  // index of its first reading in H and M
    uint32_t Count = 0;  // its readings: the final index less the previous one
};

struct SegmentData {
    std::vector<Segment> Segments;  // in the table's order
    std::vector<float> H, M;        // every reading, segment after segment
};

// FORCs made of the segments. Irregular files: a one-reading segment
// followed by a ramp (a segment without readings) at the calibration field
// is a calibration reading; any other one-reading segment is the reversal
// point of a FORC, and the segments with readings after it are its sweep,
// neighbours sharing their join (one point). Remanence files: each field of
// a FORC is a one-reading step out to it followed by a one-reading return to
// zero; the remanence FORC is the zero-field moment against the step's field,
// the in-field FORC the step's own moment.
struct SegmentForcs {
    bool Remanence = false;          // the file holds remanence FORCs
    float HCal = 0;                  // calibration field (0 when there is none)
    float Step = 0;                  // median field step next to the reversal points
    std::vector<float> H;            // FORC points in order (the step's field for remanence)
    std::vector<float> M;            // their moments (remanent for remanence FORCs)
    std::vector<float> MInField;     // remanence: the in-field moment of each point
    std::vector<uint32_t> Start;     // first point of each FORC, and the end: NForc + 1 entries
    std::vector<float> Calibration;  // calibration moment before each FORC; NaN: none
    uint32_t Joins = 0;              // readings merged with their neighbour at a join
    uint32_t LeftOut = 0;            // readings that belong to no FORC (before the first reversal)
};

SegmentForcs MakeSegmentForcs(const SegmentData& data);
