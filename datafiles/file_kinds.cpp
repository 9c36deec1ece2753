// The table of data-file kinds and the recognition of a file's kind from
// its first lines.
#include "datafiles/file_kinds.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/data_read.h"
#include "datafiles/kind_readers.h"
#include "datafiles/lakeshore_reader.h"

// Rows that share a first line stand together; line 1 is tested against the
// groups in this order (the unknown-kind message names them so).
const FileKind FileKinds[] = {
    // Mode, Name, FirstLine, Title, Series, TellApart,
    // ReadHeader, ReadData, Start, ReadPoint, ReadCalibration, DataEnd, Report,
    // Rising, ChecksForcCount
    {MicroMagForcFile, "MicroMag FORC", "MicroMag 2900", "First-order", nullptr, TellMicroMagApart,
     ReadMicroMagForcHeader, nullptr, StartMicroMagForcs, ReadMicroMagPoint, ReadMicroMagCalibration,
     MicroMagDataEnd, nullptr, true, true},
    {HysteresisLoopFile, "MicroMag hysteresis loop", "MicroMag 2900", "Hysteresis loop", nullptr,
     TellMicroMagApart, ReadMicroMagLoopHeader, nullptr, StartHysteresisLoop, ReadLoopPoint, nullptr,
     HysteresisLoopEnd, nullptr, false, false},
    {MultiSegmentFile, "MicroMag multiple segments", "MicroMag 2900", "Multiple segments", nullptr,
     TellMicroMagApart, ReadMultiSegmentHeader, ReadMultiSegmentData, nullptr, nullptr, nullptr, nullptr, nullptr,
     true, false},
    {MicroMagForcFile, "MicroMag FORC", "MicroMag 2900", "First-order reversal curves", "(Series 0015)",
     TellMicroMagApart, ReadSeries15Header, nullptr, StartMicroMagForcs, ReadMicroMagPoint,
     ReadMicroMagCalibration, MicroMagDataEnd, nullptr, true, true},
    {VsmForcFile, "VSM FORC", ";Quantum Design VSM FORC", nullptr, nullptr, nullptr, ReadVsmForcHeader, nullptr,
     nullptr, ReadVsmForcPoint, ReadVsmForcCalibration, VsmForcDataEnd, nullptr, true, false},
    {VsmCsvFile, "VSM comma-separated", "[Header]", nullptr, nullptr, nullptr, ReadVsmCsvHeader, nullptr,
     StartCsvForcs, ReadCsvPoint, nullptr, CsvDataEnd, nullptr, true, false},
    {LakeShoreFile, "Lake Shore VSM FORC", LakeShoreFirstLine, nullptr, nullptr, nullptr, ReadLakeShoreHeader,
     nullptr, nullptr, ReadLakeShorePoint, ReadLakeShoreCalibration, LakeShoreDataEnd, ReportLakeShoreData,
     true, false},
};
const std::size_t NFileKinds = sizeof FileKinds / sizeof FileKinds[0];

// The first row with the mode wins. MicroMagForcFile stands in two rows, so the mode of a Series
// 0015 file gives the plain "First-order" row: Name and the point readers agree in both, but
// Title, Series and ReadHeader do not.
const FileKind* KindOfMode(int32_t mode) {
    for (const FileKind& k : FileKinds)
        if (k.Mode == mode) return &k;
    return nullptr;
}

const char* KindName(int32_t mode) {
    const FileKind* k = KindOfMode(mode);
    return k ? k->Name : "";
}

// Two passes: the first counts the groups, so that the second can put " or " before the last name
// and ", " before the others. Only neighbouring rows are compared, so the four MicroMag rows give
// one name because they stand together.
std::string KnownFirstLines() {
    std::string names;
    std::size_t groups = 0;
    for (std::size_t i = 0; i < NFileKinds; ++i)
        if (i == 0 || std::string(FileKinds[i].FirstLine) != FileKinds[i - 1].FirstLine) ++groups;
    std::size_t named = 0;
    for (std::size_t i = 0; i < NFileKinds; ++i) {
        if (i > 0 && std::string(FileKinds[i].FirstLine) == FileKinds[i - 1].FirstLine) continue;
        ++named;
        if (named > 1) names += named == groups ? " or " : ", ";
        names += "\"" + std::string(FileKinds[i].FirstLine) + "\"";
    }
    return "its first line must begin " + names;
}

const FileKind& RecogniseKind(DataRead& r, std::string& line1) {
    const std::string& name = TheScript->AGMFileName;
    line1.clear();
    DataLine first;
    if (NextLine(r, first)) {
        // A UTF-8 byte-order mark, written by editors that save as "UTF-8 with
        // BOM", is no part of the first line.
        static const char bom[] = "\xEF\xBB\xBF";
        // The length is tested first so that a line under three bytes is not read past its end.
        // Left in place, the mark would be the first character and no row would match.
        if (first.e - first.b >= 3 && std::equal(bom, bom + 3, first.b)) first.b += 3;
        line1.assign(first.b, first.e);
    }
    std::cout << "Read " << ShownText(line1) << std::endl;
    const FileKind* group = nullptr;
    // The loop stops at the first row with this character, so a new group whose first line begins
    // like an earlier group's would never be picked.
    for (const FileKind& k : FileKinds)
        if (!line1.empty() && line1[0] == k.FirstLine[0]) {
            group = &k;
            break;
        }
    if (!group)
        FatalStop("Bad AGMode in file:" + ShownText(line1) + " (" + name + " is of no known kind: " +
                  KnownFirstLines() + ")");
    TheScript->CheckScript(line1, group->FirstLine);
    return group->TellApart ? group->TellApart(r, line1) : *group;
}
