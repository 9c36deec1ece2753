#pragma once
// A batch run's files as a series: ordered by a number from each file's
// header (its temperature) or from its name by a pattern (a depth), with
// the summary's parameters, and the end-members' proportions of --pca,
// against it: NAME_series.csv and the NAME_series figure.
#include <string>
#include <vector>

#include "driver/batch.h"

// "" or what is wrong with the text of --series.
std::string CheckSeriesKey(const std::string& key);
// "" or what is wrong with the text of --set-name.
std::string CheckSetName(const std::string& name);

// The stem of the set's outputs: --set-name, or the first file's identifier.
std::string SetName(const BatchOptions& o);

// The number of one file under the key; false with the reason it has none.
struct SeriesValue {
    bool Found = false;
    double Value = 0;
    std::string Unit;  // where the header gives it
    std::string Why;
};
SeriesValue SeriesValueOf(const std::string& key, const std::string& file);

// The label of the series axis: --series-label, else the keyword and the
// unit its header gives, else for a name pattern the words around its
// group (name:depth_([0-9]+)cm: "depth (cm)").
std::string SeriesAxisLabel(const BatchOptions& o, const std::string& unit);

// Proportions of the end-members in the files the unmixing took.
struct SeriesMixture {
    std::vector<std::string> EndMembers;
    std::vector<std::string> Files;                // as given on the command line
    std::vector<std::vector<double>> Proportions;  // per file, per end-member
};

// Writes the series of the results (every file of the run, in the order
// given); the files without a value named on the console and left out.
// Returns "" or the errors (no file in the series, a file not written).
std::string WriteSeries(const BatchOptions& o, const std::vector<BatchResult>& results, const SeriesMixture& mixture);
