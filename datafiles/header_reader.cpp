// ReadHeaders: opens the measurement file, tells its kind from the first
// lines, reads that kind's header and prepares the arrays for the data.
//
//   [1] header values and the bounded growth of the point arrays
//   [2] keyword header (VSM FORC files and older MicroMag files)
//   [3] MicroMag block header
//   [4] completion: the NData estimate and the allocation
//   [5] ReadHeaders: opening and recognition
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "core/fatal.h"
#include "core/file_kind.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/data_line.h"
#include "datafiles/lakeshore_reader.h"
#include "datafiles/reader_support.h"
#include "engine/agm.h"
#include "engine/analysis.h"

// ---------------------------------------------------------------------------
// [1] header values and the bounded growth of the point arrays

namespace {
// Values of one ReadHeaders call that serve only the NData estimate.
struct HeaderValues {
    float Hb1 = 0, Hb2 = 0;  // bias-field limits of the measurement
    float Hc1 = 0, Hc2 = 0;  // coercive-field limits
    int16_t SmoothingF = 0;  // smoothing factor (points added on each side)
};
HeaderValues HV;

// Size of the open data file; unknown for anything but a regular file.
bool FileBytesKnown = false;
uint64_t FileBytes = 0;
}  // namespace

void CheckForcCount(int64_t count) {
    const int64_t shown = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, count));
    TheScript->CheckCount(static_cast<int32_t>(shown), "Number of FORCs");
}

