// The scores of the automatic smoothing factor.
#include "datafiles/smoothing_scores_writer.h"

#include "core/out_file.h"
#include "engine/smoothing_auto.h"

namespace {

// The comma goes out even when v has no element i, so a short or empty vector leaves a blank field
// and later columns stay under their titles.
void AppendAt(std::string& out, const std::vector<double>& v, size_t i) {
    out += ",";
    if (i < v.size()) AppendNumber(out, v[i]);
}

}  // namespace

// Each row must append its fields in the order of the header's 15 titles; a column added to one
// needs its match in the other.
std::string SmoothingScoresCsv(const SmoothingChoice& c, const CsvUnits& u) {
    const std::string unit = " (" + u.Moment + "^2/" + u.Field + "^4)";
    std::string out = "SF,score" + unit + ",score_error" + unit + ",cells,chosen,map_excess" + unit +
                      ",map_excess_error" + unit + ",signal_score" + unit + ",signal_score_error" + unit +
                      ",signal_cells,signal_excess" + unit + ",signal_excess_error" + unit +
                      ",map_plateau,signal_plateau,rule\n";
    // Without signal scores, signal_cells stays blank and signal_plateau is 0 on every row,
    // whatever Signal.Plateau holds.
    const bool signal = !c.Signal.Score.empty();
    for (size_t i = 0; i < c.SF.size(); ++i) {
        // Exact float equality: a Chosen that differs from the SF entry by rounding marks no row.
        const bool chosen = c.SF[i] == c.Chosen;
        out += std::to_string(c.SF[i]);
        AppendAt(out, c.Map.Score, i);
        AppendAt(out, c.Map.ScoreError, i);
        // A missing map count is written as 0, whereas a missing signal count is left blank.
        out += "," + std::to_string(i < c.Map.Cells.size() ? c.Map.Cells[i] : 0) + "," + (chosen ? "1" : "0");
        AppendAt(out, c.Map.Excess, i);
        AppendAt(out, c.Map.ExcessError, i);
        AppendAt(out, c.Signal.Score, i);
        AppendAt(out, c.Signal.ScoreError, i);
        out += ",";
        if (signal && i < c.Signal.Cells.size()) out += std::to_string(c.Signal.Cells[i]);
        AppendAt(out, c.Signal.Excess, i);
        AppendAt(out, c.Signal.ExcessError, i);
        out += std::string(",") + (c.SF[i] == c.Map.Plateau ? "1" : "0") + "," +
               (signal && c.SF[i] == c.Signal.Plateau ? "1" : "0") + ",";
        // Other rows end in the comma already written, an empty rule field.
        if (chosen) out += SmoothingRuleName(c);
        out += "\n";
    }
    return out;
}

std::string WriteSmoothingScoresCsv(const std::string& path, const SmoothingChoice& c, const CsvUnits& u) {
    return WriteWholeFile(path, SmoothingScoresCsv(c, u));
}
