#pragma once
// Classic-window sums kept up to date as the window slides, so that the cost
// per evaluation point does not grow with the smoothing factor.
//
// The field axis is cut into columns about one field step wide, centred on
// the lattice the fields were measured on. Each column holds the sums of its
// points on the FORCs of the current strip (those with |HR - HR0| <= w): going
// to the next strip only takes out the FORCs that leave the window and adds
// those that enter it. Along a strip the window's sums are a running sum over
// the columns that lie wholly inside [H0 - w, H0 + w]; a column the window
// edge cuts through (rare on a lattice, where edges fall between the
// columns' points) is taken point by point. Sums stay in coordinates local
// to each column and to the window, so no large offsets are subtracted.
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/smoothing_points.h"
#include "engine/smoothing_sums.h"

struct ColumnGrid {
    double Base = 0;   // field at the centre of column 0
    double Width = 0;  // field width of a column
    uint32_t K = 0;    // number of columns
    // Field extent of each column's points; the centre when it has none.
    std::vector<double> Min, Max;

    double Centre(uint32_t k) const { return Base + Width * k; }
    uint32_t Column(double H) const {
        const double c = std::floor((H - Base) / Width + 0.5);
        if (!(c > 0)) return 0;
        if (c >= K) return K - 1;
        return static_cast<uint32_t>(c);
    }
};

// Columns one field step wide, unless that would make more than maxColumns.
ColumnGrid MakeColumnGrid(const PreparedPoints& p, uint32_t maxColumns);

class ColumnSweep {
public:
    ColumnSweep(const PreparedPoints& p, const ColumnGrid& g, double w);
    // The sums of the window |H - H0| <= w, |HR - HR0| <= w, centred on (H0, HR0).
    void Sums(double H0, double HR0, WindowSums& out);

private:
    void EnterStrip(double HR0);
    void AddForc(uint32_t u, double sign);
    void AddColumn(uint32_t k, double H0, double sign);
    void PlaceRun(double H0, double lo, double hi);
    void AddPartial(uint32_t k, double lo, double hi, double H0, WindowSums& out) const;

    const PreparedPoints& p_;
    const ColumnGrid& g_;
    const double w_, inv_;
    std::vector<WindowSums> cols_;  // sums of each column, x about its centre, y about Y_
    bool inStrip_ = false;
    double Y_ = 0;                    // reversal field of the current strip
    uint32_t u0_ = 0, u1_ = 0;        // FORCs held in the columns
    uint32_t span0_ = 0, span1_ = 0;  // columns that may hold points
    bool runValid_ = false;
    WindowSums run_;  // sums of the full columns [rA_, rB_), x about runAt_
    double runAt_ = 0;
    uint32_t rA_ = 0, rB_ = 0;
    // The first column at or past the window's left edge; the first past its right.
    uint32_t kA_ = 0, kB_ = 0;
};
