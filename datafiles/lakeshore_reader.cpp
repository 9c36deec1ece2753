// Lake Shore 8600-series VSM FORC files (software 1.3), ISO-8859-1 text:
//
//   #RUN ON SOFTWARE VERSION:
//   1.3
//   #ACQUISITION SETUP
//   Number of FORCs: 251
//   Field step size: 1.6 mT
//   ...
//   ##DATA TABLE Moment (m) [A·m²] vs Field (µ0H) [T]
//   Step,Iteration,Segment,Field (µ0H) [T],Moment (m) [A·m²],Time Stamp [s],Field Status,Moment (m) Status
//   1,0,0,0.29981130288479396,1.1532817254763294E-05,0,GOOD,GOOD
//   (empty line)
//   2,0,1,...
//
//   [1] small text pieces
//   [2] header values with their units
//   [3] the data table line and the column row
//   [4] ReadLakeShoreHeader
//   [5] the rows of the data
#include "datafiles/lakeshore_reader.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "core/fatal.h"
#include "core/field_units.h"
#include "core/script.h"
#include "datafiles/data_line.h"
#include "datafiles/reader_support.h"
#include "datafiles/data_read.h"
#include "datafiles/forc_order.h"
#include "datafiles/kind_readers.h"

// ---------------------------------------------------------------------------
// [1] small text pieces

namespace {

// More columns than any version writes; the limit keeps a row's field
// table fixed in size.
constexpr int MaxColumns = 64;

// White space around a column, CR included: a stray CR before the CR LF of
// a row must not make its last column another text.
inline bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// A column's text without the blanks around it, in place.
void Trim(const char*& b, const char*& e) {
    while (b < e && Blank(*b)) ++b;
    while (e > b && Blank(e[-1])) --e;
}

std::string Trimmed(const char* b, const char* e) {
    Trim(b, e);
    return std::string(b, e);
}

bool StartsWith(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}


const std::string& FileName() { return TheScript->AGMFileName; }

std::string LineOf(const DataLine& l) { return std::to_string(LineNumberAt(FileName(), l.start)); }

[[noreturn]] void BadHeaderLine(const DataLine& l, const std::string& what) {
    FatalStop("Bad header line " + LineOf(l) + " of " + FileName() + ", " + what + ": " +
              ShownText(l.b, l.e));
}

// The text between the last '[' and the ']' after it; false without one.
bool BracketUnit(const std::string& s, std::string& unit) {
    std::size_t open = s.rfind('[');
    if (open == std::string::npos) return false;
    std::size_t close = s.find(']', open);
    if (close == std::string::npos) return false;
    unit = s.substr(open + 1, close - open - 1);
    return true;
}

}  // namespace

std::string LakeShoreUnit(const std::string& text) {
    // The instrument writes ISO-8859-1; a file saved again as UTF-8 spells
    // the middle dot and the superscript two with two bytes each.
    if (text == "T" || text == "Oe" || text == "emu") return text;
    if (text == "A\xB7m\xB2" || text == "A\xC2\xB7m\xC2\xB2") return "A\xB7m\xB2";
    return "";
}

// ---------------------------------------------------------------------------
// [2] header values with their units

