// The course of one read: the file opened, its kind told, the kind's header,
// the completion every header ends with, and the data.
#include "datafiles/data_file.h"

#include <filesystem>
#include <iostream>
#include <string>
#include <utility>

#include "core/fatal.h"
#include "core/file_error.h"
#include "core/file_kind.h"
#include "core/out_of_memory.h"
#include "core/script.h"
#include "datafiles/data_read.h"
#include "datafiles/file_kinds.h"
#include "datafiles/kind_readers.h"
#include "engine/agm.h"

namespace {

void ReadHeader(DataRead& r) {
    const std::string& name = TheScript->AGMFileName;
    const std::string special = SpecialFileKind(name);
    if (!special.empty()) FatalStop("Can't read " + name + ": it is " + special + ", not a data file");
    // One data file per data set and run: a data set that holds a file's
    // kind has read one, and a second read stops as an unopened file does.
    if (r.Rec.AGMode != NoFileRead) StopOnFileError(FileFailure(FileErrorCode::Open, name));
    r.File.open(name);
    if (r.File.fail()) StopOnFileError(FileFailure(FileErrorCode::Open, name));
    std::error_code ec;
    r.FileBytesKnown = std::filesystem::is_regular_file(name, ec) && !ec;
    r.FileBytes = r.FileBytesKnown ? std::filesystem::file_size(name, ec) : 0;
    if (ec) r.FileBytesKnown = false;

    std::cout << std::endl << "Reading AGM file : " << name << " ." << std::endl;
    std::string line1;
    const FileKind& kind = RecogniseKind(r, line1);
    r.Kind = &kind;
    r.Rec.AGMode = kind.Mode;
    r.Rec.HasCalibLine = kind.ReadCalibration ? 1 : 0;
    kind.ReadHeader(r, line1);
    CompleteHeader(r);
}

}  // namespace

void ReadData(DataRead& r) {
    const std::string& name = TheScript->AGMFileName;
    if (r.File.fail() || !r.File.is_open() || !r.Rec.iStart || !r.Kind)
        FatalStop(name + " not open! No call to ReadHeaders?");
    std::cout << std::endl << "Reading AGM file : " << name << " ." << std::endl;
    DataFileRecord& d = r.Rec;
    d.LongFORC_H = -1.0e30f;
    d.LongFORC = 0;
    d.NPoints = 0;
    d.iCur = 0;
    if (r.Kind->ReadData) r.Kind->ReadData(r);
    else ReadForcs(r);
}

DataFileRecord ReadDataFile(DataFileRecord start) {
    DataRead r(std::move(start));
    ReadHeader(r);
    ReadData(r);
    return std::move(r.Rec);
}

void ReadDataFile(AGM& a) {
    const Doing reading("reading " + TheScript->AGMFileName);
    a.TakeDataFile(ReadDataFile(a.RecordForRead()));
}
