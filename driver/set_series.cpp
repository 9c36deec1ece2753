/*
 * Orders a batch's results by one number per file and writes them as a table and a figure with
 * that number as the axis. The number comes from a header keyword or, with a name: key, from a
 * regular expression run on the file's name without its folders. CheckSeriesKey has to pass the
 * key first, since SeriesValueOf compiles the same pattern without catching an error. WriteSeries
 * gathers the usable results, sorts them, and fills the table and the figure's columns in one
 * loop, so a row and a point at the same index are the same file.
 */
#include "driver/set_series.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <regex>

#include "core/out_file.h"
#include "datafiles/csv_format.h"
#include "datafiles/header_values.h"
#include "driver/batch_file.h"
#include "driver/batch_sets_options.h"
#include "driver/set_figures.h"
#include "figures/figure_units.h"

namespace {

constexpr const char* NamePrefix = "name:";
constexpr int MostNumbers = 6;

bool IsNamePattern(const std::string& key) { return key.rfind(NamePrefix, 0) == 0; }
std::string PatternOf(const std::string& key) { return key.substr(std::char_traits<char>::length(NamePrefix)); }

std::string BaseName(const std::string& p) {
    const std::size_t s = p.find_last_of('/');
    return s == std::string::npos ? p : p.substr(s + 1);
}

// The pattern's first group: the index of its "(" and of the ")" that
// closes it; npos when it has none.
void FirstGroup(const std::string& p, std::size_t& open, std::size_t& close) {
    open = close = std::string::npos;
    int depth = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        // A backslash takes the next character with it, so an escaped \( or \) neither opens nor
        // closes a group.
        if (p[k] == '\\') {
            ++k;
            continue;
        }
        // The depth pairs the first "(" with its own ")": in ((a)b) it goes 1, 2, 1, 0, and close
        // is 5, not the inner 3.
        if (p[k] == '(' && open == std::string::npos) open = k, depth = 1;
        else if (p[k] == '(' && open != std::string::npos) ++depth;
        else if (p[k] == ')' && open != std::string::npos && --depth == 0) {
            close = k;
            return;
        }
    }
}

// Letters at the end (or the start) of a piece of a pattern.
std::string Letters(const std::string& s, bool atEnd) {
    std::size_t a = 0, b = s.size();
    auto letter = [](char ch) { return std::isalpha(static_cast<unsigned char>(ch)) != 0; };
    if (atEnd) {
        a = b;
        while (a > 0 && letter(s[a - 1])) --a;
    } else {
        b = 0;
        while (b < s.size() && letter(s[b])) ++b;
    }
    return s.substr(a, b - a);
}

// The unit as a figure prints it.
std::string Shown(const std::string& label) {
    std::string s = label;
    // The literals are split before C and F because both are hex digits and would otherwise be
    // read as part of the escape \xB0.
    for (const auto& [ascii, shown] : {std::pair<const char*, const char*>{"degC", "\xC2\xB0" "C"}, {"degF", "\xC2\xB0" "F"}})
        for (std::size_t at = s.find(ascii); at != std::string::npos; at = s.find(ascii, at + 1))
            s.replace(at, std::char_traits<char>::length(ascii), shown);
    return s;
}

// Both pointers lead into the arguments of WriteSeries, so an entry is good only while that call
// runs.
struct Entry {
    const BatchResult* Result;
    double Value;
    const std::vector<double>* Proportions;  // nullptr: not in the unmixing
};

// The axis spans the finite values plus 6% of their range at each end: 10 to 20 gives 9.4 to 20.6.
// A fraction's axis also takes in 0 and 1, so that it stays comparable from one series to the
// next.
FigureAxis Fitted(const std::string& label, std::vector<double> v, double scale, bool fraction) {
    double lo = INFINITY, hi = -INFINITY;
    for (double x : v)
        if (std::isfinite(x)) lo = std::min(lo, x), hi = std::max(hi, x);
    if (fraction) lo = std::min(lo, 0.0), hi = std::max(hi, 1.0);
    // With no finite value lo and hi are still the opposite infinities, and the axis falls back to
    // 0 to 1.
    if (!(lo <= hi)) lo = 0, hi = 1;
    // Equal values have no range to take a share of, so a lone 5 gets 4.5 to 5.5; the tiny floor
    // keeps an axis of zeros from having no width.
    const double m = hi > lo ? 0.06 * (hi - lo) : std::max(std::fabs(hi) * 0.1, 1e-30);
    return NumberedAxis(label, lo - m, hi + m, scale, MostNumbers);
}

SeriesPanel Panel(const std::string& label, const std::vector<double>& y, double scale, bool fraction = false) {
    SeriesPanel p;
    p.Y = Fitted(label, y, scale, fraction);
    p.Lines.push_back({"", y});
    return p;
}

