// Writer of the regular-grid density table.
#include "datafiles/grid_writer.h"

#include <vector>

#include "datafiles/table_rows.h"

std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units) {
    return WriteGridCsv(path, grid, units, DensityColumn(units));
}

std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units,
                         const std::string& valueColumn) {
    const std::string h = " (" + units.Field + ")";
    const std::string header = "Hc" + h + ",Hb" + h + "," + valueColumn + "\n";
    // Node fields are printed at the data's float precision: a double
    // would show the rounding of Hc0 + i Step in its last digits. Each
    // column's Hc text is made once.
    std::vector<std::string> hc(grid.NHc);
    for (uint32_t i = 0; i < grid.NHc; ++i) {
        AppendNumber(hc[i], static_cast<float>(grid.Hc(i)));
        hc[i] += ',';
    }
    // One row per node, Hc running fastest.
    const std::size_t nodes = std::size_t{grid.NHc} * grid.NHb;
    return WriteTable(path, header, nodes, [&](std::size_t from, std::size_t to, std::string& out) {
        std::string hb;
        uint32_t rowOfHb = grid.NHb;  // the row hb holds; none yet
        for (std::size_t k = from; k < to; ++k) {
            const uint32_t i = static_cast<uint32_t>(k % grid.NHc), j = static_cast<uint32_t>(k / grid.NHc);
            if (j != rowOfHb) {
                hb.clear();
                AppendNumber(hb, static_cast<float>(grid.Hb(j)));
                hb += ',';
                rowOfHb = j;
            }
            out += hc[i];
            out += hb;
            AppendNumber(out, grid.At(i, j));
            out += '\n';
        }
    });
}
