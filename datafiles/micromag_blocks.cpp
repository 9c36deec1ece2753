// The blocks of a MicroMag block header: each begins with its name line in
// capitals and ends with an empty line; SCRIPT comes last and is followed by
// the column titles, after which the data begin.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/reader_support.h"
#include "datafiles/data_read.h"
#include "datafiles/kind_readers.h"
#include "engine/agm.h"

void SkipBlock(DataRead& r) {
    std::string line;
    while (std::getline(r.File, line) && !line.empty()) {
    }
    if (TheScript->Verbose) std::cout << "Skip";
}

// Gives the first character of each line of a block to `line` (which reads
// what it needs of the line), up to the empty line that closes the block.
template <typename LineReader>
static void ReadBlockLines(TextInFile& f, const char* block, LineReader line) {
    for (;;) {
        int c = f.peek();
        if (c == EOF) FatalStop(std::string("AGM file ends inside its ") + block + " block");
        if (c != '\n') {
            std::cout << ShownChar(c) << "|";
            line(c);
        }
        SkipRestOfLine(f);
        if (c == '\n') {
            std::cout << "!|" << std::endl;
            return;
        }
    }
}

void ReadINSTRUMENT(DataRead& r, bool nameLine) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    std::cout << std::endl << "ReadINSTRUMENT |";
    std::string line;
    if (nameLine) {
        std::getline(f, line);
        s.CheckScript(line, "INSTRUMENT");
    }
    ReadBlockLines(f, "INSTRUMENT", [&](int c) {
        if (c == 'U') {
            std::string units, of, measure, w;
            f >> units >> of >> measure;
            s.CheckScript(units, "Units");
            s.CheckScript(of, "of");
            s.CheckScript(measure, "measure");
            f >> std::ws >> w;
            if (At(w, 0) == 'H') {
                s.CheckScript(w, "Hybrid");
                std::string si;
                f >> si;
                s.CheckScript(si, "SI");
                r.Rec.UnitSystem = 1;
                std::cout << "Units:Hybrid SI";
            } else if (At(w, 0) == 'c') {
                s.CheckScript(w, "cgs");
                r.Rec.UnitSystem = 0;
                std::cout << "Units:cgs";
            } else {
                FatalStop("Unrecognized unit system");
            }
            if (f.fail()) FatalStop("Read error in AGM file");
        }
    });
}

void ReadPROCESSING(DataRead& r) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    std::cout << std::endl << "ReadPROCESSING |";
    std::string line;
    std::getline(f, line);
    s.CheckScript(line, "PROCESSING");
    ReadBlockLines(f, "PROCESSING", [&](int c) {
        if (c == 'S') {
            std::string slope, correction;
            f >> slope >> correction;
            s.CheckScript(slope, "Slope");
            s.CheckScript(correction, "correction");
            f >> std::ws;
            if (f.peek() == 'N') {
                // "No" or, in newer files, "N/A": SlopeCorrection keeps its value.
                std::string w, rest;
                f >> w;
                if (!HasPrefix(w, "N/A", rest)) s.CheckScript(w, "No");
            } else {
                f >> r.Rec.SlopeCorrection;
                std::cout << "Read SlopeCorrection = " << r.Rec.SlopeCorrection;
                if (f.fail()) FatalStop("Read error in AGM file");
            }
        }
    });
}

void ReadVIEWPORT(DataRead& r) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    std::string line;
    std::getline(f, line);
    s.CheckScript(line, "VIEWPORT");
    for (;;) {
        int c = f.peek();
        if (c != EOF) std::cout << ShownChar(c);
        std::cout << "^";
        std::string w;
        float value = 0;
        switch (c) {
            case 'L': f >> w; s.CheckScript(w, "Left"); ReadValueOrNA(f, value); break;
            case 'R': f >> w; s.CheckScript(w, "Right"); ReadValueOrNA(f, value); break;
            case 'B': f >> w; s.CheckScript(w, "Bottom"); ReadValueOrNA(f, value); break;
            case 'T': f >> w; s.CheckScript(w, "Top"); ReadValueOrNA(f, value); break;
            case 'S': f >> w; s.CheckScript(w, "Show"); break;
            case '\n': break;
            default: FatalStop("Unrec. char in VIEWPORT block");
        }
        SkipRestOfLine(f);
        if (c == '\n') return;
    }
}

// Reads a value of the SCRIPT block into v and prints it as "label value";
// "N/A" keeps v and is printed as such.
template <typename T>
static void ReadScriptValue(std::istream& f, T& v, const char* label, bool print) {
    // The value is read whether or not it is printed, so print affects the console only. A read
    // that fails is not reported as "N/A"; the fail state stays on the stream for ReadSCRIPT to
    // act on.
    bool given = ReadValueOrNA(f, v);
    if (!print) return;
    std::cout << label;
    if (given || f.fail()) std::cout << v;
    else std::cout << "N/A";
}

