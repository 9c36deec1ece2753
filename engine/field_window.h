#pragma once
// The field window of the FORC diagram and its exports: the (Hc, Hb) box the
// measurement was made on (the header's limits, else the part of the data
// where the density is defined), or one the user gives. Published FORC
// diagrams show that box; the points reach far beyond it into a triangle
// below it where few curves overlap.
#include <cmath>
#include <string>

#include "engine/regular_grid.h"

// A box of the (Hc, Hb) plane, in the data file's field units.
struct FieldWindow {
    double HcMin = NAN, HcMax = NAN, HbMin = NAN, HbMax = NAN;
    bool Valid() const {
        return std::isfinite(HcMin) && std::isfinite(HcMax) && std::isfinite(HbMin) && std::isfinite(HbMax) &&
               HcMax > HcMin && HbMax > HbMin;
    }
};

// The coercive- and bias-field limits a header announces (MicroMag Hc1,
// Hc2, Hb1, Hb2; Lake Shore 0, Max Hc, Min Hu, Max Hu), in the file's field
// units; NaN where the header has none.
struct HeaderLimits {
    float Hc1 = NAN, Hc2 = NAN, Hb1 = NAN, Hb2 = NAN;
};

// Which window the diagram, the grid export and the profiles use.
enum class RangeChoice { Full, Measured, Given };
struct FigureRange {
    RangeChoice Choice = RangeChoice::Full;  // Full: every point, as scripts have always drawn
    std::string Given;                       // with Choice Given: the ParseFieldWindow text, read in the data's units
};

// The header's box; invalid when a limit is missing or the limits are not
// in order.
FieldWindow WindowOfHeader(const HeaderLimits& h);

// The box where the density is defined: Hb symmetric about zero as far as
// the defined nodes reach on both sides, Hc from zero to the last defined
// node inside that band (the empty lower triangle of a FORC set is left out,
// nothing measured inside the band is cut); the whole extent of the defined
// nodes when none lie on both sides of zero. Invalid when no node is defined.
FieldWindow WindowOfGrid(const RegularGrid& g);

// The measured window: the header's box where it has one, else the grid's.
FieldWindow MeasuredWindow(const HeaderLimits& h, const RegularGrid& g);

// The nodes of g inside w (a step's thousandth of slack at the edges); the
// grid itself when w is invalid.
RegularGrid CropGrid(const RegularGrid& g, const FieldWindow& w);

// "HC1:HC2,HB1:HB2" in the file's field units, or each number with a unit
// (Oe, kOe, mT, T; fields as mu0 H, so 1 mT = 10 Oe): "0:100mT,-50:50mT",
// the unit of a pair's second number also the first's when it has none.
// unitSystem 0: the file's fields are in Oe, 1: in T. Returns "" or what is
// wrong with the text.
std::string ParseFieldWindow(const std::string& text, int unitSystem, FieldWindow& w);