// A value that is absent or not finite becomes an empty field, which keeps the row's later columns
// in their places.
std::string Field(bool have, double v) {
    std::string s;
    if (have && std::isfinite(v)) AppendNumber(s, v);
    return s;
}

// Fields are known to float precision, as in summary.csv.
std::string FieldValue(bool have, double v) {
    std::string s;
    if (have && std::isfinite(v)) AppendNumber(s, static_cast<float>(v));
    return s;
}

std::string Join(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "; " + b; }

}  // namespace

// The pattern is compiled here only to see whether it can be; the result is thrown away and
// SeriesValueOf compiles it again for each file.
std::string CheckSeriesKey(const std::string& key) {
    if (!IsNamePattern(key)) {
        for (char ch : key)
            if (!std::isspace(static_cast<unsigned char>(ch))) return "";
        return "--series: give a header keyword (Temperature) or name:PATTERN";
    }
    const std::string p = PatternOf(key);
    if (p.empty()) return "--series: give the pattern after name:, such as name:depth_([0-9]+)cm";
    try {
        std::regex re(p);
    } catch (const std::regex_error& e) {
        return "--series: '" + p + "' is no regular expression: " + e.what();
    }
    return "";
}

// The cast to unsigned matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would
// be negative and count as control characters.
std::string CheckSetName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return "--set-name: give a name for the set's files";
    for (char ch : name)
        if (ch == '/' || static_cast<unsigned char>(ch) < 0x20)
            return "--set-name: '" + name + "' is no file name (it holds a / or a control character)";
    return "";
}

std::string SetName(const BatchOptions& o) {
    if (!o.SetName.empty()) return o.SetName;
    const std::vector<BatchJob> jobs = BatchJobs(o.Files);
    return jobs.empty() ? "set" : jobs.front().ID;
}

SeriesValue SeriesValueOf(const std::string& key, const std::string& file) {
    SeriesValue v;
    if (!IsNamePattern(key)) {
        const HeaderNumber h = FindHeaderNumber(file, key);
        v.Found = h.Found, v.Value = h.Value, v.Unit = h.Unit, v.Why = h.Why;
        return v;
    }
    const std::string name = BaseName(file), p = PatternOf(key);
    // The match keeps iterators into the searched text, so the base name is held in a variable
    // that outlives m.
    std::smatch m;
    const std::regex re(p);
    if (!std::regex_search(name, m, re)) {
        v.Why = "its name does not match " + p;
        return v;
    }
    // The first group gives the number when it took part in the match, else the whole match does:
    // on run12K.dat both run([0-9]+)K and [0-9]+ give 12.
    const std::string text = m.size() > 1 && m[1].matched ? m[1].str() : m[0].str();
    if (!ReadWholeNumber(text, v.Value)) {
        v.Why = "its name's '" + text + "' is no number";
        return v;
    }
    v.Found = true;
    return v;
}

// For a name pattern the label is built from the letters that touch the group on either side:
// depth([0-9]+)cm gives "depth (cm)". Without letters before the group, or without a group, it
// falls back to "series value".
std::string SeriesAxisLabel(const BatchOptions& o, const std::string& unit) {
    if (!o.SeriesLabel.empty()) return o.SeriesLabel;
    if (!IsNamePattern(o.Series)) return o.Series + (unit.empty() ? "" : " (" + unit + ")");
    const std::string p = PatternOf(o.Series);
    std::size_t open = 0, close = 0;
    FirstGroup(p, open, close);
    if (open == std::string::npos || close == std::string::npos) return "series value";
    const std::string what = Letters(p.substr(0, open), true), u = Letters(p.substr(close + 1), false);
    if (what.empty()) return "series value" + (u.empty() ? "" : " (" + u + ")");
    return what + (u.empty() ? "" : " (" + u + ")");
}

