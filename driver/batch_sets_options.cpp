/*
 * Turns the command-line words for the analyses of a set into BatchOptions and checks them in two
 * stages. ParseSetOption is called word by word, recognises its own options, moves the index past
 * a value and reports what is wrong with that one option. CheckSetOptions runs afterwards, when
 * the list of files and all options are known, because its rules compare them with each other.
 * EndMemberPoint is used in both stages and again when the analysis resolves the end-members, so a
 * point is read the same way each time.
 */
#include "driver/batch_sets_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "driver/set_series.h"

// strtod stops at the first character it cannot use, so the end must be the end of the text:
// "12abc" and "abc" are refused, and so is "3 " with its trailing space. errno is cleared first
// because strtod sets it but does not reset it; "1e999" fails on ERANGE, "nan" and "inf" on
// isfinite. v may be overwritten even when the result is false.
bool ReadWholeNumber(const std::string& text, double& v) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno != ERANGE && std::isfinite(v);
}

namespace {

// Upper bound of the count that --pca accepts.
constexpr int MostComponents = 20;

// Leaves n alone unless the text is a whole number from 1 to the maximum; the default of a bare
// --pca depends on that. "5" is taken, while "0", "2.5" and "21" are not.
bool ReadCount(const std::string& text, int& n) {
    double v = 0;
    if (!ReadWholeNumber(text, v) || v != std::floor(v) || v < 1 || v > MostComponents) return false;
    n = static_cast<int>(v);
    return true;
}

// "A,pc:1,2,B": the items, a point's numbers kept with its "pc:" word.
std::string SplitEndMembers(const std::string& list, std::vector<std::string>& out) {
    out.clear();
    std::size_t at = 0;
    for (;;) {
        const std::size_t comma = list.find(',', at);
        const std::string word = list.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        double v = 0;
        // Catches an empty list, a doubled comma and a comma at either end.
        if (word.empty()) return "--endmembers: an empty name in '" + list + "'";
        // The comma separates both items and coordinates, so a number directly after a point is
        // joined to that point. "A,pc:1,2,B" is cut into A, pc:1, 2 and B; the 2 is added to give
        // "pc:1,2", and B starts a new item. A file whose name is a bare number therefore cannot
        // directly follow a point.
        if (!out.empty() && out.back().rfind("pc:", 0) == 0 && ReadWholeNumber(word, v)) out.back() += "," + word;
        else out.push_back(word);
        if (comma == std::string::npos) break;
        at = comma + 1;
    }
    // Points are checked only now, since their coordinates arrive one word at a time in the loop
    // above.
    std::vector<double> c;
    for (const std::string& item : out)
        if (item.rfind("pc:", 0) == 0 && !EndMemberPoint(item, c))
            return "--endmembers: '" + item + "' is no point: give pc: and its coordinates, such as pc:1.2,-0.3";
    return "";
}

}  // namespace