namespace {

struct HeaderValues {
    bool HaveNForc = false;
    bool HaveStep = false, HaveSat = false, HaveCal = false;
    double Step = 0, Sat = 0, Cal = 0;    // T
    double HcMax = 0, HuMax = 0, HuMin = 0;  // T
};

// "200 mT" in tesla. Fields are written as µ0H: 1 Oe is 1e-4 T.
double FieldValue(const DataLine& l, const std::string& key, const std::string& value) {
    const char* p = value.data();
    const char* e = p + value.size();
    float v = 0;
    if (!ParseNumber(p, e, v)) BadHeaderLine(l, "the value of " + key + " is no number");
    const std::string unit = Trimmed(p, e);
    static const struct {
        const char* Name;
        double Tesla;
    } units[] = {{"T", 1}, {"mT", 1e-3}, {"Oe", 1e-4}, {"kOe", 0.1}};
    for (const auto& u : units) {
        if (unit != u.Name) continue;
        // Held as floats, in oersted for cgs data: a larger field would be inf.
        if (!(std::fabs(v * u.Tesla * OePerTesla) <= FLT_MAX))
            BadHeaderLine(l, "the value of " + key + " is too large a field");
        return v * u.Tesla;
    }
    BadHeaderLine(l, "unknown field unit \"" + ShownText(unit) + "\" of " + key);
}

void ReadNForc(DataFileRecord& a, const DataLine& l, const std::string& value) {
    if (value.empty() || value.size() > 18 ||
        value.find_first_not_of("0123456789") != std::string::npos)
        BadHeaderLine(l, "the Number of FORCs is no whole number");
    CheckForcCount(std::stoll(value));
    a.NForcF = static_cast<uint16_t>(std::stoll(value));
    a.NForc = a.NForcF;
    std::cout << "Read NForc=" << a.NForcF << std::endl;
}

// One "Key: value" line; keys the reader does not need are passed over.
void ReadKeyLine(DataFileRecord& a, HeaderValues& hv, const DataLine& l, const std::string& key,
                 const std::string& value) {
    if (key == "Number of FORCs") {
        ReadNForc(a, l, value);
        hv.HaveNForc = true;
    } else if (key == "Field step size") {
        hv.Step = FieldValue(l, key, value);
        hv.HaveStep = true;
    } else if (key == "Saturation field") {
        hv.Sat = FieldValue(l, key, value);
        hv.HaveSat = true;
    } else if (key == "Calibration field") {
        hv.Cal = FieldValue(l, key, value);
        hv.HaveCal = true;
    } else if (key == "Max Hc field") {
        hv.HcMax = FieldValue(l, key, value);
    } else if (key == "Max Hu field") {
        hv.HuMax = FieldValue(l, key, value);
    } else if (key == "Min Hu field") {
        hv.HuMin = FieldValue(l, key, value);
    } else if (key == "FORC type" || key == "START TIME" || key == "FINISH TIME" || key == "ID") {
        std::cout << key << ": " << ShownText(value) << std::endl;
    }
}

// ---------------------------------------------------------------------------
// [3] the data table line and the column row

struct Layout {
    int NCols = 0;
    int SegCol = -1, FieldCol = -1, MomentCol = -1, TimeCol = -1;
    int Status[MaxColumns] = {};  // columns whose title ends in "Status"
    int NStatus = 0;
    std::string FieldUnit, MomentUnit;  // as LakeShoreUnit names them
    bool HCalGiven = false;  // else HCal is the field of the first calibration reading
};

// The statuses that left readings out, with their counts, in the order met;
// past a few distinct ones the rest are counted together.
struct FlagCounts {
    static constexpr std::size_t MaxNames = 8;
    std::vector<std::pair<std::string, uint64_t>> ByStatus;
    uint64_t Others = 0;
    void Add(const char* b, const char* e) {
        for (auto& s : ByStatus)
            if (s.first.size() == static_cast<std::size_t>(e - b) && std::equal(b, e, s.first.begin())) {
                ++s.second;
                return;
            }
        if (ByStatus.size() < MaxNames && e - b <= 40) {
            ByStatus.emplace_back(std::string(b, e), 1);
        } else {
            ++Others;
        }
    }
};

// A status as the count shows it, quoted, control characters as escapes:
// 'GOOD\r' must not look like GOOD.
std::string QuotedStatus(const std::string& s) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "'";
    for (unsigned char c : s) {
        if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7F) out += std::string("\\x") + hex[c >> 4] + hex[c & 15];
        else out += static_cast<char>(c);
    }
    return ShownText(out + "'");
}

struct DataState {
    uint64_t Flagged = 0;        // readings left out: a status other than GOOD
    FlagCounts FlaggedBy;
    uint32_t NoCalibration = 0;  // FORCs whose calibration segment had no good reading
    bool HaveMCal0 = false;      // a calibration moment has been read: the drift reference
    bool HaveHCal = false;
    bool InSegment = false;      // a row of the current FORC segment has been read
    bool AtEnd = false;          // the file ended after the last segment
    bool NoForcSegment = false;  // it ended before the segment of the FORC being read
    bool HaveTime = false;
    double TFirst = 0, TLast = 0;  // s, time stamps of the first and last good reading
};

// What the readers of one Lake Shore file keep from its header to its end.
struct LakeShoreState : KindState {
    Layout L;
    DataState D;
};

