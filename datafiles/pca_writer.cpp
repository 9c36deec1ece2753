// Writers of the principal-component tables.
#include "datafiles/pca_writer.h"

#include "core/out_file.h"
#include "datafiles/csv_format.h"

namespace {

// The comma goes in front of the number, so a row must already hold its label cell; the row's last
// number then leaves no trailing comma.
void Num(std::string& out, double v) {
    out += ',';
    AppendNumber(out, v);
}

}  // namespace

std::string WritePcaExplained(const std::string& path, const ForcPca& pca) {
    std::string t = "component,singular_value,variance_fraction,cumulative_fraction\n";
    double sum = 0;
    for (std::size_t k = 0; k < pca.Singular.size(); ++k) {
        // Running total for the last column: fractions 0.7 and 0.2 give 0.7, then 0.9. Explained
        // is indexed by Singular's count, so it must be at least as long.
        sum += pca.Explained[k];
        t += "PC" + std::to_string(k + 1);
        Num(t, pca.Singular[k]);
        Num(t, pca.Explained[k]);
        Num(t, sum);
        t += '\n';
    }
    return WriteWholeFile(path, t);
}

std::string WritePcaScores(const std::string& path, const std::vector<std::string>& names, const ForcPca& pca) {
    std::string t = "file";
    // The titles are counted from Components but the cells below from each Scores row; the two
    // lengths must agree or the columns shift.
    for (std::size_t k = 0; k < pca.Components.size(); ++k) t += ",PC" + std::to_string(k + 1);
    t += '\n';
    // Stops at the shorter list, so a name without scores gets no row.
    for (std::size_t i = 0; i < names.size() && i < pca.Scores.size(); ++i) {
        t += CsvQuoted(names[i]);
        for (double v : pca.Scores[i]) Num(t, v);
        t += '\n';
    }
    return WriteWholeFile(path, t);
}

std::string WritePcaProportions(const std::string& path, const std::vector<std::string>& names,
                                const std::vector<std::string>& endMembers, const std::vector<Mixture>& mixtures,
                                const std::vector<double>& residual) {
    std::string t = "file";
    for (const std::string& e : endMembers) t += "," + CsvQuoted(e);
    t += ",outside,residual\n";
    for (std::size_t i = 0; i < names.size() && i < mixtures.size(); ++i) {
        t += CsvQuoted(names[i]);
        // Proportions must follow the order of endMembers, which titled these columns.
        for (double w : mixtures[i].Proportions) Num(t, w);
        Num(t, mixtures[i].Outside);
        // A member beyond the end of residual gets 0, which keeps the row's column count.
        Num(t, i < residual.size() ? residual[i] : 0.0);
        t += '\n';
    }
    return WriteWholeFile(path, t);
}