std::string WriteSeries(const BatchOptions& o, const std::vector<BatchResult>& results, const SeriesMixture& mixture) {
    std::vector<Entry> in;
    std::string unit, units;
    bool first = true;
    for (const BatchResult& r : results) {
        std::string why;
        SeriesValue v;
        // The tests run from the cheapest on, and the file's number is looked up only when its
        // analysis succeeded and its units fit. The first file accepted, not the first of the run,
        // sets the units the others must share.
        if (!r.Ok) why = "its analysis failed";
        else if (!first && r.UnitSystem != units) why = "its fields are in " + r.FieldUnit + ", the series' in " + (units == "SI" ? "T" : "Oe");
        else if (v = SeriesValueOf(o.Series, r.File); !v.Found) why = v.Why;
        if (!why.empty()) {
            std::cout << "Left out of the series: " << r.File << ": " << why << std::endl;
            continue;
        }
        if (first) unit = v.Unit, units = r.UnitSystem, first = false;
        const std::vector<double>* p = nullptr;
        // Files are matched by their text as given. One the unmixing did not take keeps a null
        // pointer, which later gives empty fields and gaps in the proportion lines.
        for (std::size_t k = 0; k < mixture.Files.size() && k < mixture.Proportions.size(); ++k)
            if (mixture.Files[k] == r.File) p = &mixture.Proportions[k];
        in.push_back({&r, v.Value, p});
    }
    if (in.empty()) {
        const std::string e = "no file of the series has a value of " + o.Series;
        std::cout << "talvex --batch --series: " << e << std::endl;
        return e;
    }
    // The sort is stable, so files with equal values stay in the order of the run.
    std::stable_sort(in.begin(), in.end(), [](const Entry& a, const Entry& b) { return a.Value < b.Value; });

    const std::string label = SeriesAxisLabel(o, unit);
    const bool si = units == "SI";
    const std::string fu = si ? "T" : "Oe", mu = si ? "Am2" : "emu";
    std::string t = "file," + CsvQuoted(label) + ",median_Hc (" + fu + "),peak_Hb (" + fu + "),integrated_density (" + mu +
                    "),reversible_fraction";
    for (const std::string& e : mixture.EndMembers) t += "," + CsvQuoted(e);
    t += '\n';
    SeriesFigure fig;
    std::vector<double> hc, hb, integral, reversible;
    std::vector<std::vector<double>> share(mixture.EndMembers.size());
    for (const Entry& e : in) {
        const BatchResult& r = *e.Result;
        t += CsvQuoted(r.File) + "," + Field(true, e.Value) + "," + FieldValue(r.HavePeak, r.MedianHc) + "," +
             FieldValue(r.HavePeak, r.PeakHb) + "," + Field(r.HaveIntegral, r.Integral) + "," +
             Field(r.HaveReversible, r.ReversibleFraction);
        for (std::size_t k = 0; k < share.size(); ++k) {
            // A missing proportion is still pushed, as NAN, because each line needs one value per
            // entry of fig.X.
            const double w = e.Proportions && k < e.Proportions->size() ? (*e.Proportions)[k] : NAN;
            t += "," + Field(true, w);
            share[k].push_back(w);
        }
        t += '\n';
        fig.X.push_back(e.Value);
        hc.push_back(r.HavePeak ? r.MedianHc : NAN);
        hb.push_back(r.HavePeak ? r.PeakHb : NAN);
        integral.push_back(r.HaveIntegral ? r.Integral : NAN);
        reversible.push_back(r.HaveReversible ? r.ReversibleFraction : NAN);
    }
    const std::string stem = o.OutDir + "/" + SetName(o) + "_series";
    // An error here does not end the function: the figure is still tried, and Join puts both
    // messages into one text.
    std::string errors = WriteWholeFile(stem + ".csv", t);

    const FigureUnits u = FigureUnitsFor(si ? 1 : 0, o.HalfDensity);
    fig.Title = "Series of " + std::to_string(in.size()) + " files by " + Shown(label);
    fig.Axis = Fitted(Shown(label), fig.X, 1, false);
    // The table keeps the fields in the files' own units; in the figure they are left as they are
    // too, and the scale goes to the axis.
    fig.Panels.push_back(Panel("median " + u.Hc, hc, u.FieldScale));
    fig.Panels.push_back(Panel("peak " + u.Hb, hb, u.FieldScale));
    fig.Panels.push_back(Panel(std::string("integrated density (") + (si ? "Am\xC2\xB2" : "emu") + ")", integral, 1));
    fig.Panels.push_back(Panel("reversible fraction", reversible, 1, true));
    if (!share.empty()) {
        SeriesPanel p;
        std::vector<double> all;
        for (std::size_t k = 0; k < share.size(); ++k) {
            p.Lines.push_back({mixture.EndMembers[k], share[k]});
            // The end-members share one panel, so its axis is fitted to the values of all the
            // lines together.
            all.insert(all.end(), share[k].begin(), share[k].end());
        }
        p.Y = Fitted("proportion", all, 1, true);
        fig.Panels.push_back(p);
    }
    errors = Join(errors, WriteSeriesFigureFiles(fig, stem, BatchFigureChoice(o)));
    if (!errors.empty()) {
        std::cout << errors << std::endl;
        return errors;
    }
    std::cout << "Series of " << in.size() << " files by " << label << " in " << stem << ".csv and its figure" << std::endl;
    return "";
}