// "##DATA TABLE Moment (m) [A·m²] vs Field (µ0H) [T]": the units decide
// the unit system.
void ReadDataTableLine(DataRead& r, Layout& L, const DataLine& l) {
    const std::string text(l.b, l.e);
    const std::string what = " (it should read \"##DATA TABLE Moment (m) [unit] vs Field (H) [unit]\")";
    std::size_t vs = text.find(" vs ");
    if (vs == std::string::npos) BadHeaderLine(l, "a data table line without \" vs \"" + what);
    std::string moment = Trimmed(text.data() + 12, text.data() + vs);
    std::string field = Trimmed(text.data() + vs + 4, text.data() + text.size());
    std::string mu, hu;
    if (!StartsWith(moment, "Moment") || !BracketUnit(moment, mu))
        BadHeaderLine(l, "no moment unit in the data table line" + what);
    if (!StartsWith(field, "Field") || !BracketUnit(field, hu))
        BadHeaderLine(l, "no field unit in the data table line" + what);
    L.FieldUnit = LakeShoreUnit(hu);
    L.MomentUnit = LakeShoreUnit(mu);
    if (L.FieldUnit != "T" && L.FieldUnit != "Oe")
        BadHeaderLine(l, "unknown field unit [" + ShownText(hu) + "] (T or Oe are read)");
    if (L.MomentUnit != "A\xB7m\xB2" && L.MomentUnit != "emu")
        BadHeaderLine(l, "unknown moment unit [" + ShownText(mu) + "] (A\xB7m\xB2 or emu are read)");
    const bool si = L.FieldUnit == "T";
    if (si != (L.MomentUnit != "emu"))
        BadHeaderLine(l, "moment unit [" + ShownText(mu) + "] and field unit [" + ShownText(hu) +
                             "] are of two unit systems");
    r.Rec.UnitSystem = si ? 1 : 0;
    std::cout << (si ? "Units:SI" : "Units:cgs") << std::endl;
}

// A column's own unit must be the data table's: otherwise the numbers would
// be read in the wrong unit.
void CheckColumnUnit(const DataLine& l, const std::string& title, const std::string& want) {
    std::string unit;
    if (!BracketUnit(title, unit)) return;
    if (LakeShoreUnit(unit) != want)
        BadHeaderLine(l, "column \"" + ShownText(title) + "\" is not in the unit of the data table line");
}

void ReadColumnRow(Layout& L, const DataLine& l) {
    const char* p = l.b;
    for (int k = 0;; ++k) {
        if (k == MaxColumns) BadHeaderLine(l, "more than " + std::to_string(MaxColumns) + " columns");
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(l.e - p)));
        const char* end = comma ? comma : l.e;
        const std::string title = Trimmed(p, end);
        const bool status = title.size() >= 6 && title.compare(title.size() - 6, 6, "Status") == 0;
        if (title == "Segment") {
            L.SegCol = k;
        } else if (status) {
            L.Status[L.NStatus++] = k;
        } else if (StartsWith(title, "Field") && L.FieldCol < 0) {
            L.FieldCol = k;
            CheckColumnUnit(l, title, L.FieldUnit);
        } else if (StartsWith(title, "Moment") && L.MomentCol < 0) {
            L.MomentCol = k;
            CheckColumnUnit(l, title, L.MomentUnit);
        } else if (StartsWith(title, "Time Stamp")) {
            L.TimeCol = k;
        }
        L.NCols = k + 1;
        if (!comma) break;
        p = comma + 1;
    }
    if (L.SegCol < 0) BadHeaderLine(l, "no Segment column in the column row");
    if (L.FieldCol < 0) BadHeaderLine(l, "no Field column in the column row");
    if (L.MomentCol < 0) BadHeaderLine(l, "no Moment column in the column row");
    std::cout << "Columns: segment " << L.SegCol << ", field " << L.FieldCol << ", moment "
              << L.MomentCol << ", time " << L.TimeCol << ", " << L.NStatus << " status" << std::endl;
}

// Lines of the file; each data row takes one, so the rest of the file after
// the header holds at most that many points.
uint64_t LinesOfFile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    std::vector<char> block(1 << 16);
    char* const buf = block.data();
    uint64_t lines = 0;
    char last = '\n';
    while (f.read(buf, static_cast<std::streamsize>(block.size())) || f.gcount() > 0) {
        std::size_t n = static_cast<std::size_t>(f.gcount());
        for (const char* p = buf; (p = static_cast<const char*>(std::memchr(p, '\n', buf + n - p))); ++p)
            ++lines;
        last = buf[n - 1];
    }
    return lines + (last != '\n');
}

}  // namespace

