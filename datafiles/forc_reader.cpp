// The data reader: every FORC of the file into HData, MData and iStart, the
// calibration drift per FORC, and the final counts. ReadHeaders has left
// AGMFile at the first data line.
//
// Body layouts, by AGMode:
//   1  MicroMag FORC file: per FORC a calibration line "H,M", an empty line,
//      the data lines "H,M", an empty line; then "MicroMag 2900/3900 Data File ends".
//   3  VSM FORC file: as 1, each line "H,M,T", the calibration line "0,0,T";
//      ends at a line beginning with a letter or at the end of the file.
//   2  comma-separated VSM file: rows of a FORC up to a "ENDFORC" row; rows
//      between FORCs up to a "BEGINFORC" row; ends at the end of the file.
//   0  MicroMag hysteresis loop: one curve per segment, lines "H,M", each
//      segment ended by an empty line; then "MicroMag 2900/3900 Data File ends".
//   4  Lake Shore VSM FORC file: per FORC a calibration segment and a FORC
//      segment of comma-separated rows, each ended by an empty line but the
//      last (datafiles/lakeshore_reader.cpp); ends at the end of the file.
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "datafiles/data_line.h"
#include "datafiles/lakeshore_reader.h"
#include "datafiles/reader_support.h"
#include "engine/agm.h"
#include "engine/analysis.h"

namespace {
const char* const EndLine = "MicroMag 2900/3900 Data File ends";
// Set once a FORC has given its calibration moment: the drift reference.
bool HaveMCal0 = false;
// The MicroMag header leaves the stream right after the units line's last
// word: what follows up to the first calibration line is white space.
bool AtUnitsLine = false;
// Reused for the first field of every comma-separated row.
std::string Field;

[[noreturn]] void EndsBeforeEndLine() {
    FatalStop("AGM file " + TheScript->AGMFileName + " ends before its line \"" +
              std::string(EndLine) + "\"");
}

[[noreturn]] void EndsInsideForc() {
    FatalStop("AGM file " + TheScript->AGMFileName + " ends inside a FORC");
}

// Line l, already read, as "H,M" with anything after M ignored.
void ParseMicroMagPoint(const DataLine& l, float& H, float& M) {
    const char* p = l.b;
    ParseField(l, p, H, "field");
    if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the field");
    ParseField(l, p, M, "moment");
}

// Passes over the fields before column k (the first column is 0); p stays
// just after the comma that ends column k - 1.
void SkipColumns(const DataLine& l, const char*& p, int from, int k) {
    for (int c = from; c < k; ++c) {
        const void* comma = std::memchr(p, ',', static_cast<std::size_t>(l.e - p));
        if (!comma) BadDataLine(l, "fewer than " + std::to_string(k + 1) + " columns");
        p = static_cast<const char*>(comma) + 1;
    }
}

// The next line of f, read within the line limit; empty at the end of the file.
std::string BoundedLine(TextInFile& f) {
    DataLine l;
    return ReadDataLine(f, l) ? std::string(l.b, l.e) : std::string();
}

}  // namespace

bool AGM::ReadPoint(float& H, float& M) {
    TextInFile& f = AGMFile;
    DataLine l;
    switch (AGMode) {
        case 1: {
            if (f.peek() == '\n') {
                f.get();
                return false;
            }
            if (!ReadDataLine(f, l)) EndsBeforeEndLine();
            if (AllBlank(l)) {
                // A line of blanks stands for the empty line that ends a FORC
                // or follows a calibration line.
                if (!AtUnitsLine) return false;
                // The blanks that end the units line, and any empty or blank
                // lines after it, come before the first calibration line.
                do {
                    if (!ReadDataLine(f, l)) EndsBeforeEndLine();
                } while (AllBlank(l));
            }
            AtUnitsLine = false;
            ParseMicroMagPoint(l, H, M);
            return true;
        }
        case 3: {
            if (f.peek() == '\n') {
                f.get();
                return false;
            }
            if (!ReadDataLine(f, l)) EndsInsideForc();
            if (AllBlank(l)) return false;  // as an empty line
            const char* p = l.b;
            float T = 0;
            ParseField(l, p, H, "field");
            if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the field");
            ParseField(l, p, M, "moment");
            if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the moment");
            ParseField(l, p, T, "temperature");
            if (TheScript->Verbose)
                std::cout << "Read H=" << H << ", M=" << M << ", Temp=" << T << std::endl;
            return true;
        }
        case 2: {
            if (!ReadDataLine(f, l)) EndsInsideForc();
            const char* comma = static_cast<const char*>(
                std::memchr(l.b, ',', static_cast<std::size_t>(l.e - l.b)));
            Field.assign(l.b, comma ? comma : l.e);
            if (Field == "\"ENDFORC\"") return false;
            const char* p = l.b;
            SkipColumns(l, p, 0, HCol);
            ParseField(l, p, H, "field");
            if (p < l.e && *p != ',') BadDataLine(l, "no comma after the field");
            SkipColumns(l, p, HCol, MCol);
            ParseField(l, p, M, "moment");
            if (p < l.e && *p != ',') BadDataLine(l, "no comma after the moment");
            return true;
        }
        case 0: {
            // A line of blanks ends a segment as an empty line does; the end
            // line may follow the last segment directly.
            while (f.peek() == ' ' || f.peek() == '\t') f.get();
            int c = f.peek();
            if (c == '\n') {
                f.get();
                return false;
            }
            if (c == 'M') return false;
            if (c == EOF || !ReadDataLine(f, l)) EndsBeforeEndLine();
            ParseMicroMagPoint(l, H, M);
            return true;
        }
        case 4: return ReadLakeShorePoint(*this, H, M);
        default: FatalStop("No data layout for AGMode " + std::to_string(AGMode));
    }
}

