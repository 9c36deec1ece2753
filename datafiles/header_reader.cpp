// The header readers of the keyword kinds and of the MicroMag block header,
// and what every kind's header ends with.
//
//   [1] the bounded growth of the point arrays
//   [2] keyword header (VSM FORC files and older MicroMag files)
//   [3] MicroMag block header
//   [4] completion: the NData estimate and the allocation
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <new>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/data_read.h"
#include "datafiles/kind_readers.h"
#include "datafiles/lakeshore_reader.h"
#include "datafiles/reader_support.h"

// ---------------------------------------------------------------------------
// [1] the bounded growth of the point arrays

void CheckCountOf(int64_t count, const std::string& name) {
    const int64_t shown = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, count));
    TheScript->CheckCount(static_cast<int32_t>(shown), name);
}

void CheckForcCount(int64_t count) { CheckCountOf(count, "Number of FORCs"); }

void GrowPointArrays(DataRead& r, uint64_t need) {
    uint64_t n = need;
    if (r.FileBytesKnown) {
        // A point is at least a digit, a comma, a digit and a line end.
        uint64_t most = r.FileBytes / 4 + 2;
        if (n > most) {
            std::cout << "The header asks room for " << need << " points, more than "
                      << TheScript->AGMFileName << " (" << r.FileBytes
                      << " bytes) can hold; room for " << most << " points" << std::endl;
            n = most;
        }
    }
    if (n > UINT32_MAX) n = UINT32_MAX;
    r.Rec.PointsAsked = static_cast<uint32_t>(n);
    // Without the program's out-of-memory handler for this one request, so
    // that the stop can name the count and the file. The handler comes back
    // however the request ends (a fatal stop may leave as an exception).
    struct HandlerBack {
        std::new_handler Handler = std::set_new_handler(nullptr);
        ~HandlerBack() { std::set_new_handler(Handler); }
    };
    bool failed = false;
    {
        HandlerBack back;
        try {
            ReservePoints(r.Rec.Points, r.Rec.PointsAsked);
        } catch (const std::bad_alloc&) {
            failed = true;
        }
    }
    if (failed)
        FatalStop("Not enough memory for " + std::to_string(n) + " points of " +
                  TheScript->AGMFileName);
}

// ---------------------------------------------------------------------------
// [2] keyword header: one keyword per line, values after a word "=".
// The older MicroMag series (Series 0015) uses the same lines with a few
// differences: "Units of measure :  Hybrid SI", dates such as 05/19/2010.

// Reads a number after a keyword. "N/A" leaves v as it was (false); anything
// else that is no number stops, since the header cannot be read past it.
template <typename T>
static bool ReadKeywordValue(DataRead& r, T& v, const std::string& keyword) {
    TextInFile& f = r.File;
    if (ReadValueOrNA(f, v)) return true;
    if (!f.fail()) return false;
    bool atEnd = f.eof();
    f.clear();
    std::string rest;
    std::getline(f, rest);
    if (atEnd && rest.empty()) FatalStop("AGM file ends after " + keyword + " in its header");
    FatalStop("Bad value of " + keyword + " in AGM file header: " + ShownText(rest));
}

template <typename T>
static void PrintValue(const char* label, bool given, T v) {
    std::cout << label;
    if (given) std::cout << v;
    else std::cout << "N/A";
    std::cout << std::endl;
}

// "NCrv = value" and its kin: the word after the keyword, then the number.
template <typename T>
static void ReadAfterEquals(DataRead& r, T& v, const char* keyword, const char* label) {
    std::string eq;
    r.File >> eq;
    bool given = ReadKeywordValue(r, v, keyword);
    TheScript->CheckScript(eq, "=");
    PrintValue(label, given, v);
}

// "Hb1 = value" and its kin: the word after the keyword, then the number.
static void ReadLimit(DataRead& r, const std::string& w, float& v, const char* label) {
    Script& s = *TheScript;
    std::string eq;
    r.File >> eq;
    bool given = ReadKeywordValue(r, v, w);
    r.Rec.Window.Given = true;
    PrintValue(label, given, v);
    s.CheckScript(eq, "=");
}