// A field limit of the SCRIPT block, kept for the measured window only: a
// number on the keyword's own line, else nothing (the line is skipped after
// it as before, so a limit the window cannot use never stops the reading).
static void ReadLimitQuietly(std::istream& f, float& v) {
    while (f.peek() == ' ' || f.peek() == '\t') f.get();
    if (!StartsNumber(f.peek())) return;
    float x = 0;
    if (f >> x) v = x;
    else f.clear(f.rdstate() & ~std::ios::failbit);
}

// The segment table of a hysteresis-loop file: two title lines, a units
// line, then one line per segment.
static void ReadSegmentTable(DataRead& r) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    std::string line, w;
    std::getline(f, line);
    s.CheckScript(line, "Segment   Averaging");
    std::getline(f, line);
    s.CheckScript(line, " Number      Time");
    f >> std::ws >> w;
    s.CheckScript(w, "(s)");
    SkipRestOfLine(f);
    r.Rec.NForc = r.Rec.NSegs;
    for (unsigned i = 1; i <= r.Rec.NSegs; ++i) {
        unsigned n = 0, index = 0;
        float v[5] = {0, 0, 0, 0, 0};
        char sep = 0;
        f >> n;
        for (float& x : v) f >> sep >> x;
        f >> sep >> index;
        SkipRestOfLine(f);
        std::cout << "Read seg # " << n << " init. field=" << v[1] << ", index =" << index
                  << std::endl;
        if (f.fail() || n != i) FatalStop("Segment number wrong");
    }
}

static void ReadColumnTitles(DataRead& r) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    std::string w;
    f >> std::ws >> w;
    std::cout << "Read 'Adjusted' line, had string " << ShownText(w) << std::endl;
    if (At(w, 0) == 'A') {
        s.CheckScript(w, "Adjusted");
        SkipRestOfLine(f);
        f >> std::ws >> w;
    }
    s.CheckScript(w, "Field");
    SkipRestOfLine(f);
    std::string hUnit, mUnit, rest;
    f >> hUnit >> mUnit;
    int us = r.Rec.UnitSystem == 1 ? 1 : 0;
    s.CheckScript(hUnit, "(" + std::string(FieldUnitNames[us]) + ")");
    // The SI moment unit: "Am" with a Latin-1 superscript two in older files,
    // the plain "Am2" or a UTF-8 superscript two in newer ones.
    if (us == 1 && (HasPrefix(mUnit, "(Am2)", rest) || HasPrefix(mUnit, "(Am\xC2\xB2)", rest)))
        return;
    s.CheckScript(mUnit, "(" + std::string(MomentUnitNames[us]) + ")");
}

