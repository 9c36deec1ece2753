// The header of a comma-separated VSM data file: the preamble up to
// "[Data]", the column-title row that locates field and moment, and the
// quoted comment rows up to the one that opens the first FORC.
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/script.h"
#include "core/shown_text.h"
#include "datafiles/reader_support.h"
#include "datafiles/data_read.h"
#include "datafiles/kind_readers.h"

bool ReadCsvField(std::istream& f, std::string& field) {
    field.clear();
    if (!f.good()) {
        f.setstate(std::ios::failbit);
        return true;
    }
    std::streambuf* sb = f.rdbuf();
    for (;;) {
        int c = sb->sbumpc();
        if (c == EOF) {
            // The field ends with the file; callers then find f no longer good.
            f.setstate(std::ios::eofbit | std::ios::failbit);
            return true;
        }
        if (c == ',') return false;
        if (c == '\n') return true;
        field.push_back(static_cast<char>(c));
    }
}

bool HasPrefix(const std::string& s, const std::string& prefix, std::string& rest) {
    if (s.size() < prefix.size() || s.compare(0, prefix.size(), prefix) != 0) return false;
    rest = s.substr(prefix.size());
    return true;
}

// A comment row's value: the formatted extraction of what follows its
// keyword (0 when no number stands there).
template <typename T>
static T ValueAfter(const std::string& rest) {
    std::istringstream is(rest);
    T v = 0;
    is >> v;
    return v;
}

static void ReadColumnRow(DataRead& r) {
    Script& s = *TheScript;
    std::string field, rest, unit;
    for (int k = 0;; ++k) {
        bool lineEnd = ReadCsvField(r.File, field);
        if (k > INT16_MAX) FatalStop("Too many columns in the column row of " + s.AGMFileName);
        if (HasPrefix(field, "Comment", rest)) {
            std::cout << "Found Comment header, rest=" << ShownText(rest) << std::endl;
        } else if (HasPrefix(field, "Time", rest)) {
            std::cout << "Found time stamp header, rest=" << ShownText(rest) << std::endl;
        } else if (HasPrefix(field, "Magnetic", rest)) {
            if (!HasPrefix(rest, " Field ", unit)) FatalStop("'Magnetic' line bad:" + ShownText(field));
            if (unit == "(Oe)") r.Rec.UnitSystem = 0;
            else if (unit == "(T)") r.Rec.UnitSystem = 1;
            else FatalStop("Unrecognized field units");
            r.Rec.HCol = static_cast<int16_t>(k);
            std::cout << "Set HCol=" << k << ", units=" << r.Rec.UnitSystem << std::endl;
        } else if (HasPrefix(field, "Moment", rest)) {
            if (s.Verbose) std::cout << "read Moment, then:" << ShownText(rest) << std::endl;
            if (rest == " (emu)" && r.Rec.UnitSystem != 0) FatalStop("Moment units wrong");
            r.Rec.MCol = static_cast<int16_t>(k);
        }
        if (lineEnd) break;
    }
    std::cout << "Done reading header row; HCol=" << r.Rec.HCol << ", MCol=" << r.Rec.MCol << std::endl;
    if (r.Rec.HCol < 0) FatalStop("Found no H column");
    if (r.Rec.MCol < 0) FatalStop("Found no M column");
}

// The value of a count row such as "NDATA 3003", without the closing quote.
// A value that does not begin with a number counts as 0 ("NDATA:6" too, so
// that the count is estimated); one that does must be whole and in range.
static int64_t RowCount(const std::string& rest, int64_t lo, int64_t hi, std::uint64_t at, bool inRange = true) {
    const std::size_t from = rest.find_first_not_of(" \t");
    if (from == std::string::npos || !StartsNumber(static_cast<unsigned char>(rest[from]))) return 0;
    std::string value = rest;
    if (!value.empty() && value.back() == '"') value.pop_back();
    return HeaderCount(value, lo, hi, TheScript->AGMFileName, at, inRange);
}

static void ReadCommentRows(DataRead& r) {
    TextInFile& f = r.File;
    std::string field, rest;
    for (;;) {
        const std::uint64_t at = f.Consumed();
        bool lineEnd = ReadCsvField(r.File, field);
        if (!lineEnd) SkipRestOfLine(f);
        if (field.empty()) {
            if (f.fail()) return;
            continue;
        }
        if (field[0] != '"') FatalStop("non-comment before FORCs:" + ShownText(field));
        if (HasPrefix(field, "\"NFORC", rest)) {
            if (!rest.empty() && rest[0] == ':') rest[0] = ' ';
            const int64_t count = RowCount(rest, 0, 65535, at, false);
            CheckForcCount(count);
            r.Rec.NForcF = static_cast<uint16_t>(count);
            std::cout << "Read NForcF=" << r.Rec.NForcF << std::endl;
        } else if (HasPrefix(field, "\"NDATA", rest)) {
            r.Rec.NData = static_cast<uint32_t>(RowCount(rest, 0, UINT32_MAX, at));
            std::cout << "Read NData=" << r.Rec.NData << std::endl;
        } else if (HasPrefix(field, "\"HNCR", rest)) {
            r.Rec.HNcr = ValueAfter<float>(rest);
            std::cout << "Read HNcr=" << r.Rec.HNcr << std::endl;
        } else if (HasPrefix(field, "\"SLOPECORR ", rest)) {
            r.Rec.SlopeCorrection = ValueAfter<float>(rest);
            std::cout << "Read slope correction = " << r.Rec.SlopeCorrection << std::endl;
        } else if (HasPrefix(field, "\"BEGINFORC", rest)) {
            std::cout << "At BEGINFORC, return from ReadHeaders" << std::endl;
            return;
        }
        if (f.fail()) return;
    }
}

void ReadVsmCsvHeader(DataRead& r, const std::string&) {
    Script& s = *TheScript;
    TextInFile& f = r.File;
    if (s.XtraPts < 2) s.XtraPts = 2;
    if (s.MemoryFudge < 1.7f) s.MemoryFudge = 1.7f;
    std::string line;
    std::getline(f, line);
    s.CheckScript(line, "; VSM Data");
    std::getline(f, line);
    s.CheckScript(line, "; Copyright");
    for (;;) {
        // At the end of the file getline leaves `line` as it was: count that
        // as the empty line that ends the preamble.
        if (!std::getline(f, line)) line.clear();
        if (line.empty()) {
            // No column row: the comment rows follow at once.
            std::cout << "BL, breaking" << "(int)empty line[0]=" << 0 << ",(int)newline=" << 10
                      << std::endl;
            ReadCommentRows(r);
            return;
        }
        switch (line[0]) {
            case 'I': s.CheckScript(line, "INFO"); break;
            case 'F': s.CheckScript(line, "FILEOPENTIME"); break;
            case 'D': s.CheckScript(line, "DATATYPE"); break;
            case 'B': s.CheckScript(line, "BYAPP"); break;
            case 'S': s.CheckScript(line, "STARTUPAXIS"); break;
            case 'T':
                s.CheckScript(line, "TITLE,");
                std::cout << "Read:" << ShownText(line) << std::endl;
                break;
            case '[':
                s.CheckScript(line, "[Data]");
                std::cout << "Read [Data], next is header line" << std::endl;
                ReadColumnRow(r);
                ReadCommentRows(r);
                return;
            default: break;
        }
    }
}
