#pragma once
// The state of one read of a data file: the stream, the record being filled
// and what the readers keep between lines. It lives on the stack of
// ReadDataFile, so nothing of one read is left for the next.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text_stream.h"
#include "datafiles/data_line.h"
#include "engine/data_record.h"

struct FileKind;

// State that one kind's readers keep for the whole read (the Lake Shore
// column layout, for one); made by that kind's header reader.
struct KindState {
    virtual ~KindState() = default;
};

struct DataRead {
    explicit DataRead(DataFileRecord start) : Rec(std::move(start)) {}
    DataRead(const DataRead&) = delete;
    DataRead& operator=(const DataRead&) = delete;

    DataFileRecord Rec;             // what the read gives the AGM object
    TextInFile File;                // the data file
    const FileKind* Kind = nullptr; // the kind told from its first lines
    std::vector<char> LineRoom;     // a data line that crosses the edge of the stream's buffer
    bool FileBytesKnown = false;    // the file is a regular file of FileBytes bytes
    uint64_t FileBytes = 0;
    int16_t SmoothingF = 0;         // a keyword header's smoothing factor, for the NData estimate
    bool HaveMCal0 = false;         // a FORC has given its calibration moment: the drift reference
    // The MicroMag header leaves the stream right after the units line's last
    // word: what follows up to the first calibration line is white space.
    bool AtUnitsLine = false;
    std::string Field;              // the first field of a comma-separated row
    // The header's "Number of segments" as read: a FORC file has two per
    // FORC, so it may pass the FORC limit (Rec.NSegs keeps at most 65535).
    int64_t Segments = 0;
    std::unique_ptr<KindState> State;
};

// The data half of a read whose header has been read (datafiles/data_file.cpp):
// a fatal stop when the file is not open at its data.
void ReadData(DataRead& r);

// The next data line of the read (ReadDataLine on its file).
inline bool NextLine(DataRead& r, DataLine& l) { return ReadDataLine(r.File, l, r.LineRoom); }

// An empty line at the stream's position, taken; false otherwise.
inline bool TakeEmptyLine(TextInFile& f) {
    if (f.peek() != '\n') return false;
    f.get();
    return true;
}

// The kind's state made by its header reader, as the kind's type.
template <typename S>
S& StateOf(DataRead& r) {
    return static_cast<S&>(*r.State);
}
template <typename S>
const S& StateOf(const DataRead& r) {
    return static_cast<const S&>(*r.State);
}
