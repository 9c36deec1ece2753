/*
 * Searches a header line by line for one keyword's number and its unit, without sorting the file
 * by kind first. Both entry points wrap their input in a stream for Find, which trims each line
 * and hands it to a Finder until the data begins. A unit may stand on another line than its
 * number, so the scan goes on after the number is found, and Done joins the pieces at the end.
 */
#include "datafiles/header_values.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "core/shown_text.h"

namespace {

bool Blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

std::string Trim(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && Blank(s[a])) ++a;
    while (b > a && Blank(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// A number at the start of s; end: the index after it.
bool NumberAt(const std::string& s, double& v, std::size_t& end) {
    // strtod skips leading white space by itself; refusing it here keeps the number at index 0.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    // strtod does not clear errno on success, so an ERANGE left from earlier would reject a good
    // number.
    errno = 0;
    char* e = nullptr;
    v = std::strtod(s.c_str(), &e);
    end = static_cast<std::size_t>(e - s.c_str());
    // end is 0 when nothing was converted; isfinite refuses "inf" and "nan", which strtod accepts.
    return end > 0 && errno != ERANGE && std::isfinite(v);
}

// A data row begins with a number and a comma: the header is over.
bool DataRow(const std::string& t) {
    double v = 0;
    std::size_t end = 0;
    if (!NumberAt(t, v, end)) return false;
    while (end < t.size() && Blank(t[end])) ++end;
    return end < t.size() && t[end] == ',';
}

// A unit word printed after a value ("0.15 T", "2.5 memu"): short,
// printable ASCII, up to a comma.
std::string UnitAfter(const std::string& s) {
    std::string u = Trim(s.substr(0, s.find(',')));
    if (u.empty() || u.size() > 16) return "";
    // A blank lies below 0x21, so two words give no unit.
    for (char ch : u)
        if (ch < 0x21 || ch > 0x7e || ch == '=' || ch == ':') return "";
    return u;
}

std::string UnitName(const std::string& word) {
    const std::string w = LowerCase(word);
    if (w == "celsius") return "degC";
    if (w == "kelvin") return "K";
    if (w == "fahrenheit") return "degF";
    return UnitAfter(word);
}

// One line of at most MaxHeaderLine characters (the rest of a longer one
// skipped), within the byte budget; false at the end of the file or budget.
bool HeaderLine(std::istream& in, std::string& line, std::size_t& budget) {
    line.clear();
    if (budget == 0) return false;
    bool any = false;
    // ch is an int so that EOF stays apart from the byte 0xFF. Skipped characters use up the
    // budget too.
    for (int ch; budget > 0 && (ch = in.get()) != EOF;) {
        --budget;
        any = true;
        if (ch == '\n') return true;
        if (line.size() < MaxHeaderLine) line += static_cast<char>(ch);
    }
    // A last line without a newline, or one cut by the budget, still counts; an empty line has
    // already returned true above.
    return any;
}

struct Finder {
    std::string Key, KeyLower;
    HeaderNumber Result;
    std::string NoNumber;    // the keyword's value when it was no number
    std::string InUnit;      // "Key in  Celsius"
    std::string ColumnUnit;  // a column named "Key (K)"

    void Value(const std::string& text) {
        // The first number wins, but a value that was no number does not stop a later line from
        // giving one.
        if (Result.Found) return;
        const std::string t = Trim(text);
        double v = 0;
        std::size_t end = 0;
        if (NumberAt(t, v, end)) {
            Result.Found = true;
            Result.Value = v;
            Result.Unit = UnitAfter(t.substr(end));
        } else if (NoNumber.empty()) {
            NoNumber = t.empty() ? "(empty)" : t.substr(0, 40);
        }
    }

    void Line(const std::string& t) {
        // Positions found in tl are used to cut t, so the lowercase copy must keep the length.
        const std::string tl = LowerCase(t);
        if (tl.rfind("info,", 0) == 0) {
            // INFO,value,NAME
            const std::size_t a = t.find(','), b = t.rfind(',');
            // "INFO,300,Temperature" has its commas at 4 and 8, so the value is "300". With a
            // single comma a equals b and there is no value.
            if (b > a && LowerCase(Trim(t.substr(b + 1))) == KeyLower) Value(t.substr(a + 1, b - a - 1));
        } else if (tl.compare(0, KeyLower.size(), KeyLower) == 0) {
            const std::string rest = t.substr(KeyLower.size());
            const std::string r = Trim(rest);
            if (!r.empty() && (r[0] == '=' || r[0] == ':' || r[0] == ',')) {
                Value(r.substr(1));
            } else if (!rest.empty() && Blank(rest[0]) && !r.empty() && r.find_first_of(" \t") == std::string::npos) {
                // With the key Temperature, "Temperature 300" gives 300, while "Temperature 300 K"
                // is passed over because of its second word.
                Value(r);
            } else if (LowerCase(r).rfind("in", 0) == 0 && (r.size() == 2 || Blank(r[2]) || r[2] == ':')) {
                // "Temperature in: Celsius" leaves ": Celsius" here, and degC once the colon is
                // gone.
                std::string u = Trim(r.substr(2));
                if (!u.empty() && u[0] == ':') u = Trim(u.substr(1));
                InUnit = UnitName(u);
            }
        }
        // A column heading "Key (unit)" in a comma-separated line.
        const std::string head = KeyLower + " (";
        for (std::size_t at = tl.find(head); at != std::string::npos; at = tl.find(head, at + 1)) {
            // The title must start the line or follow a comma or quote: "Field (T),Temperature
            // (K)" gives K, "Set Temperature (K)" nothing.
            if (at > 0 && tl[at - 1] != ',' && tl[at - 1] != '"') continue;
            const std::size_t open = at + head.size(), close = t.find(')', open);
            if (close != std::string::npos && ColumnUnit.empty()) ColumnUnit = UnitAfter(t.substr(open, close - open));
        }
    }

    HeaderNumber Done() {
        if (Result.Found) {
            // The unit printed with the number goes before the "in" line's, and that before the
            // column's.
            if (Result.Unit.empty()) Result.Unit = !InUnit.empty() ? InUnit : ColumnUnit;
        } else {
            Result.Why = NoNumber.empty() ? "its header has no " + Key : "its header's " + Key + " is '" + NoNumber + "', no number";
        }
        return Result;
    }
};

HeaderNumber Find(std::istream& in, const std::string& key) {
    Finder f;
    f.Key = Trim(key);
    f.KeyLower = LowerCase(f.Key);
    std::size_t budget = MaxHeaderBytes;
    for (std::string line; HeaderLine(in, line, budget);) {
        const std::string t = Trim(line);
        if (t.empty()) continue;
        const std::string tl = LowerCase(t);
        // Tested before the Finder sees the line, so no data row can match the key.
        if (DataRow(t) || tl.rfind("[data]", 0) == 0 || tl.rfind("#data", 0) == 0) break;
        f.Line(t);
    }
    return f.Done();
}

}  // namespace

HeaderNumber FindHeaderNumber(const std::string& path, const std::string& key) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        HeaderNumber h;
        h.Why = std::string("it cannot be read: ") + std::strerror(errno);
        return h;
    }
    return Find(in, key);
}

HeaderNumber FindHeaderNumberIn(const std::string& text, const std::string& key) {
    std::istringstream in(text);
    return Find(in, key);
}
