// MicroMag 2900/3900 files: the title that tells their kinds apart, and the
// data of the FORC file and of the hysteresis loop.
//
//   FORC file: per FORC a calibration line "H,M", an empty line, the data
//   lines "H,M", an empty line; then "MicroMag 2900/3900 Data File ends".
//   Hysteresis loop: one curve per segment, lines "H,M", each segment ended
//   by an empty line; then "MicroMag 2900/3900 Data File ends".
#include <iostream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/data_read.h"
#include "datafiles/file_kinds.h"
#include "datafiles/kind_readers.h"
#include "datafiles/reader_support.h"

namespace {

const char* const EndLine = "MicroMag 2900/3900 Data File ends";

[[noreturn]] void EndsBeforeEndLine() {
    FatalStop("AGM file " + TheScript->AGMFileName + " ends before its line \"" + std::string(EndLine) + "\"");
}

// The text of a MicroMag header up to its ';' (consumed, not kept), which
// may stand on a later line: bounded like a line, so that a file without a
// ';' is not taken into memory whole.
void ReadUpToSemicolon(TextInFile& f, std::string& text) {
    text.clear();
    for (int c = f.get(); c != EOF && c != ';'; c = f.get()) {
        if (text.size() == MaxTextLine)
            FatalStop("No ';' within " + std::to_string(MaxTextLine) + " characters of the second line of " +
                      f.Name() + ": " + ShownText(text));
        text.push_back(static_cast<char>(c));
    }
}

// Line l, already read, as "H,M" with anything after M ignored.
void ParseMicroMagPoint(const DataLine& l, float& H, float& M) {
    const char* p = l.b;
    ParseField(l, p, H, "field");
    if (!ParseComma(p, l.e)) BadDataLine(l, "no comma after the field");
    ParseField(l, p, M, "moment");
}

// At a line that begins with 'M': it must be the end line.
void ReadEndLine(DataRead& r) {
    DataLine l;
    const std::string line = NextLine(r, l) ? std::string(l.b, l.e) : std::string();
    TheScript->CheckScript(ShownText(line), EndLine);
}

}  // namespace

// The older series names the kind of measurement right after the closing
// parenthesis of its first line or on the second line; the block-header
// series goes on with "Direct moment vs. field;" and the kind after it.
const FileKind& TellMicroMagApart(DataRead& r, const std::string& line1) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    const FileKind* const end = FileKinds + NFileKinds;
    for (const FileKind* k = FileKinds; k != end; ++k) {
        if (!k->Series || k->TellApart != TellMicroMagApart) continue;
        std::size_t p = line1.find(k->Series);
        if (p == std::string::npos || f.peek() == 'D') continue;
        std::string kind = line1.substr(p + std::string(k->Series).size());
        std::size_t from = kind.find_first_not_of(" \t");
        kind = from == std::string::npos ? std::string() : kind.substr(from);
        if (kind.empty()) std::getline(f, kind);
        s.CheckScript(kind, k->Title);
        return *k;
    }
    std::string text, subMode;
    ReadUpToSemicolon(f, text);
    s.CheckScript(text, "Direct moment vs. field");
    f >> std::ws;
    std::getline(f, subMode);
    // The row whose title the text begins with; else the first whose title
    // begins with the same letter, for CheckScript to name.
    const FileKind* near = nullptr;
    for (const FileKind* k = FileKinds; k != end; ++k) {
        if (k->Series || k->TellApart != TellMicroMagApart || At(subMode, 0) != k->Title[0]) continue;
        if (subMode.compare(0, std::string(k->Title).size(), k->Title) == 0) return *k;
        if (!near) near = k;
    }
    if (!near) FatalStop("Bad SubMode in file" + ShownText(subMode));
    s.CheckScript(subMode, near->Title);
    return *near;
}

bool StartMicroMagForcs(DataRead& r) {
    r.AtUnitsLine = true;
    return false;
}

bool ReadMicroMagPoint(DataRead& r, float& H, float& M) {
    if (TakeEmptyLine(r.File)) return false;
    DataLine l;
    if (!NextLine(r, l)) EndsBeforeEndLine();
    if (AllBlank(l)) {
        // A line of blanks stands for the empty line that ends a FORC or
        // follows a calibration line.
        if (!r.AtUnitsLine) return false;
        // The blanks that end the units line, and any empty or blank lines
        // after it, come before the first calibration line.
        do {
            if (!NextLine(r, l)) EndsBeforeEndLine();
        } while (AllBlank(l));
    }
    r.AtUnitsLine = false;
    ParseMicroMagPoint(l, H, M);
    return true;
}

void ReadMicroMagCalibration(DataRead& r) {
    DataFileRecord& d = r.Rec;
    float hc = 0, mc = 0;
    // An empty line in place of the calibration line gives no moment: that
    // FORC gets no drift.
    const bool given = ReadMicroMagPoint(r, hc, mc);
    DataLine l;
    if (NextLine(r, l) && !AllBlank(l)) {
        const std::string& name = TheScript->AGMFileName;
        std::cout << "Line " << LineNumberAt(name, l.start) << " of " << name
                  << " should be empty: it follows the calibration line of FORC " << d.iCur + 1;
        if (!given && d.iCur == 0)
            std::cout << " (the units line ends right after its last word, so its line end stands "
                         "in the place of the first calibration line)";
        std::cout << std::endl;
        FatalStop("No blank line after saturation segment:" + ShownText(l.b, l.e) + ".");
    }
    if (given && !r.HaveMCal0) {
        d.MCal0 = mc;
        r.HaveMCal0 = true;
    }
    if (d.iCur < d.NForc) d.DriftM[d.iCur] = given ? mc - d.MCal0 : 0.0f;
}

bool MicroMagDataEnd(DataRead& r) {
    if (r.File.peek() != 'M') return false;
    ReadEndLine(r);
    return true;
}

bool StartHysteresisLoop(DataRead& r) {
    SkipRestOfLine(r.File);  // the rest of the units line
    return HysteresisLoopEnd(r);
}

bool ReadLoopPoint(DataRead& r, float& H, float& M) {
    TextInFile& f = r.File;
    // A line of blanks ends a segment as an empty line does; the end line
    // may follow the last segment directly.
    while (f.peek() == ' ' || f.peek() == '\t') f.get();
    int c = f.peek();
    if (c == '\n') {
        f.get();
        return false;
    }
    if (c == 'M') return false;
    DataLine l;
    if (c == EOF || !NextLine(r, l)) EndsBeforeEndLine();
    ParseMicroMagPoint(l, H, M);
    return true;
}

bool HysteresisLoopEnd(DataRead& r) {
    TextInFile& f = r.File;
    f >> std::ws;
    int c = f.peek();
    if (c == 'M') {
        ReadEndLine(r);
        return true;
    }
    if (c == EOF) EndsBeforeEndLine();
    return false;
}
