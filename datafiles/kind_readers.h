#pragma once
// The readers the rows of the kind table (datafiles/file_kinds.cpp) name,
// by the file that defines them, and the pieces every kind's readers share.
#include <string>

struct DataRead;
struct FileKind;

// --- datafiles/header_reader.cpp: keyword headers, the MicroMag block
// header, and the completion after every kind's header ---
void ReadVsmForcHeader(DataRead& r, const std::string& line1);
void ReadSeries15Header(DataRead& r, const std::string& line1);
// The MicroMag block header of the FORC file and of the hysteresis loop.
void ReadMicroMagForcHeader(DataRead& r, const std::string& line1);
void ReadMicroMagLoopHeader(DataRead& r, const std::string& line1);
// The blocks of a MicroMag header, up to and including SCRIPT.
void ReadBlockHeader(DataRead& r);
// The NData estimate, the FORC arrays and the room for the points.
void CompleteHeader(DataRead& r);

// --- datafiles/micromag_blocks.cpp: the blocks of the MicroMag header ---
void SkipBlock(DataRead& r);
void ReadINSTRUMENT(DataRead& r, bool nameLine = true);  // false: its lines without the name line
void ReadPROCESSING(DataRead& r);
void ReadVIEWPORT(DataRead& r);
void ReadSCRIPT(DataRead& r);
// After SCRIPT: the FORC file's room for its points, the loop's segment
// table, and the column titles of both.
void MakeMicroMagForcRoom(DataRead& r);
void ReadLoopSegmentTable(DataRead& r);
void ReadMicroMagColumns(DataRead& r);

// --- datafiles/micromag_reader.cpp: MicroMag titles and data ---
const FileKind& TellMicroMagApart(DataRead& r, const std::string& line1);
bool StartMicroMagForcs(DataRead& r);
bool ReadMicroMagPoint(DataRead& r, float& H, float& M);
void ReadMicroMagCalibration(DataRead& r);
bool MicroMagDataEnd(DataRead& r);
bool StartHysteresisLoop(DataRead& r);
bool ReadLoopPoint(DataRead& r, float& H, float& M);
bool HysteresisLoopEnd(DataRead& r);

// --- datafiles/vsm_reader.cpp: the data of the two VSM kinds ---
bool ReadVsmForcPoint(DataRead& r, float& H, float& M);
void ReadVsmForcCalibration(DataRead& r);
bool VsmForcDataEnd(DataRead& r);
bool StartCsvForcs(DataRead& r);
bool ReadCsvPoint(DataRead& r, float& H, float& M);
bool CsvDataEnd(DataRead& r);

// --- datafiles/vsm_csv_header.cpp ---
void ReadVsmCsvHeader(DataRead& r, const std::string& line1);

// --- datafiles/micromag_segments_reader.cpp: multiple-segment files ---
// The header: the blocks, the segment table, the column titles.
void ReadMultiSegmentHeader(DataRead& r, const std::string& line1);
// At a line beginning with 'S' of the SCRIPT block: the segment table when
// the line is its first title line (up to the block's empty line), else the
// line is passed over.
void ReadMultiSegmentTable(DataRead& r);
// The readings segment by segment, and the FORCs made of them.
void ReadMultiSegmentData(DataRead& r);

// --- datafiles/lakeshore_reader.cpp ---
void ReadLakeShoreHeader(DataRead& r, const std::string& line1);
void ReadLakeShoreCalibration(DataRead& r);
bool ReadLakeShorePoint(DataRead& r, float& H, float& M);
bool LakeShoreDataEnd(DataRead& r);
void ReportLakeShoreData(DataRead& r);

// --- datafiles/forc_reader.cpp: the data FORC by FORC ---
// Every FORC of the file into the record, then the counts.
void ReadForcs(DataRead& r);
