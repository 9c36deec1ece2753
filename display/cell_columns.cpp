// Finding the strips of shared columns and filling the column arrays.
#include "display/cell_columns.h"

#include <algorithm>

CellColumns FindCellColumns(const float* HI, const float* HR, uint32_t cells) {
    CellColumns c;
    c.Cells = cells;
    for (uint32_t k = 0; k < cells; ++k) {
        const uint32_t v = 6 * k, u = v - 6;  // this cell and the one before
        const bool continues = k > 0 && HI[v] == HI[u + 4] && HI[v + 1] == HI[u + 2] &&
                               HR[v] == HR[u + 4] && HR[v + 1] == HR[u + 2];
        if (!continues) {
            c.FirstCell.push_back(k);
            c.FirstCol.push_back(k + c.Strips());
            c.First.push_back(static_cast<int32_t>(2 * (k + c.Strips())));
            c.Count.push_back(2);
        }
        c.Count.back() += 2;
    }
    c.Columns = cells + c.Strips();
    return c;
}

void FillColumns(const CellColumns& c, ColumnValue what, const float* src, uint32_t from, uint32_t to,
                 float* out) {
    const uint32_t per = PerColumn(what);
    // The strip of the first column asked for; the rest follow in order.
    uint32_t col = from / per;
    uint32_t s = static_cast<uint32_t>(std::upper_bound(c.FirstCol.begin(), c.FirstCol.end(), col) -
                                       c.FirstCol.begin()) - 1;
    for (uint32_t i = from; i < to;) {
        col = i / per;
        while (s + 1 < c.Strips() && col >= c.FirstCol[s + 1]) ++s;
        const uint32_t j = col - c.FirstCol[s];  // column within the strip
        const uint32_t cellsInStrip = static_cast<uint32_t>(c.Count[s]) / 2 - 1;
        // Left corners of cell j, or the right corners of the strip's last cell.
        const bool right = j == cellsInStrip;
        const uint32_t v = 6 * (c.FirstCell[s] + (right ? j - 1 : j));
        switch (what) {
            case ColumnValue::Field:
                out[i - from] = src[right ? v + 4 : v];
                ++i;
                break;
            case ColumnValue::Corner:
                if (i % 2 == 0) {
                    out[i - from] = src[right ? v + 2 : v + 1];  // g corner
                } else {
                    out[i - from] = src[right ? v + 4 : v];  // f corner
                }
                ++i;
                break;
            case ColumnValue::Density:
                out[i - from] = src[6 * (c.FirstCell[s] + (j == 0 ? 0 : j - 1))];
                ++i;
                break;
        }
    }
}
