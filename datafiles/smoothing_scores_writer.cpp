// The scores of the automatic smoothing factor.
#include "datafiles/smoothing_scores_writer.h"

#include "core/out_file.h"

std::string SmoothingScoresCsv(const SmoothingChoice& c, const CsvUnits& u) {
    const std::string unit = " (" + u.Moment + "^2/" + u.Field + "^4)";
    std::string out = "SF,score" + unit + ",score_error" + unit + ",cells,chosen\n";
    for (size_t i = 0; i < c.SF.size(); ++i) {
        out += std::to_string(c.SF[i]) + ",";
        AppendNumber(out, c.Score[i]);
        out += ",";
        AppendNumber(out, c.ScoreError[i]);
        out += "," + std::to_string(c.Points[i]) + "," + (c.SF[i] == c.Chosen ? "1" : "0") + "\n";
    }
    return out;
}

std::string WriteSmoothingScoresCsv(const std::string& path, const SmoothingChoice& c, const CsvUnits& u) {
    return WriteWholeFile(path, SmoothingScoresCsv(c, u));
}