// ---------------------------------------------------------------------------
// [4] ReadLakeShoreHeader

void ReadLakeShoreHeader(DataRead& r, const std::string& line1) {
    std::cout << "Reading Lake Shore VSM FORC file" << std::endl;
    r.State = std::make_unique<LakeShoreState>();
    Layout& L = StateOf<LakeShoreState>(r).L;
    DataFileRecord& a = r.Rec;
    HeaderValues hv;
    uint64_t linesRead = 1;
    DataLine l;
    // The version follows on the next line (or after the colon of line 1).
    std::string version = Trimmed(line1.data() + std::strlen(LakeShoreFirstLine),
                                  line1.data() + line1.size());
    bool versionNext = version.empty();
    for (;;) {
        if (!NextLine(r, l))
            FatalStop(FileName() + " ends before its data table (the line \"##DATA TABLE\")");
        ++linesRead;
        if (versionNext) {
            version = Trimmed(l.b, l.e);
            versionNext = false;
            continue;
        }
        if (AllBlank(l)) continue;
        const std::string line(l.b, l.e);
        if (StartsWith(line, "##DATA TABLE")) break;
        if (line[0] == '#') {
            if (TheScript->Verbose) std::cout << "Section " << ShownText(line) << std::endl;
            continue;
        }
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        ReadKeyLine(a, hv, l, Trimmed(line.data(), line.data() + colon),
                    Trimmed(line.data() + colon + 1, line.data() + line.size()));
    }
    std::cout << "Lake Shore VSM software version " << ShownText(version) << std::endl;
    const DataLine table = l;
    if (!hv.HaveNForc)
        BadHeaderLine(table, "the header before the data table has no \"Number of FORCs\" line");
    if (!hv.HaveStep)
        BadHeaderLine(table, "the header before the data table has no \"Field step size\" line");
    ReadDataTableLine(r, L, table);
    do {
        if (!NextLine(r, l)) FatalStop(FileName() + " ends before the column row of its data table");
        ++linesRead;
    } while (AllBlank(l));
    ReadColumnRow(L, l);

    // Header fields are in tesla; the points are stored in the file's units.
    const double scale = a.UnitSystem == 1 ? 1.0 : OePerTesla;
    a.HNcr = static_cast<float>(hv.Step * scale);
    if (hv.HaveSat) a.HSat = static_cast<float>(hv.Sat * scale);
    if (hv.HaveCal) a.HCal = static_cast<float>(hv.Cal * scale);
    if (hv.HcMax > 0 && hv.HuMax > hv.HuMin)
        a.Limits = HeaderLimits{0.0f, static_cast<float>(hv.HcMax * scale), static_cast<float>(hv.HuMin * scale),
                                static_cast<float>(hv.HuMax * scale)};
    L.HCalGiven = hv.HaveCal;
    const char* unit = a.UnitSystem == 1 ? " T" : " Oe";
    std::cout << "Read HNcr=" << a.HNcr << ", HSat=" << a.HSat << ", Hc up to " << hv.HcMax * scale
              << ", Hu from " << hv.HuMin * scale << " to " << hv.HuMax * scale << unit << std::endl;
    if (a.HNcr <= 0) BadHeaderLine(table, "the field step is not positive");
    const uint64_t total = LinesOfFile(FileName());
    const uint64_t rest = total > linesRead ? total - linesRead : 0;
    a.NData = static_cast<uint32_t>(std::min<uint64_t>(rest, UINT32_MAX));
    std::cout << "Data table of at most " << a.NData << " rows" << std::endl;
}

// ---------------------------------------------------------------------------
// [5] the rows of the data

