// Units and numbers of the comma-separated exports.
#include "datafiles/csv_format.h"

#include <charconv>
#include <cmath>

#include "engine/smoothed_density.h"

// Makes the text pieces of a CSV table: unit names, the density's column name built from them,
// numbers and quoted fields. Any unit system but 1 gets Oe and emu.
CsvUnits CsvUnitsFor(int unitSystem) {
    if (unitSystem == 1) return CsvUnits{"T", "Am2"};
    return CsvUnits{"Oe", "emu"};
}

std::string DensityColumn(const CsvUnits& u) {
    return "Dens=" + DensityConvention(u.Half) + " (" + u.Moment + "/" + u.Field + "^2)";
}

namespace {

// T stays float for a float: 0.1f gives "0.1", where widening to double first would give
// "0.10000000149011612".
template <typename T>
void Append(std::string& out, T v) {
    if (!std::isfinite(v)) return;
    char buf[32];
    // The shortest form of a double takes at most 24 characters, so buf always has room and r.ec
    // needs no check.
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

}  // namespace

void AppendNumber(std::string& out, float v) { Append(out, v); }
void AppendNumber(std::string& out, double v) { Append(out, v); }

std::string CsvQuoted(const std::string& field) {
    if (field.find_first_of(",\"\n\r") == std::string::npos) return field;
    std::string q = "\"";
    for (char c : field) {
        if (c == '"') q += '"';
        // Adds the second quote of a doubled pair, so a"b becomes "a""b"; a CR LF pair becomes two
        // blanks.
        q += (c == '\n' || c == '\r') ? ' ' : c;
    }
    return q + "\"";
}