// Reads on from the third character, past "pc:", one number per comma: "pc:1.2,-0.3" gives {1.2,
// -0.3}. An empty coordinate is no number, so "pc:" and "pc:1," return false. On false, c may hold
// the coordinates read before the bad one.
bool EndMemberPoint(const std::string& item, std::vector<double>& c) {
    c.clear();
    if (item.rfind("pc:", 0) != 0) return false;
    std::size_t at = 3;
    for (;;) {
        const std::size_t comma = item.find(',', at);
        double v = 0;
        if (!ReadWholeNumber(item.substr(at, comma == std::string::npos ? std::string::npos : comma - at), v)) return false;
        c.push_back(v);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

// On return i stands on the last word used, so the caller's own step moves to the next argument.
// False means the word is not one of these options; true with a non-empty error means it is, but
// cannot be used.
bool ParseSetOption(const std::vector<std::string>& args, std::size_t& i, BatchOptions& o, std::string& error) {
    error.clear();
    const std::string& a = args[i];
    if (a == "--stack") return o.Stack = true;
    if (a == "--pca") {
        // A count may follow as the next word; a file name is no count.
        o.Pca = 3;
        // ReadCount writes to o.Pca only when it succeeds: "--pca 5 a.frc" keeps 5 components and
        // skips the word, "--pca a.frc" stays at 3 and leaves the file name for the caller.
        if (i + 1 < args.size() && ReadCount(args[i + 1], o.Pca)) ++i;
        return true;
    }
    std::string name = a, value;
    const std::size_t eq = a.find('=');
    // Split at the first '=' only, so a value such as a --series pattern may contain more of them.
    if (eq != std::string::npos) name = a.substr(0, eq), value = a.substr(eq + 1);
    // --pca gets this far only in the form with '=', since the bare word was dealt with above.
    if (name != "--pca" && name != "--endmembers" && name != "--series" && name != "--series-label" &&
        name != "--set-name")
        return false;
    if (eq == std::string::npos) {
        // The comma operator stores the message and still returns true: the option was recognised,
        // only its value is missing.
        if (i + 1 >= args.size()) return error = a + ": a value must follow", true;
        value = args[++i];
    }
    if (name == "--pca") {
        // After '=' the value can be nothing but the count, so a bad one is an error here and not
        // left for the file list.
        if (!ReadCount(value, o.Pca))
            error = "--pca: give 1 to " + std::to_string(MostComponents) + " components, not '" + value + "'";
    } else if (name == "--endmembers") {
        error = SplitEndMembers(value, o.EndMembers);
    } else if (name == "--series") {
        o.Series = value;
        error = CheckSeriesKey(value);
    } else if (name == "--series-label") {
        o.SeriesLabel = value;
    } else {
        o.SetName = value;
        // The value is stored before it is checked, so o may be used only when error came back
        // empty.
        error = CheckSetName(value);
    }
    return true;
}

// Returns the first rule broken, so later rules can rely on the earlier ones.
std::string CheckSetOptions(const BatchOptions& o) {
    if (o.Stack && o.Pca > 0) return "--stack and --pca: the stack is one specimen, the components need a set";
    if (o.Stack && o.Files.size() < 2) return "--stack: give two measurements of the specimen at least";
    if (o.Pca > 0 && o.Files.size() < 3) return "--pca: give three files at least";
    if (!o.EndMembers.empty() && o.Pca == 0) return "--endmembers: the end-members are points of --pca's components";
    if (o.EndMembers.size() == 1) return "--endmembers: give two end-members at least";
    // K end-members span K-1 components: four of them with --pca 2 fail because 3 > 2. The size is
    // cast to int so that the comparison is signed.
    if (!o.EndMembers.empty() && static_cast<int>(o.EndMembers.size()) - 1 > o.Pca)
        return "--endmembers: " + std::to_string(o.EndMembers.size()) + " end-members need " +
               std::to_string(o.EndMembers.size() - 1) + " components (--pca " + std::to_string(o.EndMembers.size() - 1) + ")";
    if (!o.Series.empty() && o.Stack) return "--series and --stack: the stack is one specimen, a series needs a set";
    if (!o.Series.empty() && o.Files.size() < 2) return "--series: give two files at least";
    if (!o.SeriesLabel.empty() && o.Series.empty()) return "--series-label: the label of --series's axis";
    if (!o.SetName.empty() && o.Pca == 0 && o.Series.empty()) return "--set-name: names the outputs of --pca and --series";
    std::vector<double> c;
    // Only points are tested here; names are matched when the files have been analysed. Among
    // three items "pc:1" is refused, as two coordinates are needed.
    for (const std::string& e : o.EndMembers)
        if (EndMemberPoint(e, c) && c.size() != o.EndMembers.size() - 1)
            return "--endmembers: '" + e + "' needs " + std::to_string(o.EndMembers.size() - 1) +
                   " coordinates, one per component the end-members span";
    return "";
}

// The default of 3 named in this text is set in ParseSetOption; the two must be changed together.
const char* SetUsage() {
    return "Sets of files (after the batch options):\n"
           "  --stack            the files are repeats of one specimen: their moments averaged\n"
           "                     on the first file's fields and analysed as ID_stack\n"
           "  --pca [N]          FORC-PCA of the set: one smoothing factor, one grid over the\n"
           "                     common measured window, N components kept (default 3)\n"
           "  --endmembers LIST  end-members of the unmixing, comma-separated: files of the set\n"
           "                     or points of the components (pc:1.2,-0.3); K of them span K-1\n"
           "                     components\n"
           "  --series KEY       the files in the order of a number: a header keyword (Temperature)\n"
           "                     or name:PATTERN, a regular expression on the file name whose first\n"
           "                     group is the number (name:depth_([0-9.]+)cm); the summary's\n"
           "                     parameters (and --endmembers' proportions) against it\n"
           "  --series-label T   the series axis's label, such as \"depth (cm)\"\n"
           "  --set-name NAME    stem of the set's outputs (default: the first file's identifier)\n"
           "Outputs of --pca, each NAME_ before it: pca_explained.csv, pca_scores.csv, pca_scores.png,\n"
           "pca_mean_grid.csv, pca_pcK_grid.csv and pca_pcK_forc.png; with --endmembers\n"
           "pca_proportions.csv, pca_emK_grid.csv and pca_emK_forc.png. Outputs of --series:\n"
           "NAME_series.csv and NAME_series.png. Outputs of --stack: ID_stack_* as for one file, and\n"
           "ID_stack_repeats.csv (each file's residual against the mean, the noise of one file and\n"
           "of the stack).\n";
}
