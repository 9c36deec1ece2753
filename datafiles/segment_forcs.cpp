#include "datafiles/segment_forcs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "datafiles/data_line.h"

namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A whole number of digits between blanks, the whole of [b, e).
bool WholeNumber(const char* b, const char* e, uint64_t& v) {
    while (b < e && Blank(*b)) ++b;
    while (e > b && Blank(e[-1])) --e;
    if (b == e || e - b > 18) return false;
    const std::from_chars_result got = std::from_chars(b, e, v);
    return got.ec == std::errc() && got.ptr == e;
}

}  // namespace

std::string ParseSegmentRow(const char* b, const char* e, SegmentRow& row) {
    static const char* const names[] = {"segment number", "averaging time", "initial field", "field increment",
                                        "final field",    "pause",          "final index"};
    const char* field[7];
    const char* end[7];
    int n = 0;
    for (const char* p = b;; ++n) {
        if (n == 7) return "more than the 7 columns of a segment row";
        const char* comma = std::find(p, e, ',');
        field[n] = p;
        end[n] = comma;
        if (comma == e) {
            ++n;
            break;
        }
        p = comma + 1;
    }
    if (n < 7) return std::to_string(n) + " columns where a segment row has 7";
    uint64_t number = 0;
    if (!WholeNumber(field[0], end[0], number) || number > UINT32_MAX)
        return std::string(names[0]) + " is not a whole number";
    if (!WholeNumber(field[6], end[6], row.FinalIndex)) return std::string(names[6]) + " is not a whole number";
    row.Number = static_cast<uint32_t>(number);
    float* values[] = {&row.Averaging, &row.Initial, &row.Increment, &row.Final, &row.Pause};
    for (int i = 0; i < 5; ++i) {
        const char* p = field[i + 1];
        if (!ParseNumber(p, end[i + 1], *values[i]) || p != end[i + 1])
            return std::string(names[i + 1]) + " is not a finite number";
    }
    return "";
}

std::string CheckSegmentOrder(const SegmentRow& row, uint32_t expectedNumber, uint64_t previousIndex) {
    if (row.Number != expectedNumber)
        return "segment " + std::to_string(row.Number) + " out of order, segment " + std::to_string(expectedNumber) +
               " expected";
    if (row.FinalIndex < previousIndex)
        return "final index " + std::to_string(row.FinalIndex) + " below the " + std::to_string(previousIndex) +
               " of the segment before";
    return "";
}

namespace {

float Median(std::vector<float> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// The one reading of segment s.
float OneH(const SegmentData& d, std::size_t s) { return d.H[d.Segments[s].First]; }

// A calibration reading is alone in its segment and a ramp follows it.
bool RampFollows(const SegmentData& d, std::size_t s) {
    return s + 1 == d.Segments.size() || d.Segments[s + 1].Count == 0;
}

}  // namespace

SegmentForcs MakeSegmentForcs(const SegmentData& d) {
    SegmentForcs out;
    const std::size_t n = d.Segments.size();
    float span = 0;
    for (float h : d.H) span = std::max(span, std::fabs(h));
    // Commanded fields come back within the magnet's residual field, a few
    // thousandths of the range: so do the calibration and the zero field.
    const float tol = 2e-3f * span;

    std::vector<float> calFields;
    std::size_t single = 0, zeros = 0;
    for (std::size_t s = 0; s < n; ++s) {
        if (d.Segments[s].Count != 1) continue;
        ++single;
        if (RampFollows(d, s)) calFields.push_back(OneH(d, s));
        // A return to zero follows a step out to a field.
        if (s > 0 && d.Segments[s - 1].Count == 1 && std::fabs(OneH(d, s)) <= tol &&
            std::fabs(OneH(d, s - 1)) > tol)
            ++zeros;
    }
    out.HCal = Median(calFields);
    out.Remanence = single > 0 && 4 * zeros >= single;
    auto isCalibration = [&](std::size_t s) {
        return !calFields.empty() && RampFollows(d, s) && std::fabs(OneH(d, s) - out.HCal) <= tol;
    };

    const float nan = std::numeric_limits<float>::quiet_NaN();
    float pendingCal = nan;
    bool inForc = false;
    bool haveStep = false;  // remanence: an in-field reading waits for its return to zero
    float stepH = 0, stepM = 0;
    auto startForc = [&] {
        out.Start.push_back(static_cast<uint32_t>(out.H.size()));
        out.Calibration.push_back(pendingCal);
        pendingCal = nan;
        inForc = true;
    };
    for (std::size_t s = 0; s < n; ++s) {
        const Segment& seg = d.Segments[s];
        if (seg.Count == 0) continue;  // a ramp
        if (seg.Count == 1 && isCalibration(s)) {
            pendingCal = d.M[seg.First];
            inForc = false;
            haveStep = false;
            continue;
        }
        const float h = d.H[seg.First], m = d.M[seg.First];
        if (out.Remanence) {
            // Steps out and returns to zero alternate: the reading after a
            // step is its return (a reversal field near zero is a step all
            // the same), unless it lies away from zero and so is a step.
            if (seg.Count != 1) {
                out.LeftOut += seg.Count;
            } else if (haveStep && std::fabs(h) <= tol) {
                out.H.push_back(stepH);
                out.M.push_back(m);
                out.MInField.push_back(stepM);
                haveStep = false;
            } else {
                if (haveStep) ++out.LeftOut;  // a step without its return
                // A field below the FORC's last one begins the next FORC.
                if (!inForc || (out.Start.back() < out.H.size() && h < out.H.back() - tol)) startForc();
                haveStep = true;
                stepH = h;
                stepM = m;
            }
            continue;
        }
        if (seg.Count == 1) {
            startForc();  // the reversal point
            out.H.push_back(h);
            out.M.push_back(m);
            continue;
        }
        if (!inForc) {
            out.LeftOut += seg.Count;
            continue;
        }
        uint32_t i = seg.First;
        // The join: this segment's first reading is the last one's field again.
        const float join = std::max(tol, 0.25f * std::fabs(d.H[seg.First + 1] - h));
        if (out.H.size() > out.Start.back() && std::fabs(h - out.H.back()) <= join) {
            ++i;
            ++out.Joins;
        }
        for (; i < seg.First + seg.Count; ++i) {
            out.H.push_back(d.H[i]);
            out.M.push_back(d.M[i]);
        }
    }
    out.Start.push_back(static_cast<uint32_t>(out.H.size()));

    std::vector<float> steps;
    for (std::size_t f = 0; f + 1 < out.Start.size(); ++f)
        if (out.Start[f + 1] - out.Start[f] >= 2) steps.push_back(out.H[out.Start[f] + 1] - out.H[out.Start[f]]);
    out.Step = Median(steps);
    return out;
}
