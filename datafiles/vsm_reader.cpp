// The data of the two VSM kinds.
//
//   VSM FORC file: per FORC a dummy calibration line "0,0,T", an empty line,
//   the data lines "H,M,T", an empty line; the data end at a line beginning
//   with a letter or at the end of the file.
//   Comma-separated VSM file: the rows of a FORC up to an "ENDFORC" row;
//   rows between FORCs up to a "BEGINFORC" row; the data end at the end of
//   the file.
#include <cstring>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "core/text_stream.h"
#include "datafiles/data_read.h"
#include "datafiles/kind_readers.h"
#include "datafiles/reader_support.h"

namespace {

[[noreturn]] void EndsInsideForc() { FatalStop("AGM file " + TheScript->AGMFileName + " ends inside a FORC"); }

// Passes over the fields before column k (the first column is 0); p stays
// just after the comma that ends column k - 1.
void SkipColumns(const DataLine& l, const char*& p, int from, int k) {
    for (int c = from; c < k; ++c) {
        const void* comma = std::memchr(p, ',', static_cast<std::size_t>(l.e - p));
        if (!comma) BadDataLine(l, "fewer than " + std::to_string(k + 1) + " columns");
        p = static_cast<const char*>(comma) + 1;
    }
}

// The next line of the read, within the line limit; empty at the end of the file.
std::string BoundedLine(DataRead& r) {
    DataLine l;
    return NextLine(r, l) ? std::string(l.b, l.e) : std::string();
}

}  // namespace

bool ReadVsmForcPoint(DataRead& r, float& H, float& M) {
    if (TakeEmptyLine(r.File)) return false;
    DataLine l;
    if (!NextLine(r, l)) EndsInsideForc();
    if (AllBlank(l)) return false;  // as an empty line
    const char* p = l.b;
    float T = 0;
    ParseField(l, p, H, "field");
    if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the field");
    ParseField(l, p, M, "moment");
    if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the moment");
    ParseField(l, p, T, "temperature");
    if (TheScript->Verbose) std::cout << "Read H=" << H << ", M=" << M << ", Temp=" << T << std::endl;
    return true;
}

void ReadVsmForcCalibration(DataRead& r) {
    DataFileRecord& d = r.Rec;
    float hc = 0, mc = 0;
    ReadVsmForcPoint(r, hc, mc);  // an empty line leaves 0,0
    if (hc == 0 && mc == 0) {
        DataLine after;
        if (NextLine(r, after) && !AllBlank(after)) std::cout << "Should be blank line after 0,0" << std::endl;
        if (d.iCur < d.NForc) d.DriftM[d.iCur] = 0;
        return;
    }
    std::cout << "Dummy calibration line should have 0,0; H=" << hc << ",M=" << mc << std::endl;
    FatalStop("!");
}

bool VsmForcDataEnd(DataRead& r) {
    TextInFile& f = r.File;
    int c = f.peek();
    if (c != EOF && c > '9') {
        std::cout << "File ends with: " << ShownText(BoundedLine(r)) << std::endl;
        return true;
    }
    return f.eof() || f.fail();
}

bool StartCsvForcs(DataRead& r) {
    // The row reader skips the columns before the field, then those between
    // field and moment; other orders would read the wrong columns.
    const DataFileRecord& d = r.Rec;
    if (!(1 <= d.HCol && d.HCol < d.MCol))
        FatalStop("Can't read the data of " + TheScript->AGMFileName + " with field column " +
                  std::to_string(d.HCol) + " and moment column " + std::to_string(d.MCol) +
                  ": the field must come after the first column and before the moment");
    return false;
}

bool ReadCsvPoint(DataRead& r, float& H, float& M) {
    DataLine l;
    if (!NextLine(r, l)) EndsInsideForc();
    const char* comma = static_cast<const char*>(std::memchr(l.b, ',', static_cast<std::size_t>(l.e - l.b)));
    r.Field.assign(l.b, comma ? comma : l.e);
    if (r.Field == "\"ENDFORC\"") return false;
    const char* p = l.b;
    SkipColumns(l, p, 0, r.Rec.HCol);
    ParseField(l, p, H, "field");
    if (p < l.e && *p != ',') BadDataLine(l, "no comma after the field");
    SkipColumns(l, p, r.Rec.HCol, r.Rec.MCol);
    ParseField(l, p, M, "moment");
    if (p < l.e && *p != ',') BadDataLine(l, "no comma after the moment");
    return true;
}

// The rows between two FORCs, up to the "BEGINFORC" row; true at the end of the file.
bool CsvDataEnd(DataRead& r) {
    TextInFile& f = r.File;
    for (;;) {
        int c = f.peek();
        if (f.eof() || f.fail()) return true;
        if (c == '\n') {
            std::cout << "Line " << LineNumberAt(TheScript->AGMFileName, f.Consumed()) << " of "
                      << TheScript->AGMFileName << " is blank between FORCs" << std::endl;
            FatalStop("Blank line in input file");
        } else if (c == '"') {
            bool lineEnd = ReadCsvField(f, r.Field);
            const bool begin = r.Field == "\"BEGINFORC\"";
            if (!lineEnd) SkipRestOfLine(f);
            if (begin) return false;
        } else if (c == ',') {
            std::cout << "Line not part of FORC:" << BoundedLine(r).substr(0, 60) << std::endl;
        } else {
            FatalStop(ShownText(BoundedLine(r)));
        }
    }
}
