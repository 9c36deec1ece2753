/*
 * Chooses the (Hc, Hb) box a diagram shows and cuts a regular grid down to it. A box comes from
 * the header limits, from the defined nodes of the grid when the header gives no usable box, or
 * from a text the user typed. Each way ends in a FieldWindow whose default NaN limits mean that
 * there is none, so callers test Valid() before using it. CropGrid takes such a box and copies the
 * nodes inside into a new grid, leaving its input as it was.
 */
#include "engine/field_window.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "core/field_units.h"

// A single NaN limit fails Valid(), and then the whole box is given up rather than handed on half
// filled.
FieldWindow WindowOfHeader(const HeaderLimits& h) {
    FieldWindow w;
    w.HcMin = h.Hc1;
    w.HcMax = h.Hc2;
    w.HbMin = h.Hb1;
    w.HbMax = h.Hb2;
    return w.Valid() ? w : FieldWindow{};
}

namespace {

// Lowest and highest defined node of column i, as node indices; false when none.
bool ColumnSpan(const RegularGrid& g, uint32_t i, uint32_t& lo, uint32_t& hi) {
    // Undefined nodes between lo and hi do not end the span. Without a defined node lo and hi stay
    // untouched, so the caller must look at the result first.
    bool any = false;
    for (uint32_t j = 0; j < g.NHb; ++j) {
        if (std::isnan(g.At(i, j))) continue;
        if (!any) lo = j;
        hi = j;
        any = true;
    }
    return any;
}

}  // namespace

FieldWindow WindowOfGrid(const RegularGrid& g) {
    FieldWindow w;
    if (g.NHc == 0 || g.NHb == 0 || !(g.Step > 0)) return w;
    double bLo = INFINITY, bHi = -INFINITY, cHi = -INFINITY;
    for (uint32_t i = 0; i < g.NHc; ++i) {
        uint32_t lo = 0, hi = 0;
        if (!ColumnSpan(g, i, lo, hi)) continue;
        bLo = std::min(bLo, g.Hb(lo));
        bHi = std::max(bHi, g.Hb(hi));
        cHi = std::max(cHi, g.Hc(i));
    }
    // bLo is still infinite when no column had a defined node.
    if (!std::isfinite(bLo)) return w;
    w.HcMin = 0;
    const double half = g.Step / 2;
    if (bLo < 0 && bHi > 0) {
        // Hb as far about zero as the data reach on both sides; Hc as far as
        // a defined node stands inside that band: nothing measured is cut.
        const double reach = std::min(-bLo, bHi);
        // The node that set reach lies inside the band itself, so at least one defined node is
        // found. With Step 2 and defined nodes from Hb = -10 to 6, reach is 6 and the box runs
        // from -7 to 7.
        double hc = -INFINITY;
        for (uint32_t i = 0; i < g.NHc; ++i)
            for (uint32_t j = 0; j < g.NHb; ++j)
                if (!std::isnan(g.At(i, j)) && std::fabs(g.Hb(j)) <= reach) hc = std::max(hc, g.Hc(i));
        w.HcMax = hc + half;
        w.HbMin = -reach - half;
        w.HbMax = reach + half;
        return w.Valid() ? w : FieldWindow{};
    }
    // Nothing about zero: the whole extent.
    w.HcMax = std::max(cHi + half, g.Step);
    // The half step on each side gives even a single row of nodes a box with some height.
    w.HbMin = bLo - half;
    w.HbMax = bHi + half;
    return w.Valid() ? w : FieldWindow{};
}

FieldWindow MeasuredWindow(const HeaderLimits& h, const RegularGrid& g) {
    const FieldWindow w = WindowOfHeader(h);
    // The two sources are never mixed: one missing header limit hands all four over to the grid.
    return w.Valid() ? w : WindowOfGrid(g);
}