static void ReadUnitsLine(DataRead& r, const std::string& w, bool series15) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    s.CheckScript(w, "Units");
    std::string w1, w2, w3;
    f >> w1 >> w2 >> w3;
    s.CheckScript(w2, "measure");
    if (!series15) {
        if (w3 != "cgs") FatalStop("Unrecognized units " + ShownText(w3));
        r.Rec.UnitSystem = 0;
        return;
    }
    if (w3 == ":") f >> w3;  // "Units of measure :  cgs"
    if (w3 == "cgs") {
        r.Rec.UnitSystem = 0;
        std::cout << "Units:cgs" << std::endl;
    } else if (w3 == "SI") {
        r.Rec.UnitSystem = 1;
        std::cout << "Units:SI" << std::endl;
    } else if (w3 == "Hybrid") {
        std::string si;
        f >> si;
        s.CheckScript(si, "SI");
        r.Rec.UnitSystem = 1;
        std::cout << "Units:Hybrid SI" << std::endl;
    } else {
        FatalStop("Unrecognized units " + ShownText(w3));
    }
}

static void ReadKeywordHeader(DataRead& r, bool series15) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    r.Rec.NDataGiven = 0;
    r.Rec.HNcr = 0;
    r.Rec.NData = 0;
    std::string w;
    for (;;) {
        w.clear();
        f >> w;
        if (w.empty()) {
            // Without its NData line the header has no end to stop at.
            std::cout << "BL" << std::endl;
            FatalStop("AGM file " + s.AGMFileName + " ends before the NData line of its header");
        }
        bool skipLine = true;
        switch (w[0]) {
            case 'A': s.CheckScript(w, "Averaging"); break;
            case 'C': s.CheckScript(w, "Configuration"); break;
            case 'E': s.CheckScript(w, "Elapsed"); break;
            case 'F':
                if (At(w, 2) == 'e') s.CheckScript(w, "Field");
                else if (At(w, 2) == 'r') s.CheckScript(w, "First-order");
                else FatalStop("Unrecognized command in data file:" + ShownText(w));
                break;
            case 'H':
                if (At(w, 1) == 'N') {
                    s.CheckScript(w, "HNcr");
                    ReadAfterEquals(r, r.Rec.HNcr, "HNcr", "Read HNcr=");
                } else if (At(w, 1) == 'b') {
                    if (At(w, 2) == '1') ReadLimit(r, w, r.Rec.Window.Hb1, "Read Hb1=");
                    else if (At(w, 2) == '2') ReadLimit(r, w, r.Rec.Window.Hb2, "Read Hb2=");
                    else FatalStop("Bad char after Hb: " + ShownText(w));
                } else if (At(w, 1) == 'c') {
                    if (At(w, 2) == '1') ReadLimit(r, w, r.Rec.Window.Hc1, "Read Hc1=");
                    else if (At(w, 2) == '2') ReadLimit(r, w, r.Rec.Window.Hc2, "Read Hc2=");
                    else FatalStop("Bad char after Hc: " + ShownText(w));
                }
                break;
            case 'M': s.CheckScript(w, "Moment"); break;
            case 'N':
                if (At(w, 1) == 'C') {
                    s.CheckScript(w, "NCrv");
                    ReadAfterEquals(r, r.Rec.NForcF, "NCrv", "Read NForc=");
                    r.Rec.NForc = r.Rec.NForcF;
                } else if (At(w, 1) == 'D') {
                    s.CheckScript(w, "NData");
                    ReadAfterEquals(r, r.Rec.NData, "NData", "Read NData=");
                    if (r.Rec.NData == 99999) {
                        if (r.Rec.Window.Hc2 == 0) FatalStop("NData=99999 and can't estimate from Hb,Hc!");
                        std::cout << "NData unspecified(99999), set=0 & try to get later" << std::endl;
                        r.Rec.NData = 0;
                    }
                    r.Rec.NDataGiven = 1;
                    SkipRestOfLine(f);
                    SkipRestOfLine(f);  // the line after NData closes the header
                    skipLine = false;
                }
                break;
            case 'O': s.CheckScript(w, "Orientation"); break;
            case 'P': s.CheckScript(w, "Pause"); break;
            case 'S':
                switch (At(w, 3)) {
                    case 'o': {
                        s.CheckScript(w, "Smoothing");
                        ReadAfterEquals(r, r.SmoothingF, "Smoothing", "Read SmoothingF=");
                        break;
                    }
                    case 'p': {
                        s.CheckScript(w, "Slope");
                        std::string corr, eq;
                        f >> corr >> eq;
                        s.CheckScript(corr, "corr.");
                        s.CheckScript(eq, "=");
                        f.get();
                        if (f.peek() == 'N' || !ReadKeywordValue(r, r.Rec.SlopeCorrection, "Slope corr.")) {
                            std::cout << "No slope correction" << std::endl;
                        } else {
                            std::cout << "Slope correction =" << r.Rec.SlopeCorrection << std::endl;
                        }
                        break;
                    }
                    case 't': s.CheckScript(w, "Software"); break;
                    case 'u': s.CheckScript(w, "Saturation"); break;
                    case 'w': s.CheckScript(w, "SlewRate"); break;
                    default: break;
                }
                break;
            case 'T': break;
            case 'U': ReadUnitsLine(r, w, series15); break;
            case '"': std::cout << "Filename " << ShownText(w) << std::endl; break;
            default:
                // Dates: the older MicroMag series writes months with a leading 0.
                if ((w[0] >= '1' && w[0] <= '9') || (series15 && w[0] == '0'))
                    std::cout << "Date data taken  " << ShownText(w) << std::endl;
                else
                    FatalStop("Unrecognized line " + ShownText(w));
        }
        if (skipLine) SkipRestOfLine(f);
        if (r.Rec.NDataGiven) return;
    }
}

