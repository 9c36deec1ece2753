// Tic numbers of the figures.
#include "figures/tic_labels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const char* const Minus = "\xE2\x88\x92";  // U+2212

std::string Superscript(int n) {
    static const char* const digits[] = {"\xE2\x81\xB0", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3",
                                         "\xE2\x81\xB4", "\xE2\x81\xB5", "\xE2\x81\xB6",
                                         "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};
    std::string out = n < 0 ? "\xE2\x81\xBB" : "";  // superscript minus
    const std::string d = std::to_string(n < 0 ? -n : n);
    for (char c : d) out += digits[c - '0'];
    return out;
}

// Fewest decimals (at most 12) with which every value prints as itself, to
// about float precision: the tic maker's values are floats, so 0.3 arrives
// as 0.30000001 and 0.01 T in mT as 10.0000002.
int DecimalsFor(const std::vector<double>& v) {
    for (int d = 0; d < 12; ++d) {
        const double f = std::pow(10.0, d);
        bool exact = true;
        for (double x : v) {
            if (!std::isfinite(x)) continue;
            const double tol = 2e-6 * std::fabs(x) * f + 1e-12;
            if (std::fabs(std::round(x * f) - x * f) > tol) {
                exact = false;
                break;
            }
        }
        if (exact) return d;
    }
    return 12;
}

}  // namespace

TicLabels FormatTicLabels(const std::vector<double>& values) {
    TicLabels out;
    double largest = 0;
    for (double x : values)
        if (std::isfinite(x)) largest = std::max(largest, std::fabs(x));
    // Numbers of five digits and more, or below 0.001, get a common power of ten.
    if (largest > 0) {
        const int e = static_cast<int>(std::floor(std::log10(largest)));
        if (e >= 4 || e <= -3) out.Exponent = e;
    }
    std::vector<double> shown(values.size());
    const double div = std::pow(10.0, out.Exponent);
    for (std::size_t k = 0; k < values.size(); ++k) shown[k] = values[k] / div;
    const int decimals = DecimalsFor(shown);
    for (double x : shown) {
        if (!std::isfinite(x)) {
            out.Text.emplace_back();
            continue;
        }
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(x));
        // A value that rounds to zero prints without a sign.
        const bool zero = std::all_of(buf, buf + std::char_traits<char>::length(buf),
                                      [](char c) { return c == '0' || c == '.'; });
        out.Text.push_back((x < 0 && !zero ? std::string(Minus) : std::string()) + buf);
    }
    return out;
}

std::string PowerOfTenNote(int exponent) {
    if (exponent == 0) return "";
    return "\xC3\x97" "10" + Superscript(exponent);  // "×10" and the superscript
}
