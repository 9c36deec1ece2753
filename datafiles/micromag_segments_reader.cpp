// MicroMag multiple-segment files: irregular FORCs (field steps that grow
// along each FORC) and remanence FORCs (each step followed by a return to
// zero field), as the instrument's software writes them:
//
//   MicroMag 2900/3900 Data File (Series 0016.002)
//   Direct moment vs. field; Multiple segments
//   (the blocks of a FORC file; in SCRIPT:)
//   Number of segments  8105
//   Number of data      15814
//   Segment   Averaging      Initial        Field         Final                    Final
//    Number      Time         Field       Increment       Field         Pause      Index
//                (s)           (T)           (T)           (T)           (s)
//   0000014,+200.0000E-03,+303.9490E-03,+75.26000E-03,+228.6890E-03,+200.0000E-03,0000017
//   ...
//   (an empty line, the column titles and units, then each segment's
//   readings "H,M" followed by an empty line; the end line)
//
// The final index is the count of readings up to and including a segment:
// a segment's readings are its final index less the one before. The
// readings are read by the table's counts and the FORCs made of the
// segments (datafiles/segment_forcs.h).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <memory>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/data_read.h"
#include "datafiles/forc_points.h"
#include "datafiles/kind_readers.h"
#include "datafiles/reader_support.h"
#include "datafiles/segment_forcs.h"

namespace {

const char* const EndLine = "MicroMag 2900/3900 Data File ends";

struct SegmentTable : KindState {
    std::vector<SegmentRow> Rows;
    bool Read = false;
};

SegmentTable& TableOf(DataRead& r) {
    if (!r.State) r.State = std::make_unique<SegmentTable>();
    return StateOf<SegmentTable>(r);
}

std::string LineNo(const DataLine& l) {
    return std::to_string(LineNumberAt(TheScript->AGMFileName, l.start));
}

[[noreturn]] void BadTable(const DataLine& l, const std::string& what) {
    FatalStop("Bad segment table line " + LineNo(l) + " of " + TheScript->AGMFileName + ", " + what + ": " +
              ShownText(l.b, l.e));
}

bool Begins(const DataLine& l, const char* text) {
    const std::size_t n = std::char_traits<char>::length(text);
    return static_cast<std::size_t>(l.e - l.b) >= n && std::equal(text, text + n, l.b);
}

// The three title lines, then one row per segment up to the empty line
// that ends the block (not consumed).
void ReadTableBody(DataRead& r, SegmentTable& t, const DataLine& first) {
    DataLine l;
    if (!NextLine(r, l) || !Begins(l, " Number      Time")) BadTable(first, "no second title line \" Number      Time\" after it");
    if (!NextLine(r, l) || std::string(l.b, l.e).find("(s)") == std::string::npos)
        BadTable(l, "the third title line names no unit \"(s)\"");
    uint64_t previous = 0;
    for (int c = r.File.peek(); c == ' ' || (c >= '0' && c <= '9'); c = r.File.peek()) {
        if (!NextLine(r, l)) break;
        if (AllBlank(l)) break;  // a line of blanks ends the block as an empty line does
        SegmentRow row;
        std::string error = ParseSegmentRow(l.b, l.e, row);
        if (error.empty()) error = CheckSegmentOrder(row, static_cast<uint32_t>(t.Rows.size() + 1), previous);
        if (!error.empty()) BadTable(l, error);
        previous = row.FinalIndex;
        t.Rows.push_back(row);
    }
    t.Read = true;
}

uint32_t Readings(const std::vector<SegmentRow>& rows, std::size_t i) {
    return static_cast<uint32_t>(rows[i].FinalIndex - (i ? rows[i - 1].FinalIndex : 0));
}

}  // namespace

void ReadMultiSegmentTable(DataRead& r) {
    DataLine l;
    if (!NextLine(r, l)) return;
    SegmentTable& t = TableOf(r);
    if (!Begins(l, "Segment   Averaging")) return;  // another line of the block
    if (t.Read) BadTable(l, "a second segment table");
    ReadTableBody(r, t, l);
}

void ReadMultiSegmentHeader(DataRead& r, const std::string&) {
    SegmentTable& t = TableOf(r);
    ReadBlockHeader(r);
    TextInFile& f = r.File;
    if (!t.Read) {
        // The table after the block's empty line.
        f >> std::ws;
        DataLine l;
        if (f.peek() != 'S' || !NextLine(r, l) || !Begins(l, "Segment   Averaging"))
            FatalStop(TheScript->AGMFileName + " is a file of multiple segments without its segment table (the "
                      "line \"Segment   Averaging ...\" in or after the SCRIPT block)");
        ReadTableBody(r, t, l);
    }
    const DataFileRecord& d = r.Rec;
    const uint64_t last = t.Rows.empty() ? 0 : t.Rows.back().FinalIndex;
    std::cout << "Segment table of " << t.Rows.size() << " segments and " << last << " readings" << std::endl;
    if (static_cast<int64_t>(t.Rows.size()) != r.Segments)
        FatalStop("The segment table of " + TheScript->AGMFileName + " has " + std::to_string(t.Rows.size()) +
                  " rows where the SCRIPT block announces " + std::to_string(r.Segments) + " segments");
    if (last != d.NData)
        FatalStop("The segment table of " + TheScript->AGMFileName + " counts " + std::to_string(last) +
                  " readings where the SCRIPT block announces " + std::to_string(d.NData) + " data");
    // Every FORC comes after a ramp, a segment without readings: room for as
    // many FORCs, and for every reading as a point.
    uint32_t ramps = 0;
    for (std::size_t i = 0; i < t.Rows.size(); ++i) ramps += Readings(t.Rows, i) == 0;
    const uint32_t forcs = std::min<uint32_t>(ramps + 1, 65535);
    CheckForcCount(forcs);
    r.Rec.NForcF = static_cast<uint16_t>(forcs);
    r.Rec.HasCalibLine = 1;
    GrowPointArrays(r, d.NData);
    ReadMicroMagColumns(r);
}