void AGM::ReadCalibLine() {
    TextInFile& f = AGMFile;
    float hc = 0, mc = 0;
    switch (AGMode) {
        case 1: {
            // An empty line in place of the calibration line gives no moment:
            // that FORC gets no drift.
            bool given = ReadPoint(hc, mc);
            DataLine l;
            if (ReadDataLine(f, l) && !AllBlank(l)) {
                std::cout << "Line " << LineNumberAt(TheScript->AGMFileName, l.start) << " of "
                          << TheScript->AGMFileName << " should be empty: it follows the calibration line of FORC "
                          << iCur + 1;
                if (!given && iCur == 0)
                    std::cout << " (the units line ends right after its last word, so its line end stands "
                                 "in the place of the first calibration line)";
                std::cout << std::endl;
                FatalStop("No blank line after saturation segment:" + ShownText(l.b, l.e) + ".");
            }
            if (given && !HaveMCal0) {
                MCal0 = mc;
                HaveMCal0 = true;
            }
            if (iCur < NForc) DriftM[iCur] = given ? mc - MCal0 : 0.0f;
            return;
        }
        case 3: {
            ReadPoint(hc, mc);  // an empty line leaves 0,0
            if (hc == 0 && mc == 0) {
                DataLine after;
                if (ReadDataLine(f, after) && !AllBlank(after))
                    std::cout << "Should be blank line after 0,0" << std::endl;
                if (iCur < NForc) DriftM[iCur] = 0;
                return;
            }
            std::cout << "Dummy calibration line should have 0,0; H=" << hc << ",M=" << mc
                      << std::endl;
            FatalStop("!");
        }
        case 4: ReadLakeShoreCalibration(*this); return;
        case 2: FatalStop("CSV mode doesn't support calibration line yet");
        default: FatalStop("AGMode doesn't support CalibLine");
    }
}

void AGM::ReadFORC() {
    Script& s = *TheScript;
    // One mark per FORC, 'A' for the first: past '~' the marks wrap round to
    // '!' so that they stay printable (past 62 FORCs the plain count would
    // run into DEL, bytes above 127, NUL, BEL, CR and ESC).
    std::cout << static_cast<char>('!' + (iCur + 32) % 94);
    iStart[iCur] = iPoint;
    if (s.Verbose)
        std::cout << " \nReading new FORC, now iCur=" << iCur << ", iStart=iPoint=" << iStart[iCur]
                  << ", NForcF=" << NForcF << std::endl;
    if (HasCalibLine) {
        if (s.Verbose) std::cout << "About to read calibration line:";
        ReadCalibLine();
    }
    // FORCs rise in field: a point that does not rise by more than Min_dH over
    // the last kept one is dropped. A hysteresis-loop segment may fall, so
    // every one of its points is kept.
    const bool rising = AGMode != 0;
    const float minDH = s.Min_dH;
    const uint32_t capacity = FORCNet_Info->NV_;
    float lastRead = -1.0e30f;
    float threshold = -1.0e30f + minDH;
    bool first = true;
    float H = 0, M = 0;
    while (ReadPoint(H, M)) {
        lastRead = H;
        if (first || !rising || H > threshold) {
            if (iPoint >= capacity) {
                std::cout << "Too many points, iPoint=" << iPoint << "=" << capacity << std::endl;
                FatalStop("More points in " + s.AGMFileName + " than the " + std::to_string(capacity) +
                          " its header makes room for");
            }
            HData[iPoint] = H;
            MData[iPoint] = M;
            ++iPoint;
            if (AGMFile.fail()) FatalStop("Error reading data");
            threshold = H + minDH;
            first = false;
        } else {
            std::cout << "Skipping point with with H=" << HData[iPoint - 1] << ",M="
                      << MData[iPoint - 1] << ", too close to next point at H=" << H
                      << ",M = " << M << ", # " << iPoint - 1 << std::endl;
        }
    }
    if (lastRead > LongFORC_H) {
        LongFORC_H = lastRead;
        LongFORC = iCur;
    }
    unsigned next = iCur + 1u;  // counted wider than iCur: 65535 FORCs must not wrap
    if (next > NForc) FatalStop("More FORCs than specified in header");
    iCur = static_cast<uint16_t>(next);
}