namespace {


struct Reading {
    uint32_t Segment = 0;
    bool Good = true;
    float H = 0, M = 0;
    float T = 0;
};

void NumberField(const DataLine& l, const char* b, const char* e, float& v, const char* name) {
    Trim(b, e);
    const char* p = b;
    if (ParseNumber(p, e, v) && p == e) return;
    const std::string text = Trimmed(b, e);
    if (text.empty()) BadDataLine(l, std::string("no ") + name);
    BadDataLine(l, std::string(name) + " " + ShownText(text) + " is not a finite number");
}

// One row split at its commas into exactly the columns of the column row.
// A flagged reading's numbers are not read: the instrument may write
// anything there.
void ParseReading(LakeShoreState& st, const DataLine& l, uint32_t expected, Reading& r) {
    const Layout& L = st.L;
    DataState& D = st.D;
    const char* b[MaxColumns];
    const char* e[MaxColumns];
    int n = 0;
    for (const char* p = l.b;;) {
        if (n == L.NCols)
            BadDataLine(l, "more than the " + std::to_string(L.NCols) + " columns of the column row");
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(l.e - p)));
        b[n] = p;
        e[n] = comma ? comma : l.e;
        ++n;
        if (!comma) break;
        p = comma + 1;
    }
    if (n < L.NCols)
        BadDataLine(l, std::to_string(n) + " columns where the column row has " + std::to_string(L.NCols));
    // Rows are read by the million: the columns are looked at in place.
    const char* sb = b[L.SegCol];
    const char* se = e[L.SegCol];
    Trim(sb, se);
    const std::from_chars_result got = std::from_chars(sb, se, r.Segment);  // digits only
    if (sb == se || se - sb > 6 || got.ec != std::errc() || got.ptr != se)
        BadDataLine(l, "segment " + ShownText(sb, se) + " is not a whole number");
    if (r.Segment != expected)
        BadDataLine(l, "segment " + std::string(sb, se) + " out of order, segment " + std::to_string(expected) +
                           " expected");
    r.Good = true;
    for (int i = 0; i < L.NStatus && r.Good; ++i) {
        const char* gb = b[L.Status[i]];
        const char* ge = e[L.Status[i]];
        Trim(gb, ge);
        r.Good = ge - gb == 4 && std::memcmp(gb, "GOOD", 4) == 0;
        if (!r.Good) D.FlaggedBy.Add(gb, ge);
    }
    if (!r.Good) {
        ++D.Flagged;
        return;
    }
    NumberField(l, b[L.FieldCol], e[L.FieldCol], r.H, "field");
    NumberField(l, b[L.MomentCol], e[L.MomentCol], r.M, "moment");
    if (L.TimeCol >= 0) {
        NumberField(l, b[L.TimeCol], e[L.TimeCol], r.T, "time stamp");
        if (!D.HaveTime) D.TFirst = r.T;
        D.TLast = r.T;
        D.HaveTime = true;
    }
}

}  // namespace

// Segment 2k: the calibration reading before FORC k. Its moment, less the
// first FORC's, is the FORC's drift (several good readings are averaged).
void ReadLakeShoreCalibration(DataRead& rd) {
    LakeShoreState& st = StateOf<LakeShoreState>(rd);
    DataState& D = st.D;
    DataFileRecord& a = rd.Rec;
    const uint32_t segment = 2u * a.iCur;
    double sum = 0;
    uint32_t good = 0;
    bool rows = false;
    DataLine l;
    for (;;) {
        // The instrument writes no empty line after the last segment.
        if (!NextLine(rd, l)) {
            D.AtEnd = true;
            break;
        }
        if (AllBlank(l)) {
            if (rows) break;
            continue;  // empty lines before a segment
        }
        rows = true;
        Reading r;
        ParseReading(st, l, segment, r);
        if (!r.Good) continue;
        sum += r.M;
        ++good;
        if (!st.L.HCalGiven && !D.HaveHCal) {
            a.HCal = r.H;
            D.HaveHCal = true;
        }
    }
    D.InSegment = false;
    if (a.iCur >= a.NForc) return;  // one FORC too many: ReadFORC stops after it
    if (good == 0) {
        ++D.NoCalibration;
        a.DriftM[a.iCur] = 0;
        return;
    }
    const float mc = static_cast<float>(sum / good);
    if (!D.HaveMCal0) {
        a.MCal0 = mc;
        D.HaveMCal0 = true;
    }
    a.DriftM[a.iCur] = mc - a.MCal0;
}

// Segment 2k+1: FORC k from its reversal field up.
bool ReadLakeShorePoint(DataRead& rd, float& H, float& M) {
    LakeShoreState& st = StateOf<LakeShoreState>(rd);
    DataState& D = st.D;
    const uint32_t segment = 2u * rd.Rec.iCur + 1;
    DataLine l;
    for (;;) {
        if (!NextLine(rd, l)) {
            // The end of the file ends the last segment.
            D.NoForcSegment = !D.InSegment;
            D.AtEnd = true;
            D.InSegment = false;
            return false;
        }
        if (AllBlank(l)) {
            if (!D.InSegment) continue;
            D.InSegment = false;
            return false;
        }
        D.InSegment = true;
        Reading r;
        ParseReading(st, l, segment, r);
        if (!r.Good) continue;
        H = r.H;
        M = r.M;
        return true;
    }
}

