// Writer of the profiles table.
#include "datafiles/profiles_writer.h"

#include <algorithm>

#include "datafiles/table_rows.h"

namespace {

// A sum computed here, in full.
void Computed(std::string& out, const std::vector<double>& v, std::size_t row) {
    if (row < v.size()) AppendNumber(out, v[row]);
}

// Node fields and densities read off the grid, at the data's float
// precision: as doubles they would print the float's binary tail.
void FromGrid(std::string& out, const std::vector<double>& v, std::size_t row) {
    if (row < v.size()) AppendNumber(out, static_cast<float>(v[row]));
}

}  // namespace

std::string WriteProfilesCsv(const std::string& path, const DensityProfiles& p, const CsvUnits& units) {
    const std::string h = " (" + units.Field + ")";
    const std::string dens = DensityColumn(units);
    // "Dens=..." becomes "Dens at peak Hb=..." and so on.
    const std::string densTail = dens.substr(4);
    const std::string header = "Hc" + h + ",CD=int Dens dHb (" + units.Moment + "/" + units.Field + "),Dens at peak Hb" +
                       densTail + ",Hb" + h + ",Dens at peak Hc" + densTail + "\n";
    const std::size_t rows = std::max(p.Hc.size(), p.Hb.size());
    return WriteTable(path, header, rows, [&](std::size_t from, std::size_t to, std::string& out) {
        for (std::size_t r = from; r < to; ++r) {
            FromGrid(out, p.Hc, r);
            out += ',';
            Computed(out, p.Coercivity, r);
            out += ',';
            FromGrid(out, p.AlongHc, r);
            out += ',';
            FromGrid(out, p.Hb, r);
            out += ',';
            FromGrid(out, p.AlongHb, r);
            out += '\n';
        }
    });
}