void AGM::ReadAGMData() {
    Script& s = *TheScript;
    TextInFile& f = AGMFile;
    if (f.fail() || !f.is_open() || !iStart)
        FatalStop(s.AGMFileName + " not open! No call to ReadHeaders?");
    std::cout << std::endl << "Reading AGM file : " << s.AGMFileName << " ." << std::endl;
    // The row reader skips the columns before the field, then those between
    // field and moment; other orders would read the wrong columns.
    if (AGMode == 2 && !(1 <= HCol && HCol < MCol))
        FatalStop("Can't read the data of " + s.AGMFileName + " with field column " +
                  std::to_string(HCol) + " and moment column " + std::to_string(MCol) +
                  ": the field must come after the first column and before the moment");
    LongFORC_H = -1.0e30f;
    LongFORC = 0;
    iPoint = 0;
    iCur = 0;
    HaveMCal0 = false;
    AtUnitsLine = AGMode == 1;
    if (AGMode == 4) StartLakeShoreData();

    if (AGMode == 0) SkipRestOfLine(f);  // the rest of the units line
    for (bool done = false; !done;) {
        if (AGMode == 0) {
            f >> std::ws;
            int c = f.peek();
            if (c == 'M') {
                s.CheckScript(ShownText(BoundedLine(f)), EndLine);
                break;
            }
            if (c == EOF) EndsBeforeEndLine();
        }
        ReadFORC();
        switch (AGMode) {
            case 1:
                if (f.peek() == 'M') {
                    s.CheckScript(ShownText(BoundedLine(f)), EndLine);
                    done = true;
                }
                break;
            case 3: {
                int c = f.peek();
                if (c != EOF && c > '9') {
                    std::cout << "File ends with: " << ShownText(BoundedLine(f)) << std::endl;
                    done = true;
                } else if (f.eof() || f.fail()) {
                    done = true;
                }
                break;
            }
            case 4: done = LakeShoreDataEnd(*this); break;
            case 2: {
                bool between = true;
                while (between) {
                    int c = f.peek();
                    if (f.eof() || f.fail()) {
                        done = true;
                        break;
                    }
                    if (c == '\n') {
                        FatalStop("Blank line in input file");
                    } else if (c == '"') {
                        bool lineEnd = ReadCsvField(Field);
                        between = Field != "\"BEGINFORC\"";
                        if (!lineEnd) SkipRestOfLine(f);
                    } else if (c == ',') {
                        std::cout << "Line not part of FORC:" << BoundedLine(f).substr(0, 60) << std::endl;
                    } else {
                        FatalStop(ShownText(BoundedLine(f)));
                    }
                }
                break;
            }
            default: break;
        }
    }

    iStart[iCur] = iPoint;
    uint32_t longPoints = LongFORC < iCur ? iStart[LongFORC + 1] - iStart[LongFORC] : 0;
    HNet_Info->NVNeed = longPoints - LongFORC + NForc + 2;
    if (iCur != NForc) {
        std::cout << "Read " << iCur << " FORCs, fewer than NForc = " << NForc << " promised!"
                  << std::endl;
        NForc = iCur;
    }
    std::cout << "Read " << NForc << " FORCs, ";
    bool lineOpen = true;
    if (AGMode == 1 && NForc != NForcF) {
        std::cout << "Found " << NForc << " FORCs, tho file promised " << NForcF << std::endl
                  << "We'll assume you deleted some bad ones" << std::endl;
        lineOpen = false;
    }
    if (FORCNet_Info->NV_ != iPoint) {
        std::cout << "Found " << iPoint << " points, allocated space for " << FORCNet_Info->NV_
                  << std::endl;
        lineOpen = false;
    }
    if (lineOpen) std::cout << std::endl;
    if (AGMode == 4) ReportLakeShoreData(*this);
    FORCNet_Info->NV = iPoint;
    FORCNet_Info->NBytes = static_cast<int32_t>(4 * iPoint);
    FORCNet_Info->Resized = 1;
    // After NForc is the count read: the cursor goes on a FORC that exists.
    TheAnalysis->ResetCursor(*this);
}
