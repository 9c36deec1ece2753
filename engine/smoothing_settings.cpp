// The smoothing settings: the script form of "SetGlobal Smoothing", its
// checks, and the live step of key G.
#include <charconv>
#include <cmath>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/smoothing.h"

namespace {

// ParseSmoothing splits the script words, reads them into a local settings object and passes that
// through CheckSmoothing, so its caller's settings change only when everything is valid.
// SmoothingScriptForm writes the same word order back. StepSmoothing changes the factor by one and
// adjusts the other values so that valid settings stay within the limits CheckSmoothing sets.
// Errors are returned as text, with an empty string for success.
std::string Quoted(const std::string& w) { return "\"" + w + "\""; }

// A whole number of digits only: "5", "12"; no sign, point or exponent.
bool ReadFactor(const std::string& w, int& out) {
    // At most three digits keeps v at 999 or below, so it cannot overflow; the real upper limit is
    // the caller's to test.
    if (w.empty() || w.size() > 3) return false;
    int v = 0;
    for (char c : w) {
        if (c < '0' || c > '9') return false;
        v = 10 * v + (c - '0');
    }
    out = v;
    return true;
}

// A finite decimal number, the whole word ("0.25", "+2", "1e-1").
bool ReadNumber(const std::string& w, float& out) {
    const char* first = w.data();
    const char* last = w.data() + w.size();
    // from_chars accepts a leading minus but not a plus.
    if (first != last && *first == '+') ++first;
    double v = 0;
    const auto r = std::from_chars(first, last, v);
    // Comparing r.ptr with last refuses trailing text such as "2x"; isfinite refuses "inf" and
    // "nan", which from_chars accepts.
    if (r.ec != std::errc() || r.ptr != last || !std::isfinite(v)) return false;
    out = static_cast<float>(v);
    // A value such as 1e39 is finite as a double but not as a float, so the narrowed result is
    // tested again.
    return std::isfinite(out);
}

// to_chars without a precision gives the fewest digits that identify the float, so 0.1f is written
// as 0.1 and not as a long expansion.
std::string Shortest(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string CheckSmoothing(const SmoothingSettings& s) {
    if (s.SF < 0 || s.SF > MaxSmoothingFactor)
        return "Smoothing: the smoothing factor " + std::to_string(s.SF) + " is not within 0 to " +
               std::to_string(MaxSmoothingFactor);
    // The four window values are ignored, and so not checked, when the window is not variable.
    if (!s.Variable) return "";
    if (s.SF < 1) return "Smoothing: variable smoothing needs a far value S of 1 to 20, not 0";
    const float S = static_cast<float>(s.SF);
    const struct {
        const char* name;
        float v;
    } axes[] = {{"Sc0", s.Sc0}, {"Sb0", s.Sb0}};
    // Written as a negated range so that NaN fails too. With SF = 1 both values must be exactly 1.
    for (const auto& a : axes)
        if (!(a.v >= 1 && a.v <= S))
            return std::string("Smoothing: ") + a.name + " " + Shortest(a.v) +
                   " is not within 1 and the far value " + std::to_string(s.SF);
    const struct {
        const char* name;
        float v;
    } growth[] = {{"Lc", s.Lc}, {"Lb", s.Lb}};
    // Zero growth is allowed; infinity passes the first comparison and needs its own test.
    for (const auto& g : growth)
        if (!(g.v >= 0) || !std::isfinite(g.v))
            return std::string("Smoothing: the growth ") + g.name + " " + Shortest(g.v) +
                   " is not a number of at least 0";
    return "";
}

std::string ParseSmoothing(const std::string& values, SmoothingSettings& out) {
    std::istringstream is(values);
    std::vector<std::string> w;
    for (std::string word; is >> word;) w.push_back(word);
    if (w.empty()) return "Smoothing: no smoothing factor given";
    SmoothingSettings s;
    if (!ReadFactor(w[0], s.SF) || s.SF > MaxSmoothingFactor)
        return "Smoothing: " + Quoted(w[0]) + " is not a smoothing factor (a whole number 0 to 20)";
    if (w.size() > 1) {
        if (w[1] != "Vary")
            return "Smoothing: " + Quoted(w[1]) + " after the factor " + w[0] + " should be Vary";
        // The factor and Vary are not counted: "5 Vary 1 1" reports 2 numbers read.
        if (w.size() < 6)
            return "Smoothing: " + w[0] + " Vary needs four numbers Sc0 Sb0 Lc Lb, read " +
                   std::to_string(w.size() - 2);
        if (w.size() > 6) return "Smoothing: " + Quoted(w[6]) + " after Lb is one word too many";
        s.Variable = true;
        const char* names[] = {"Sc0", "Sb0", "Lc", "Lb"};
        float* fields[] = {&s.Sc0, &s.Sb0, &s.Lc, &s.Lb};
        // names and fields run in parallel and must keep the order in which SmoothingScriptForm
        // writes the values.
        for (int i = 0; i < 4; ++i)
            if (!ReadNumber(w[2 + i], *fields[i]))
                return "Smoothing: " + Quoted(w[2 + i]) + " for " + names[i] + " is not a number";
    }
    const std::string bad = CheckSmoothing(s);
    if (!bad.empty()) return bad;
    out = s;
    return "";
}

std::string SmoothingScriptForm(const SmoothingSettings& s) {
    std::string f = std::to_string(s.SF);
    if (!s.Variable) return f;
    return f + " Vary " + Shortest(s.Sc0) + " " + Shortest(s.Sb0) + " " + Shortest(s.Lc) + " " +
           Shortest(s.Lb);
}

// Stepping up needs no adjustment, as a larger far value cannot put Sc0 or Sb0 out of range. At
// either limit the settings come back unchanged.
SmoothingSettings StepSmoothing(SmoothingSettings s, bool up) {
    if (up) {
        if (s.SF < MaxSmoothingFactor) ++s.SF;
        return s;
    }
    if (s.SF == 0) return s;
    --s.SF;
    if (!s.Variable) return s;
    // CheckSmoothing refuses a variable window with factor 0, so the last step down returns the
    // default settings and drops the window values.
    if (s.SF == 0) return SmoothingSettings{};
    const float S = static_cast<float>(s.SF);
    // Stepping from 5 to 4 with Sc0 = 4.5 lowers Sc0 to 4; stepping up again does not restore 4.5.
    if (s.Sc0 > S) s.Sc0 = S;
    if (s.Sb0 > S) s.Sb0 = S;
    return s;
}