namespace {

// The readings of every segment, by the table's counts: each segment's
// readings follow one another and an empty line follows them.
SegmentData ReadSegments(DataRead& r, const std::vector<SegmentRow>& rows) {
    SegmentData d;
    // The table's count is checked against the header's, whose room the file's
    // size bounds: reserve no more than that room.
    const uint64_t want = rows.empty() ? 0 : rows.back().FinalIndex;
    d.H.reserve(static_cast<std::size_t>(std::min<uint64_t>(want, r.Rec.Points.Capacity)));
    d.M.reserve(d.H.capacity());
    DataLine l;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const uint32_t n = Readings(rows, i);
        d.Segments.push_back({static_cast<uint32_t>(d.H.size()), n});
        if (n == 0) continue;
        const std::string seg = "segment " + std::to_string(i + 1);
        // Empty lines (and the rest of the units line) before the first reading.
        do {
            if (!NextLine(r, l))
                FatalStop(TheScript->AGMFileName + " ends before the readings of " + seg + " (the table gives " +
                          std::to_string(n) + ")");
        } while (AllBlank(l));
        for (uint32_t k = 0;; ) {
            if (Begins(l, "MicroMag")) BadDataLine(l, seg + " has " + std::to_string(k) + " readings where the table gives " + std::to_string(n));
            const char* p = l.b;
            float h = 0, m = 0;
            ParseField(l, p, h, "field");
            if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the field");
            ParseField(l, p, m, "moment");
            d.H.push_back(h);
            d.M.push_back(m);
            if (++k == n) break;
            if (!NextLine(r, l) || AllBlank(l))
                FatalStop((l.b ? "Line " + LineNo(l) + " of " : std::string("The end of ")) + TheScript->AGMFileName +
                          " ends " + seg + " after " + std::to_string(k) + " readings where the table gives " +
                          std::to_string(n));
        }
        // After the segment's readings: an empty line, the end line or the end of the file.
        const int c = r.File.peek();
        if (c == EOF || c == 'M') continue;
        if (!NextLine(r, l)) continue;
        if (!AllBlank(l)) BadDataLine(l, "a reading after the " + std::to_string(n) + " the table gives " + seg);
    }
    // Then the end line.
    while (NextLine(r, l)) {
        if (AllBlank(l)) continue;
        if (!Begins(l, "MicroMag")) BadDataLine(l, "a reading after the last segment of the table");
        TheScript->CheckScript(ShownText(l.b, l.e), EndLine);
        return d;
    }
    FatalStop("AGM file " + TheScript->AGMFileName + " ends before its line \"" + std::string(EndLine) + "\"");
}

}  // namespace

void ReadMultiSegmentData(DataRead& r) {
    Script& s = *TheScript;
    const SegmentTable& t = TableOf(r);
    const SegmentData data = ReadSegments(r, t.Rows);
    const SegmentForcs f = MakeSegmentForcs(data);
    DataFileRecord& d = r.Rec;
    const bool remanence = f.Remanence && s.Remanence != 0;
    d.RemanenceForcs = remanence ? 1 : f.Remanence ? 2 : 0;
    const uint32_t nforc = static_cast<uint32_t>(f.Start.size() - 1);
    const char* unit = d.UnitSystem == 1 ? " T" : " Oe";
    std::cout << "Multiple segments: " << t.Rows.size() << " segments, " << data.H.size() << " readings; ";
    if (f.Remanence)
        std::cout << "remanence FORCs, each field's step followed by a return to zero: using the "
                  << (remanence ? "remanence FORCs (the zero-field moment against the step's field)"
                                : "in-field FORCs (the step's own moment)")
                  << std::endl;
    else
        std::cout << "irregular FORCs, " << f.Joins << " readings at a join of two segments taken once" << std::endl;
    if (!f.Remanence && s.Remanence == 1)
        std::cout << "SetGlobal Remanence on: this file holds no remanence FORCs; its FORCs are read as they are"
                  << std::endl;
    if (f.HCal != 0) std::cout << "Calibration field " << f.HCal << unit << std::endl;
    if (f.LeftOut)
        std::cout << "Left out " << f.LeftOut << " readings that belong to no FORC (before the first reversal point)"
                  << std::endl;
    // The field step: the header's, else the median step next to the reversal points.
    if (!(d.HNcr > 0) && f.Step > 0) {
        d.HNcr = f.Step;
        s.Min_dH = 0.05f * d.HNcr;
    }
    std::cout << "Field step " << d.HNcr << unit << " (median next to the reversal points " << f.Step << unit << ")"
              << std::endl;
    d.NForc = static_cast<uint16_t>(std::min<uint32_t>(nforc, d.NForc));
    const std::vector<float>& moments = f.Remanence && !remanence ? f.MInField : f.M;
    bool haveCal0 = false;
    for (uint32_t k = 0; k < nforc && k < d.NForc; ++k) {
        BeginForc(r);
        const float cal = f.Calibration[k];
        if (std::isfinite(cal) && !haveCal0) {
            d.MCal0 = cal;
            haveCal0 = true;
        }
        d.DriftM[d.iCur] = std::isfinite(cal) ? cal - d.MCal0 : 0.0f;
        ForcPoints p(r);
        for (uint32_t i = f.Start[k]; i < f.Start[k + 1]; ++i) p.Add(f.H[i], moments[i]);
        p.End();
    }
    d.NForc = static_cast<uint16_t>(std::min<uint32_t>(nforc, 65535));
    FinishForcs(r);
}