void ReadSCRIPT(DataRead& r) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    bool verbose = s.Verbose;
    std::cout << std::endl << "Entering ReadSCRIPT %";
    std::string w, lastWord;
    for (;;) {
        int c = f.peek();
        if (f.fail()) FatalStop("Bad input file in ReadSCRIPT");
        if (c != '\n' && c != EOF) std::cout << ShownChar(c) << "%";
        if (c == 'S' && r.Rec.AGMode == MultiSegmentFile) {
            // The segment table stands in the block; this reads the line
            // (the table when it is its first title line) and goes on.
            ReadMultiSegmentTable(r);
            continue;
        }
        if (c == 'H') {
            f >> w;
            lastWord = w;
            switch (At(w, 1)) {
                case 'C':
                    s.CheckScript(w, "HCal");
                    ReadScriptValue(f, r.Rec.HCal, "Read HCal=", verbose);
                    break;
                case 'N':
                    s.CheckScript(w, "HNcr");
                    ReadScriptValue(f, r.Rec.HNcr, "Read HNcr=", verbose);
                    break;
                case 'S':
                    s.CheckScript(w, "HSat");
                    ReadScriptValue(f, r.Rec.HSat, "Read HSat=", verbose);
                    break;
                case 'b':
                    if (At(w, 2) == '1') {
                        float hb1 = 0;
                        ReadScriptValue(f, hb1, "Read Hb1=", true);
                        r.Rec.Limits.Hb1 = hb1;
                    } else if (At(w, 2) == '2') {
                        ReadLimitQuietly(f, r.Rec.Limits.Hb2);
                    }
                    break;
                case 'c':
                    if (verbose) std::cout << "read an Hc*";
                    if (At(w, 2) == '1') ReadLimitQuietly(f, r.Rec.Limits.Hc1);
                    else if (At(w, 2) == '2') ReadLimitQuietly(f, r.Rec.Limits.Hc2);
                    break;
                case 'y': {
                    s.CheckScript(w, "Hysteresis");
                    if (r.Rec.AGMode != HysteresisLoopFile) FatalStop("word " + ShownText(w) + "only allowed here in PMC_Hyst mode!");
                    std::string loop, yes;
                    f >> loop >> yes;
                    lastWord = yes;
                    s.CheckScript(loop, "loop?");
                    if (!yes.empty()) yes[0] = 'Y';
                    s.CheckScript(yes, "Yes");
                    break;
                }
                default: FatalStop("Unrecognized character in " + ShownText(w));
            }
        } else if (c == 'N') {
            f >> w;
            lastWord = w;
            if (At(w, 1) == 'F') {
                ForbidInHystMode(r.Rec.AGMode, w);
                s.CheckScript(w, "NForc");
                ReadScriptValue(f, r.Rec.NForcF, "Read NForc=", true);
                std::cout << std::endl;
            } else if (At(w, 1) == 'u') {
                s.CheckScript(w, "Number");
                std::string w2, w3;
                f >> w2 >> w3;
                lastWord = w3;
                s.CheckScript(w2, "of");
                if (At(w3, 0) == 'd') {
                    s.CheckScript(w3, "data");
                    if (f.fail()) FatalStop("before Number of Data line" + ShownText(w));
                    ReadScriptValue(f, r.Rec.NData, "Read NData=", true);
                    std::cout << std::endl;
                    if (f.fail()) FatalStop("after Number of Data line" + ShownText(w));
                } else if (At(w3, 0) == 's') {
                    s.CheckScript(w3, "segments");
                    // Checked against the kind's own limit once the kind is known.
                    int64_t wide = r.Segments;
                    if (ReadCountOrNA(f, wide, 0, 65535, false)) {
                        r.Segments = wide;
                        r.Rec.NSegs = static_cast<uint16_t>(std::clamp<int64_t>(wide, 0, 65535));
                    }
                } else {
                    FatalStop("Unrec. line:" + ShownText(w + w2 + w3));
                }
            } else {
                FatalStop("Unrecognized character in " + ShownText(w));
            }
        } else if (c == 'I') {
            std::string w2, w3;
            f >> w >> w2 >> w3;
            lastWord = w3;
            switch (At(w2, 0)) {
                case 'M':
                    s.CheckScript(w2, "Msi(H)?");
                    if (At(w3, 0) != 'N') FatalStop("What is Msi(h)???");
                    s.CheckScript(w3, "No");
                    break;
                case 'h': {
                    s.CheckScript(w, "Includes");
                    s.CheckScript(w2, "hysteresis");
                    s.CheckScript(w3, "loop?");
                    std::string w4;
                    f >> w4;
                    lastWord = w4;
                    if (At(w4, 0) != 'N') FatalStop("Includes hysteresis loop? Odd");
                    s.CheckScript(w4, "No");
                    break;
                }
                case 'm':
                    s.CheckScript(w2, "magnetization?");
                    s.CheckScript(w3, "No");
                    break;
                default: FatalStop("Unrec. char after 'Includes'");
            }
        }
        SkipRestOfLine(f);
        if (c == '\n') break;
    }

    std::cout << "Done Reading SCRIPT block, at data" << std::endl;
    if (f.fail()) FatalStop("Bad input file after reading SCRIPT block" + ShownText(lastWord));
    if (r.Rec.NForcF == 0) r.Rec.NForcF = 50;
}

// The column titles after the SCRIPT block: "Field" and "Moment" lines and
// their units, after which the data begin.
void ReadMicroMagColumns(DataRead& r) { ReadColumnTitles(r); }

void MakeMicroMagForcRoom(DataRead& r) {
    DataFileRecord& d = r.Rec;
    // Two segments per FORC: the FORC limit holds for half of them.
    CheckCountOf(r.Segments < 0 ? r.Segments : r.Segments / 2, "Number of FORCs (half the Number of segments)");
    if (r.Segments != 2 * int64_t{d.NForcF})
        std::cout << "NSegs=" << r.Segments << " should be twice NForc= " << d.NForcF
                  << " and it isn't! Will reserve space for larger." << std::endl;
    const uint16_t h = static_cast<uint16_t>(r.Segments / 2);
    d.NForc = std::max(d.NForcF, h);
    // "Number of data" counts one calibration point per FORC.
    uint16_t calib = std::min(d.NForcF, h);
    GrowPointArrays(r, d.NData > calib ? d.NData - calib : 0);
    if (TheScript->Verbose)
        std::cout << "Allocating space for " << d.NForc << " FORCs and " << d.Points.Capacity << " points"
                  << std::endl;
}

void ReadLoopSegmentTable(DataRead& r) {
    std::cout << "Hysteresis mode NOT recently debugged, press key" << std::endl;
    WaitKey();
    // One curve per segment: the curve limit holds for the segments.
    CheckCountOf(r.Segments, "Number of segments (one curve each)");
    GrowPointArrays(r, r.Rec.NData);
    ReadSegmentTable(r);
    // One curve per segment: the header's count of curves is NSegs.
    r.Rec.NForcF = r.Rec.NSegs;
}
