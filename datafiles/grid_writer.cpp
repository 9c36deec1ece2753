// Writer of the regular-grid density table.
#include "datafiles/grid_writer.h"

#include <vector>

#include "core/out_file.h"

namespace {

// Rows are gathered into blocks of this size before each write.
constexpr std::size_t BlockBytes = 1 << 20;

}  // namespace

std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units) {
    return WriteGridCsv(path, grid, units, DensityColumn(units));
}

std::string WriteGridCsv(const std::string& path, const RegularGrid& grid, const CsvUnits& units,
                         const std::string& valueColumn) {
    OutFile file(path);
    const std::string h = " (" + units.Field + ")";
    std::string block = "Hc" + h + ",Hb" + h + "," + valueColumn + "\n";
    block.reserve(BlockBytes + 256);
    // Node fields are printed at the data's float precision: a double
    // would show the rounding of Hc0 + i Step in its last digits. Each
    // column's Hc text is made once.
    std::vector<std::string> hc(grid.NHc);
    for (uint32_t i = 0; i < grid.NHc; ++i) {
        AppendNumber(hc[i], static_cast<float>(grid.Hc(i)));
        hc[i] += ',';
    }
    for (uint32_t j = 0; j < grid.NHb && file.Ok(); ++j) {
        std::string hb;
        AppendNumber(hb, static_cast<float>(grid.Hb(j)));
        hb += ',';
        for (uint32_t i = 0; i < grid.NHc; ++i) {
            block += hc[i];
            block += hb;
            AppendNumber(block, grid.At(i, j));
            block += '\n';
            if (block.size() >= BlockBytes) {
                if (!file.Write(block)) break;
                block.clear();
            }
        }
    }
    file.Write(block);
    return file.Commit();
}