RegularGrid CropGrid(const RegularGrid& g, const FieldWindow& w) {
    if (!w.Valid() || g.NHc == 0 || g.NHb == 0 || !(g.Step > 0)) return g;
    // Without the slack, rounding in the division could lose a node that lies exactly on the
    // window's edge.
    const double slack = g.Step * 1e-3;
    // Index of the first node at or above lo. With origin 0 and Step 2, lo = 3 gives 2 (the node
    // at 4), and lo = 4 gives 2 as well. The clamp comes before the cast, since a negative double
    // has no defined value as uint32_t.
    auto first = [&](double origin, double lo, uint32_t n) {
        const double k = std::ceil((lo - slack - origin) / g.Step);
        return static_cast<uint32_t>(std::clamp(k, 0.0, double(n)));
    };
    // One past the last node at or below hi, so that the difference of the two indices is the
    // count: hi = 8 on the same grid gives 5, nodes 2 to 4.
    auto past = [&](double origin, double hi, uint32_t n) {
        const double k = std::floor((hi + slack - origin) / g.Step) + 1;
        return static_cast<uint32_t>(std::clamp(k, 0.0, double(n)));
    };
    const uint32_t i0 = first(g.Hc0, w.HcMin, g.NHc), i1 = past(g.Hc0, w.HcMax, g.NHc);
    const uint32_t j0 = first(g.Hb0, w.HbMin, g.NHb), j1 = past(g.Hb0, w.HbMax, g.NHb);
    RegularGrid c;
    c.Step = g.Step;
    c.Hc0 = g.Hc(i0);
    c.Hb0 = g.Hb(j0);
    c.NHc = i1 > i0 ? i1 - i0 : 0;
    c.NHb = j1 > j0 ? j1 - j0 : 0;
    // A window beside the grid may leave nodes along one axis only; both counts go to zero so that
    // they agree with the empty Dens.
    if (c.NHc == 0 || c.NHb == 0) {
        c.NHc = c.NHb = 0;
        return c;
    }
    c.Dens.reserve(static_cast<std::size_t>(c.NHc) * c.NHb);
    // Hc runs fastest in Dens.
    for (uint32_t j = j0; j < j1; ++j)
        for (uint32_t i = i0; i < i1; ++i) c.Dens.push_back(g.At(i, j));
    return c;
}

namespace {

// One field of the text: a number with an optional unit, into the file's units.
bool ReadField(const std::string& text, int unitSystem, double& v) {
    if (text.empty()) return false;
    // strtod sets errno on a range error but does not clear it, so an older error would otherwise
    // be taken for this number's.
    errno = 0;
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE || !std::isfinite(d)) return false;
    // Everything after the number must be the unit exactly, case included: "50 mT" with a space is
    // refused.
    const std::string unit(end);
    double tesla = 0;  // of one unit; 0: the file's own unit
    if (unit == "T") tesla = 1;
    else if (unit == "mT") tesla = 1 / MilliteslaPerTesla;
    else if (unit == "Oe") tesla = 1 / OePerTesla;
    else if (unit == "kOe") tesla = 1e3 / OePerTesla;
    else if (!unit.empty()) return false;
    // The way goes through tesla: 50mT is 0.05 T, kept so for unit system 1 and turned into 500
    // for a file in Oe. A bare number passes unchanged.
    v = tesla == 0 ? d : d * tesla * (unitSystem == 1 ? 1.0 : OePerTesla);
    return std::isfinite(v);
}

// The unit after a number, "" when none.
std::string UnitOf(const std::string& text) {
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end ? std::string(end) : std::string();
}

// "LO:HI", the unit of HI also LO's when LO has none ("-50:50mT").
bool ReadPair(const std::string& text, int unitSystem, double& lo, double& hi) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return false;
    std::string first = text.substr(0, colon);
    const std::string second = text.substr(colon + 1);
    // "-50:50mT" becomes -50mT and 50mT. It does not work the other way: in "-50mT:50" the 50 is
    // read in the file's own unit.
    if (UnitOf(first).empty()) first += UnitOf(second);
    return ReadField(first, unitSystem, lo) && ReadField(second, unitSystem, hi);
}

}  // namespace

std::string ParseFieldWindow(const std::string& text, int unitSystem, FieldWindow& w) {
    const std::string form = "give HC1:HC2,HB1:HB2 in the file's field units or with a unit (Oe, kOe, mT, T)";
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) return form + ", not '" + text + "'";
    // Read into a local box, so w keeps its old value whenever an error is returned.
    FieldWindow r;
    if (!ReadPair(text.substr(0, comma), unitSystem, r.HcMin, r.HcMax) ||
        !ReadPair(text.substr(comma + 1), unitSystem, r.HbMin, r.HbMax))
        return form + ", not '" + text + "'";
    if (!(r.HcMax > r.HcMin) || !(r.HbMax > r.HbMin))
        return "each range must run from the lower to the higher field, not '" + text + "'";
    w = r;
    return "";
}