void ReadVsmForcHeader(DataRead& r, const std::string&) {
    std::string line2;
    std::getline(r.File, line2);
    TheScript->CheckScript(line2, "First-order reversal curves");
    ReadKeywordHeader(r, false);
}

void ReadSeries15Header(DataRead& r, const std::string&) {
    std::cout << "Reading MicroMag Series 0015 FORC file" << std::endl;
    ReadKeywordHeader(r, true);
}

// ---------------------------------------------------------------------------
// [3] MicroMag block header: blocks up to and including SCRIPT.

void ReadBlockHeader(DataRead& r) {
    TextInFile& f = r.File;
    std::string last;
    std::getline(f, last);  // the line after the title lines: empty, or who wrote the file
    // The MicroMag-style export of Lake Shore's VSM software names itself
    // there; its INSTRUMENT lines may follow without their block name.
    if (last.rfind(LakeShoreExportLine, 0) == 0) {
        std::cout << "Read " << ShownText(last) << std::endl;
        if (f.peek() == 'C') ReadINSTRUMENT(r, false);
    }
    for (;;) {
        int c = f.peek();
        if (c != EOF) std::cout << ShownChar(c);
        std::cout << ".";
        bool scriptRead = false;
        switch (c) {
            case 'C':
            case 'M': SkipBlock(r); break;
            case 'I': ReadINSTRUMENT(r); break;
            case 'P': ReadPROCESSING(r); break;
            case 'S':
                std::getline(f, last);
                if (At(last, 1) == 'A' || At(last, 1) == 'E') {
                    SkipBlock(r);
                } else if (At(last, 1) == 'C') {
                    TheScript->CheckScript(last, "SCRIPT");
                    ReadSCRIPT(r);
                    scriptRead = true;
                } else {
                    FatalStop("Unrecognized block header " + ShownText(last));
                }
                break;
            case 'V': ReadVIEWPORT(r); break;
            case '\n': std::getline(f, last); break;
            case EOF:
                FatalStop("in AGM file line, Unrecognized 1st character (end of file)");
            default:
                FatalStop("in AGM file line, Unrecognized 1st character " + ShownChar(c));
        }
        if (f.fail()) FatalStop("Error reading AGM file near" + ShownText(last));
        if (scriptRead) return;
    }
}

