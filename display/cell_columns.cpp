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
        if (continues) continue;
        // Each strip before this one has one column more than cells, and two joining columns.
        const uint32_t s = c.Strips();
        c.FirstCell.push_back(k);
        c.FirstCol.push_back(k + 3 * s);
    }
    const uint32_t strips = c.Strips();
    c.Columns = strips ? cells + 3 * strips - 2 : 0;
    return c;
}

void FillColumns(const CellColumns& c, ColumnValue what, const float* src, uint32_t from, uint32_t to,
                 float* out) {
    if (from >= to) return;
    const uint32_t per = PerColumn(what);
    // The strip of the first column asked for; the rest follow in order.
    uint32_t s = static_cast<uint32_t>(std::upper_bound(c.FirstCol.begin(), c.FirstCol.end(), from / per) -
                                       c.FirstCol.begin()) - 1;
    for (uint32_t i = from; i < to; ++i) {
        const uint32_t col = i / per;
        while (s + 1 < c.Strips() && col >= c.FirstCol[s + 1]) ++s;
        const uint32_t j = col - c.FirstCol[s];  // column within the strip
        const uint32_t n = c.CellsIn(s);
        // The corner vertices of column j: cell j's left corners, or the
        // right corners of the strip's last cell. The joining columns take
        // the strip's last f corner, then the next strip's first g corner.
        uint32_t g, f;  // vertex indices into src
        if (j < n) {
            g = 6 * (c.FirstCell[s] + j) + 1;
            f = g - 1;
        } else if (j == n) {
            f = 6 * (c.FirstCell[s] + n - 1) + 4;
            g = f - 2;
        } else if (j == n + 1) {
            f = g = 6 * (c.FirstCell[s] + n - 1) + 4;
        } else {
            f = g = 6 * c.FirstCell[s + 1] + 1;
        }
        switch (what) {
            case ColumnValue::Field:
                out[i - from] = src[g];
                break;
            case ColumnValue::Corner:
                out[i - from] = src[i % 2 == 0 ? g : f];
                break;
            case ColumnValue::Density:
                // The cell left of the column; a strip's first column and the
                // joining ones colour no visible triangle.
                out[i - from] = src[6 * (c.FirstCell[s] + (j == 0 ? 0 : std::min(j, n) - 1))];
                break;
        }
    }
}