bool LakeShoreDataEnd(DataRead& r) {
    const DataState& D = StateOf<LakeShoreState>(r).D;
    DataFileRecord& a = r.Rec;
    if (D.NoForcSegment) {
        // The file ended after a calibration segment: that FORC was not measured.
        --a.iCur;
        return true;
    }
    if (D.AtEnd) return true;
    TextInFile& f = r.File;
    for (int c = f.peek(); c == '\n' || c == ' ' || c == '\t'; c = f.peek()) f.get();
    int c = f.peek();
    if (c == EOF) return true;
    if (c != '#') return false;
    // Another table, or notes after the data: this reader reads the first table.
    DataLine l;
    NextLine(r, l);
    std::cout << "File ends with: " << ShownText(l.b, l.e) << std::endl;
    return true;
}

namespace {

// A file cut short is complete up to its last row: what is missing shows
// only in the counts and in the last FORC's reach.
void CheckLakeShoreEnd(const DataFileRecord& a) {
    const char* unit = a.UnitSystem == 1 ? " T" : " Oe";
    const unsigned n = a.NForc;
    if (n < a.NForcF)
        std::cout << "Warning: " << FileName() << " holds " << n << " FORC segments"
                  << (n ? " (the last is segment " + std::to_string(2 * n - 1) + ")" : std::string())
                  << ", fewer than the " << a.NForcF
                  << " its header announces: the measurement may have been stopped early; the points "
                     "read are kept"
                  << std::endl;
    if (n < 2) return;
    auto highest = [&a](unsigned k) {
        float h = -1.0e30f;
        for (uint32_t i = a.iStart[k]; i < a.iStart[k + 1]; ++i) h = std::max(h, a.Points.H[i]);
        return h;
    };
    std::vector<float> others;
    for (unsigned k = 0; k + 1 < n; ++k)
        if (a.iStart[k + 1] > a.iStart[k]) others.push_back(highest(k));
    if (others.empty() || a.iStart[n] == a.iStart[n - 1]) return;
    std::nth_element(others.begin(), others.begin() + others.size() / 2, others.end());
    const float median = others[others.size() / 2];
    const float last = highest(n - 1);
    if (last < median - 2 * a.HNcr)
        std::cout << "Warning: the last FORC of " << FileName() << " (segment " << 2 * n - 1 << ") reaches "
                  << last << unit << ", more than two field steps below " << median << unit
                  << ", the median highest field of the other FORCs: the file may be cut short; its "
                     "points are kept"
                  << std::endl;
}

}  // namespace

void ReportLakeShoreData(DataRead& r) {
    const DataState& D = StateOf<LakeShoreState>(r).D;
    CheckLakeShoreEnd(r.Rec);
    // Flagged first readings start a FORC above its true reversal field,
    // maybe above the FORC before it: the analysis needs them in order.
    const std::vector<uint16_t> moved = OrderForcsByReversalField(r.Rec);
    if (!moved.empty()) {
        std::cout << "Put the FORCs of " << FileName()
                  << " in order by reversal field (the first good reading of each); moved:";
        for (std::size_t i = 0; i < moved.size(); ++i)
            std::cout << (i ? ", FORC " : " FORC ") << moved[i] + 1 << " (segment " << 2 * moved[i] + 1 << ")";
        std::cout << std::endl;
    }
    std::cout << "Left out " << D.Flagged << " flagged readings (status other than GOOD)";
    const char* sep = ": ";
    for (const auto& st : D.FlaggedBy.ByStatus) {
        std::cout << sep << st.second << " " << QuotedStatus(st.first);
        sep = ", ";
    }
    if (D.FlaggedBy.Others) std::cout << sep << D.FlaggedBy.Others << " of other statuses";
    std::cout << std::endl;
    if (D.NoCalibration)
        std::cout << D.NoCalibration
                  << " FORCs have no good calibration reading: no drift correction for them" << std::endl;
    if (D.HaveTime)
        std::cout << "Time stamps from " << D.TFirst << " s to " << D.TLast << " s" << std::endl;
}
