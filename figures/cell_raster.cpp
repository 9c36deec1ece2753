// Point-sampling scan of the density's cells.
#include "figures/cell_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/work_threads.h"

namespace {

// Rows a thread of the scan is worth from: a band of a large page holds
// tens of thousands of pixels.
constexpr std::size_t RowsPerThread = 32;

struct V {
    double x, y;
};

// Twice the signed area of the triangle a b p: which side of a->b p is on.
inline double Side(V a, V b, V p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }

// The rows Row0 .. Row1 - 1 of the image: what one thread scans.
struct Rows {
    int Row0, Row1;
};

// Pixel centres (i + 0.5, j + 0.5) inside the convex polygon v (n corners
// of one winding, positive area), tested against each edge. A centre on an
// edge belongs to both cells there; the later one keeps it.
void ScanConvex(const V* v, int n, uint32_t colour, CellImage& im, Rows rows) {
    double x0 = v[0].x, x1 = v[0].x, y0 = v[0].y, y1 = v[0].y;
    for (int k = 1; k < n; ++k) {
        x0 = std::min(x0, v[k].x), x1 = std::max(x1, v[k].x);
        y0 = std::min(y0, v[k].y), y1 = std::max(y1, v[k].y);
    }
    // Clamped before the conversion, so that far corners give no overflow.
    const int i0 = std::max(0, static_cast<int>(std::ceil(std::max(x0 - 0.5, -1.0))));
    const int i1 = std::min(im.Width - 1, static_cast<int>(std::floor(std::min(x1 - 0.5, double(im.Width)))));
    if (i0 > i1) return;
    const int j0 = std::max(rows.Row0, static_cast<int>(std::ceil(std::max(y0 - 0.5, -1.0))));
    const int j1 = std::min(rows.Row1 - 1, static_cast<int>(std::floor(std::min(y1 - 0.5, double(im.Height)))));
    for (int j = j0; j <= j1; ++j) {
        uint32_t* row = im.Pixels + static_cast<std::ptrdiff_t>(j) * im.Stride;
        for (int i = i0; i <= i1; ++i) {
            const V p{i + 0.5, j + 0.5};
            bool inside = true;
            for (int k = 0; k < n && inside; ++k) inside = Side(v[k], v[(k + 1) % n], p) >= 0;
            if (inside) row[i] = colour;
        }
    }
}

void ScanTriangle(V a, V b, V c, uint32_t colour, CellImage& im, Rows rows) {
    const double area = Side(a, b, c);
    if (!(area != 0) || !std::isfinite(area)) return;
    if (area < 0) std::swap(b, c);
    const V v[3] = {a, b, c};
    ScanConvex(v, 3, colour, im, rows);
}

// A convex quadrilateral in one scan; any other as two triangles.
void ScanQuad(V* v, uint32_t colour, CellImage& im, Rows rows) {
    double turn[4];
    for (int k = 0; k < 4; ++k) turn[k] = Side(v[k], v[(k + 1) % 4], v[(k + 2) % 4]);
    const bool left = turn[0] > 0 && turn[1] > 0 && turn[2] > 0 && turn[3] > 0;
    const bool right = turn[0] < 0 && turn[1] < 0 && turn[2] < 0 && turn[3] < 0;
    if (left || right) {
        if (right) std::swap(v[1], v[3]);
        ScanConvex(v, 4, colour, im, rows);
        return;
    }
    ScanTriangle(v[0], v[1], v[2], colour, im, rows);
    ScanTriangle(v[0], v[2], v[3], colour, im, rows);
}

}  // namespace

void ScanCells(const std::vector<FigureCell>& cells, double saturation, const std::vector<uint32_t>& colours,
               CellImage& im) {
    if (!im.Pixels || im.Width <= 0 || im.Height <= 0 || colours.size() < 2 || !(saturation > 0)) return;
    const double sx = im.Width / (im.HcMax - im.HcMin), sy = im.Height / (im.HbMax - im.HbMin);
    if (!std::isfinite(sx) || !std::isfinite(sy)) return;
    const double top = double(colours.size() - 1);
    // Bands of rows on every core, each taking the cells in their order: a
    // pixel gets the colour it gets in one scan of the whole image. Each
    // band places the cells itself (a placed copy of a million cells, made
    // once, took longer in page faults than the bands take to place them).
    const unsigned bands = PartsFor(static_cast<std::size_t>(im.Height), RowsPerThread);
    RunParts(bands, [&](unsigned part) {
        const Rows rows{static_cast<int>(static_cast<long long>(im.Height) * part / bands),
                        static_cast<int>(static_cast<long long>(im.Height) * (part + 1) / bands)};
        // The band's own span of y with a margin: cells outside it pass at once.
        const double yLo = rows.Row0 - 0.5, yHi = rows.Row1 + 0.5;
        for (const FigureCell& cell : cells) {
            V v[4];
            bool above = true, below = true;
            for (int k = 0; k < 4; ++k) {
                v[k].y = im.Height - (cell.Hb[k] - im.HbMin) * sy;
                above = above && v[k].y < yLo;
                below = below && v[k].y > yHi;
            }
            if (above || below || std::isnan(cell.Value)) continue;
            bool finite = true;
            for (int k = 0; k < 4; ++k) {
                v[k].x = (cell.Hc[k] - im.HcMin) * sx;
                finite = finite && std::isfinite(v[k].x) && std::isfinite(v[k].y);
            }
            if (!finite) continue;
            const double t = std::clamp(cell.Value / saturation, -1.0, 1.0);
            const uint32_t colour = colours[static_cast<std::size_t>((t + 1) / 2 * top + 0.5)];
            ScanQuad(v, colour, im, rows);
        }
    });
}
