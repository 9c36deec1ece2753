// The plaquettes of the FORC density as a comma-separated file, so the
// density can be taken into other tools: the exact density of every cell
// and, while a smoothing factor is set, the smoothed one beside it.
#include "datafiles/density_writer.h"

#include <iostream>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

#include "core/out_file.h"
#include "core/script.h"
#include "datafiles/csv_format.h"
#include "datafiles/table_rows.h"
#include "engine/agm.h"
#include "engine/smoothed_density.h"
#include "engine/string_model.h"
#include "engine/work_threads.h"

namespace {

// The rows of cells [from, to) appended to out.
void FormatRows(const AGM& a, uint32_t from, uint32_t to, std::string& out) {
    const DensityResults& cells = a.Cells;
    const bool smoothColumns = !a.Smoothing.Exact();
    const bool smoothed = smoothColumns && HasSmoothedCells(a);
    const float factor = DensityFactor(a);  // 1 or 1/2: exact in binary
    for (uint32_t k = from; k < to; ++k) {
        const CellCorners c = CornersOfCell(a.PreisNet_HI, a.PreisNet_HR, k);
        const double H = (double(c.H1) + c.H2) / 2, HR = (double(c.HRf) + c.HRg) / 2;
        for (float v : {c.H1, c.H2, c.HRf, c.HRg, static_cast<float>((H - HR) / 2)}) {
            AppendNumber(out, v);
            out += ',';
        }
        AppendNumber(out, static_cast<float>((H + HR) / 2));
        out += ',';
        AppendNumber(out, cells.Exact[k] * factor);
        if (smoothColumns) {
            out += ',';
            if (smoothed) AppendNumber(out, cells.Smoothed.Value[k] * factor);
            out += ',';
            if (smoothed) AppendNumber(out, cells.Smoothed.Error[k] * factor);
        }
        out += '\n';
    }
}

// Cells formatted per round on every core and then handed on: a round's
// text stays within a few megabytes per core, whatever the number of cells.
constexpr uint32_t CellsPerCore = 16384;

// The header, then every row; flush(texts) takes each round's texts in
// order and returns false to stop. A round is handed on while the next is
// formatted. The text is the same whatever the number of threads. Returns
// the number of rows handed on.
template <typename Flush>
uint32_t Rows(const AGM& a, Flush flush) {
    const NetInfo* info = a.PreisNet_Info;
    const uint32_t cells = info && a.PreisNet_HI && a.PreisNet_HR && a.Cells.Exact.size() == info->NV / 6
                               ? info->NV / 6
                               : 0;
    const uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    const uint32_t round = static_cast<uint32_t>(std::min<uint64_t>(cores * CellsPerCore, UINT32_MAX));
    // texts hold the rows [rows, from): the header first.
    std::vector<std::string> texts{DensityHeader(a)}, next;
    uint32_t rows = 0, from = 0;
    while (from < cells) {
        const uint32_t to = cells - from > round ? from + round : cells;
        bool handed = true;
        RunTasks(2, [&](unsigned part) {
            if (part == 1) {
                handed = flush(texts);
                return;
            }
            FormatTableRows(next, to - from, [&](std::size_t f, std::size_t t, std::string& out) {
                FormatRows(a, static_cast<uint32_t>(from + f), static_cast<uint32_t>(from + t), out);
            });
        });
        if (!handed) return rows;
        rows = from;
        std::swap(texts, next);
        from = to;
    }
    return flush(texts) ? cells : rows;
}

}  // namespace

std::string DensityHeader(const AGM& a) {
    // Units in the one ASCII spelling of every table (Am2, not Am²), so that
    // column names stay plain in numpy and pandas.
    const CsvUnits u = CsvUnitsFor(a.UnitSystem == 1 ? 1 : 0);
    const std::string h = " (" + u.Field + ")";
    const std::string unit = " (" + u.Moment + "/" + u.Field + "^2)";
    std::string s = "H1" + h + ",H2" + h + ",HRf" + h + ",HRg" + h + ",Hc" + h + ",Hb" + h;
    const std::string convention = "=" + DensityConvention(a);
    if (a.Smoothing.Exact() && !a.HalfDensity) return s + ",Dens" + unit + "\n";
    s += ",Dens" + convention + unit;
    if (!a.Smoothing.Exact())
        s += ",DensSmooth SF " + SmoothingScriptForm(a.Smoothing) + convention + unit +
             ",DensSmoothError" + unit;
    return s + "\n";
}

bool PlaquettesStale(const AGM& a) {
    const ::StringModel* m = TheScript->StringModel;
    return !a.PreisNet_Info || a.PreisNet_Info->DataStale || a.FORCNet_Info->DataStale || a.DriftStale ||
           a.SmoothStale || a.ShownStale || (m && m->ModelStale);
}

uint32_t WriteDensityRows(const AGM& a, std::ostream& out) {
    return Rows(a, [&](const std::vector<std::string>& texts) {
        for (const std::string& t : texts) out << t;
        return static_cast<bool>(out);
    });
}

std::string WriteDensityCsv(const AGM& a, const std::string& path, uint32_t& rows) {
    OutFile file(path);
    rows = Rows(a, [&](const std::vector<std::string>& texts) { return WriteTexts(file, texts); });
    return file.Commit();
}

std::string WriteDensityFile(const AGM& a, std::string* line) {
    const std::string name = TheScript->runID + "_dens.csv";
    uint32_t rows = 0;
    const std::string error = WriteDensityCsv(a, name, rows);
    const std::string said = error.empty() ? "Wrote " + std::to_string(rows) + " plaquettes to " + name : error;
    if (line) *line = said;
    else std::cout << said << std::endl;
    return error;
}
