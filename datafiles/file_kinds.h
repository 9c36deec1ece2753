#pragma once
// The kinds of measurement data file, one row each: how a kind is told from
// its first lines, its readers and its name. A new kind is a new row here
// (datafiles/file_kinds.cpp) and its reader file.
//
// A file is read in this order: line 1 picks the rows whose FirstLine it
// begins with; when several rows share that line, the title after it
// (TellApart) picks one; then the row's ReadHeader, and its data: ReadData
// when the kind reads them itself, otherwise FORC by FORC (Start before the
// first, ReadCalibration and ReadPoint for each, DataEnd after each), the
// counts, and Report.
#include <cstddef>
#include <cstdint>
#include <string>

struct DataRead;

struct FileKind {
    int32_t Mode;           // AGMode (FileMode): the number the console shows
    const char* Name;       // as the batch summary names the kind
    const char* FirstLine;  // line 1 begins so (rows that share it stand together)
    // The title that tells this row from the others of its first line
    // ("First-order" after a MicroMag "Direct moment vs. field;"); nullptr
    // when line 1 alone tells the kind.
    const char* Title;
    // A mark line 1 holds for this row only (a MicroMag series); nullptr: none.
    const char* Series;
    // Reads the title after line 1 and returns the row of this first line it
    // names (a fatal stop when it names none); nullptr when the row is alone.
    const FileKind& (*TellApart)(DataRead& r, const std::string& line1);
    void (*ReadHeader)(DataRead& r, const std::string& line1);
    // The data, when the kind reads them itself (segments it builds FORCs
    // from); nullptr: FORC by FORC with the readers below.
    void (*ReadData)(DataRead& r);
    // Before the first FORC; true when the data end before it. nullptr: nothing.
    bool (*Start)(DataRead& r);
    // One point of the FORC being read; false at the end of the FORC.
    bool (*ReadPoint)(DataRead& r, float& H, float& M);
    // The calibration before each FORC; nullptr: the kind has none
    // (HasCalibLine is 1 for the kinds that have one).
    void (*ReadCalibration)(DataRead& r);
    // After each FORC: true when the data end.
    bool (*DataEnd)(DataRead& r);
    // After the counts: what the kind reports of its data; nullptr: nothing.
    void (*Report)(DataRead& r);
    bool Rising;            // points that do not rise in field are dropped (not for loops)
    bool ChecksForcCount;   // a count of FORCs other than the header's is reported
};

// The rows, in the order line 1 is tested against them.
extern const FileKind FileKinds[];
extern const std::size_t NFileKinds;

// The row of an AGMode; nullptr for none (no file read).
const FileKind* KindOfMode(int32_t mode);
// The row's name for an AGMode; empty for none.
const char* KindName(int32_t mode);

// Reads line 1 (and the title where rows share it) and returns the row.
const FileKind& RecogniseKind(DataRead& r, std::string& line1);

// The end of the message for a file of no known kind: the first line of
// every row, each once.
std::string KnownFirstLines();