void GrowPointArrays(AGM& a, uint64_t need) {
    uint64_t n = need;
    if (FileBytesKnown) {
        // A point is at least a digit, a comma, a digit and a line end.
        uint64_t most = FileBytes / 4 + 2;
        if (n > most) {
            std::cout << "The header asks room for " << need << " points, more than "
                      << TheScript->AGMFileName << " (" << FileBytes
                      << " bytes) can hold; room for " << most << " points" << std::endl;
            n = most;
        }
    }
    if (n > UINT32_MAX) n = UINT32_MAX;
    a.FORCNet_Info->NVNeed = static_cast<uint32_t>(n);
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
            a.ReallocFORCNet();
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
static bool ReadKeywordValue(AGM& a, T& v, const std::string& keyword) {
    TextInFile& f = a.AGMFile;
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

// "Hb1 = value" and its kin: the word after the keyword, then the number.
static void ReadLimit(AGM& a, const std::string& w, float& v, const char* label) {
    Script& s = *TheScript;
    std::string eq;
    a.AGMFile >> eq;
    bool given = ReadKeywordValue(a, v, w);
    PrintValue(label, given, v);
    s.CheckScript(eq, "=");
}

static void ReadUnitsLine(AGM& a, const std::string& w, bool series15) {
    Script& s = *TheScript;
    TextInFile& f = a.AGMFile;
    s.CheckScript(w, "Units");
    std::string w1, w2, w3;
    f >> w1 >> w2 >> w3;
    s.CheckScript(w2, "measure");
    if (!series15) {
        if (w3 != "cgs") FatalStop("Unrecognized units " + ShownText(w3));
        a.UnitSystem = 0;
        return;
    }
    if (w3 == ":") f >> w3;  // "Units of measure :  cgs"
    if (w3 == "cgs") {
        a.UnitSystem = 0;
        std::cout << "Units:cgs" << std::endl;
    } else if (w3 == "SI") {
        a.UnitSystem = 1;
        std::cout << "Units:SI" << std::endl;
    } else if (w3 == "Hybrid") {
        std::string si;
        f >> si;
        s.CheckScript(si, "SI");
        a.UnitSystem = 1;
        std::cout << "Units:Hybrid SI" << std::endl;
    } else {
        FatalStop("Unrecognized units " + ShownText(w3));
    }
}

static void ReadKeywordHeader(AGM& a, bool series15) {
    Script& s = *TheScript;
    TextInFile& f = a.AGMFile;
    a.NDataGiven = 0;
    a.HNcr = 0;
    a.NData = 0;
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
                    std::string eq;
                    f >> eq;
                    s.CheckScript(eq, "=");
                    bool given = ReadKeywordValue(a, a.HNcr, "HNcr");
                    PrintValue("Read HNcr=", given, a.HNcr);
                } else if (At(w, 1) == 'b') {
                    if (At(w, 2) == '1') ReadLimit(a, w, HV.Hb1, "Read Hb1=");
                    else if (At(w, 2) == '2') ReadLimit(a, w, HV.Hb2, "Read Hb2=");
                    else FatalStop("Bad char after Hb: " + ShownText(w));
                } else if (At(w, 1) == 'c') {
                    if (At(w, 2) == '1') ReadLimit(a, w, HV.Hc1, "Read Hc1=");
                    else if (At(w, 2) == '2') ReadLimit(a, w, HV.Hc2, "Read Hc2=");
                    else FatalStop("Bad char after Hc: " + ShownText(w));
                }
                break;
            case 'M': s.CheckScript(w, "Moment"); break;
            case 'N':
                if (At(w, 1) == 'C') {
                    s.CheckScript(w, "NCrv");
                    std::string eq;
                    f >> eq;
                    bool given = ReadKeywordValue(a, a.NForcF, "NCrv");
                    s.CheckScript(eq, "=");
                    PrintValue("Read NForc=", given, a.NForcF);
                    a.NForc = a.NForcF;
                } else if (At(w, 1) == 'D') {
                    s.CheckScript(w, "NData");
                    std::string eq;
                    f >> eq;
                    bool given = ReadKeywordValue(a, a.NData, "NData");
                    s.CheckScript(eq, "=");
                    PrintValue("Read NData=", given, a.NData);
                    if (a.NData == 99999) {
                        if (HV.Hc2 == 0) FatalStop("NData=99999 and can't estimate from Hb,Hc!");
                        std::cout << "NData unspecified(99999), set=0 & try to get later" << std::endl;
                        a.NData = 0;
                    }
                    a.NDataGiven = 1;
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
                        std::string eq;
                        f >> eq;
                        bool given = ReadKeywordValue(a, HV.SmoothingF, "Smoothing");
                        s.CheckScript(eq, "=");
                        PrintValue("Read SmoothingF=", given, HV.SmoothingF);
                        break;
                    }
                    case 'p': {
                        s.CheckScript(w, "Slope");
                        std::string corr, eq;
                        f >> corr >> eq;
                        s.CheckScript(corr, "corr.");
                        s.CheckScript(eq, "=");
                        f.get();
                        if (f.peek() == 'N' || !ReadKeywordValue(a, a.SlopeCorrection, "Slope corr.")) {
                            std::cout << "No slope correction" << std::endl;
                        } else {
                            std::cout << "Slope correction =" << a.SlopeCorrection << std::endl;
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
            case 'U': ReadUnitsLine(a, w, series15); break;
            case '"': std::cout << "Filename " << ShownText(w) << std::endl; break;
            default:
                // Dates: the older MicroMag series writes months with a leading 0.
                if ((w[0] >= '1' && w[0] <= '9') || (series15 && w[0] == '0'))
                    std::cout << "Date data taken  " << ShownText(w) << std::endl;
                else
                    FatalStop("Unrecognized line " + ShownText(w));
        }
        if (skipLine) SkipRestOfLine(f);
        if (a.NDataGiven) return;
    }
}

// ---------------------------------------------------------------------------
// [3] MicroMag block header: blocks up to and including SCRIPT.

static void ReadBlockHeader(AGM& a) {
    TextInFile& f = a.AGMFile;
    std::string last;
    std::getline(f, last);  // the line after the title lines: empty, or who wrote the file
    // The MicroMag-style export of Lake Shore's VSM software names itself
    // there; its INSTRUMENT lines may follow without their block name.
    if (last.rfind(LakeShoreExportLine, 0) == 0) {
        std::cout << "Read " << ShownText(last) << std::endl;
        if (f.peek() == 'C') a.ReadINSTRUMENT(false);
    }
    for (;;) {
        int c = f.peek();
        if (c != EOF) std::cout << ShownChar(c);
        std::cout << ".";
        bool scriptRead = false;
        switch (c) {
            case 'C':
            case 'M': a.SkipBlock(); break;
            case 'I': a.ReadINSTRUMENT(); break;
            case 'P': a.ReadPROCESSING(); break;
            case 'S':
                std::getline(f, last);
                if (At(last, 1) == 'A' || At(last, 1) == 'E') {
                    a.SkipBlock();
                } else if (At(last, 1) == 'C') {
                    TheScript->CheckScript(last, "SCRIPT");
                    a.ReadSCRIPT();
                    scriptRead = true;
                } else {
                    FatalStop("Unrecognized block header " + ShownText(last));
                }
                break;
            case 'V': a.ReadVIEWPORT(); break;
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

// ---------------------------------------------------------------------------
// [4] completion, for every kind

static void CompleteHeader(AGM& a) {
    Script& s = *TheScript;
    std::cout << "Done reading headers; NForcF=" << a.NForcF << ", NData estimate is " << a.NData
              << ", SlopeCorrection=" << a.SlopeCorrection << std::endl;
    a.NForc = a.NForcF;
    // The keyword header's limits are the measured window (0 until read).
    if (HV.Hc2 > HV.Hc1 && HV.Hb2 > HV.Hb1) a.Limits = HeaderLimits{HV.Hc1, HV.Hc2, HV.Hb1, HV.Hb2};
    if (a.NData == 0) {
        if (HV.Hc2 > 0) {
            if (HV.Hc1 != 0) FatalStop("Hc1!=0!");
            float nb = (HV.Hb2 - HV.Hb1) / a.HNcr + HV.SmoothingF;
            float nc = HV.Hc2 / a.HNcr + 2 * HV.SmoothingF;
            double estimate = std::ceil(2.0 * nc * (nc / 2.0 + nb));
            // HNcr 0 or limits in the wrong order give no usable count.
            if (!(estimate >= 0 && estimate <= UINT32_MAX))
                FatalStop("Can't estimate NData from Hb1=" + std::to_string(HV.Hb1) +
                          ", Hb2=" + std::to_string(HV.Hb2) + ", Hc2=" + std::to_string(HV.Hc2) +
                          ", HNcr=" + std::to_string(a.HNcr));
            a.NData = static_cast<uint32_t>(estimate);
            std::cout << "estimating NData from Hb,Hc: " << a.NData;
        }
        std::cout << "Estimating NData=" << a.NData << std::endl;
    }
    int64_t total = static_cast<int64_t>(a.NData) + static_cast<int64_t>(s.XtraPts) * a.NForcF;
    if (total < 0) total = 0;
    if (total > UINT32_MAX) total = UINT32_MAX;
    a.NData = static_cast<uint32_t>(total);
    std::cout << "Increase NData to " << a.NData << std::endl;
    s.CheckCount(a.NForc, "Number of FORCs");
    delete[] a.iStart;
    delete[] a.DriftM;
    // Zero-filled: entries of FORCs the file does not hold stay defined.
    a.iStart = new uint32_t[a.NForc + 1u]();
    a.DriftM = new float[a.NForc]();
    a.iPoint = 0;
    a.iCur = 0;
    a.iStart[0] = 0;
    GrowPointArrays(a, a.NData);
    s.Min_dH = 0.05f * a.HNcr;
    a.FORCNet_Info->DataStale = 1;
    TheAnalysis->Stale = true;
    std::cout << "Done reading AGM file headers" << std::endl;
}

// ---------------------------------------------------------------------------
// [5] ReadHeaders

// The text of a MicroMag header up to its ';' (consumed, not kept), which
// may stand on a later line: bounded like a line, so that a file without a
// ';' is not taken into memory whole.
static void ReadUpToSemicolon(TextInFile& f, std::string& text) {
    text.clear();
    for (int c = f.get(); c != EOF && c != ';'; c = f.get()) {
        if (text.size() == MaxTextLine)
            FatalStop("No ';' within " + std::to_string(MaxTextLine) + " characters of the second line of " +
                      f.Name() + ": " + ShownText(text));
        text.push_back(static_cast<char>(c));
    }
}

// The older MicroMag series names the kind of measurement right after the
// closing parenthesis of its first line or on the second line.
static void ReadSeries15Title(AGM& a, const std::string& afterTitle) {
    std::string kind = afterTitle;
    std::size_t from = kind.find_first_not_of(" \t");
    kind = from == std::string::npos ? std::string() : kind.substr(from);
    if (kind.empty()) std::getline(a.AGMFile, kind);
    TheScript->CheckScript(kind, "First-order reversal curves");
    a.AGMode = 1;
    a.HasCalibLine = 1;
    std::cout << "Reading MicroMag Series 0015 FORC file" << std::endl;
}

void AGM::ReadHeaders() {
    Script& s = *TheScript;
    const std::string& name = s.AGMFileName;
    HV = HeaderValues{};
    Limits = HeaderLimits{};
    const std::string kind = SpecialFileKind(name);
    if (!kind.empty()) FatalStop("Can't read " + name + ": it is " + kind + ", not a data file");
    AGMFile.open(name);
    if (AGMFile.fail()) FatalStop("Couldn't open " + name + " for reading");
    std::error_code ec;
    FileBytesKnown = std::filesystem::is_regular_file(name, ec) && !ec;
    FileBytes = FileBytesKnown ? std::filesystem::file_size(name, ec) : 0;
    if (ec) FileBytesKnown = false;

    std::cout << std::endl << "Reading AGM file : " << name << " ." << std::endl;
    std::string line1;
    DataLine first;
    if (ReadDataLine(AGMFile, first)) line1.assign(first.b, first.e);
    std::cout << "Read " << ShownText(line1) << std::endl;

    bool series15 = false;
    switch (At(line1, 0)) {
        case ';': {
            s.CheckScript(line1, ";Quantum Design VSM FORC");
            AGMode = 3;
            HasCalibLine = 1;
            std::string line2;
            std::getline(AGMFile, line2);
            s.CheckScript(line2, "First-order reversal curves");
            break;
        }
        case 'M': {
            s.CheckScript(line1, "MicroMag 2900");
            // Files of the block-header series go on with "Direct moment vs. field"
            // on line 2; anything else after a Series 0015 title is the older series.
            const std::string tag = "(Series 0015)";
            std::size_t p = line1.find(tag);
            if (p != std::string::npos && AGMFile.peek() != 'D') {
                ReadSeries15Title(*this, line1.substr(p + tag.size()));
                series15 = true;
                break;
            }
            std::string text, subMode;
            ReadUpToSemicolon(AGMFile, text);
            s.CheckScript(text, "Direct moment vs. field");
            AGMFile >> std::ws;
            std::getline(AGMFile, subMode);
            if (At(subMode, 0) == 'F') {
                s.CheckScript(subMode, "First-order");
                HasCalibLine = 1;
                AGMode = 1;
            } else if (At(subMode, 0) == 'H') {
                s.CheckScript(subMode, "Hysteresis loop");
                AGMode = 0;
            } else {
                FatalStop("Bad SubMode in file" + ShownText(subMode));
            }
            break;
        }
        case '[': {
            s.CheckScript(line1, "[Header]");
            AGMode = 2;
            HasCalibLine = 0;
            if (s.XtraPts < 2) s.XtraPts = 2;
            if (s.MemoryFudge < 1.7f) s.MemoryFudge = 1.7f;
            std::string line2, line3;
            std::getline(AGMFile, line2);
            s.CheckScript(line2, "; VSM Data");
            std::getline(AGMFile, line3);
            s.CheckScript(line3, "; Copyright");
            break;
        }
        case '#':
            s.CheckScript(line1, LakeShoreFirstLine);
            AGMode = 4;
            HasCalibLine = 1;
            std::cout << "Reading Lake Shore VSM FORC file" << std::endl;
            break;
        default:
            FatalStop("Bad AGMode in file:" + ShownText(line1) + " (" + name + " is of no known kind: " +
                      "its first line must begin \"MicroMag 2900\", \";Quantum Design VSM FORC\", " +
                      "\"[Header]\" or \"" + LakeShoreFirstLine + "\")");
    }

    if (series15 || AGMode == 3) ReadKeywordHeader(*this, series15);
    else if (AGMode == 2) ReadVsmCsvHeader(*this);
    else if (AGMode == 4) ReadLakeShoreHeader(*this, line1);
    else ReadBlockHeader(*this);
    CompleteHeader(*this);
}