// The FORC file: room for the FORCs and points SCRIPT announces.
void ReadMicroMagForcHeader(DataRead& r, const std::string&) {
    ReadBlockHeader(r);
    MakeMicroMagForcRoom(r);
    ReadMicroMagColumns(r);
}

// The hysteresis loop: its segment table follows SCRIPT.
void ReadMicroMagLoopHeader(DataRead& r, const std::string&) {
    ReadBlockHeader(r);
    ReadLoopSegmentTable(r);
    ReadMicroMagColumns(r);
}

// ---------------------------------------------------------------------------
// [4] completion, for every kind

void CompleteHeader(DataRead& r) {
    Script& s = *TheScript;
    std::cout << "Done reading headers; NForcF=" << r.Rec.NForcF << ", NData estimate is " << r.Rec.NData
              << ", SlopeCorrection=" << r.Rec.SlopeCorrection << std::endl;
    r.Rec.NForc = r.Rec.NForcF;
    // A keyword header's limits are the measured window too.
    const HeaderWindow& w = r.Rec.Window;
    if (w.Given && w.Hc2 > w.Hc1 && w.Hb2 > w.Hb1) r.Rec.Limits = HeaderLimits{w.Hc1, w.Hc2, w.Hb1, w.Hb2};
    if (r.Rec.NData == 0) {
        if (r.Rec.Window.Hc2 > 0) {
            if (r.Rec.Window.Hc1 != 0) FatalStop("Hc1!=0!");
            float nb = (r.Rec.Window.Hb2 - r.Rec.Window.Hb1) / r.Rec.HNcr + r.SmoothingF;
            float nc = r.Rec.Window.Hc2 / r.Rec.HNcr + 2 * r.SmoothingF;
            double estimate = std::ceil(2.0 * nc * (nc / 2.0 + nb));
            // HNcr 0 or limits in the wrong order give no usable count.
            if (!(estimate >= 0 && estimate <= UINT32_MAX))
                FatalStop("Can't estimate NData from Hb1=" + std::to_string(r.Rec.Window.Hb1) +
                          ", Hb2=" + std::to_string(r.Rec.Window.Hb2) + ", Hc2=" + std::to_string(r.Rec.Window.Hc2) +
                          ", HNcr=" + std::to_string(r.Rec.HNcr));
            r.Rec.NData = static_cast<uint32_t>(estimate);
            std::cout << "estimating NData from Hb,Hc: " << r.Rec.NData;
        }
        std::cout << "Estimating NData=" << r.Rec.NData << std::endl;
    }
    int64_t total = static_cast<int64_t>(r.Rec.NData) + static_cast<int64_t>(s.XtraPts) * r.Rec.NForcF;
    if (total < 0) total = 0;
    if (total > UINT32_MAX) total = UINT32_MAX;
    r.Rec.NData = static_cast<uint32_t>(total);
    std::cout << "Increase NData to " << r.Rec.NData << std::endl;
    s.CheckCount(r.Rec.NForc, "Number of FORCs");
    // Zero-filled: entries of FORCs the file does not hold stay defined.
    r.Rec.iStart.reset(new uint32_t[r.Rec.NForc + 1u]());
    r.Rec.DriftM.reset(new float[r.Rec.NForc]());
    r.Rec.NPoints = 0;
    r.Rec.iCur = 0;
    r.Rec.iStart[0] = 0;
    GrowPointArrays(r, r.Rec.NData);
    s.Min_dH = 0.05f * r.Rec.HNcr;
    std::cout << "Done reading AGM file headers" << std::endl;
}
