#pragma once
// The rows of a batch run's summary.csv by column name, for tests whose
// runs write no quoted field.
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::map<std::string, std::string>> SummaryTable(const std::string& csv) {
    const auto fields = [](const std::string& line) {
        std::vector<std::string> out;
        std::stringstream ss(line);
        for (std::string f; std::getline(ss, f, ',');) out.push_back(f);
        if (!line.empty() && line.back() == ',') out.push_back("");
        return out;
    };
    std::stringstream ss(csv);
    std::string line;
    std::getline(ss, line);
    const std::vector<std::string> head = fields(line);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(ss, line)) {
        const std::vector<std::string> f = fields(line);
        std::map<std::string, std::string> row;
        for (std::size_t k = 0; k < head.size() && k < f.size(); ++k) row[head[k]] = f[k];
        rows.push_back(row);
    }
    return rows;
}

// A number of a row; NaN when the column is missing or empty.
inline double SummaryNumber(const std::map<std::string, std::string>& row, const std::string& key) {
    const auto it = row.find(key);
    return it == row.end() || it->second.empty() ? NAN : std::atof(it->second.c_str());
}
