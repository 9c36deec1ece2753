// Growing the seeds of the signal region by one window, on a raster.
#include "engine/smoothing_region.h"

#include <algorithm>
#include <cmath>

namespace {

// Every raster cell within r cells of a marked one along a line of n cells
// at the given stride becomes marked: a running count of the marks in the
// window [i - r, i + r].
void Dilate(std::vector<uint8_t>& m, size_t first, size_t n, size_t stride, size_t r,
            std::vector<uint8_t>& line) {
    line.resize(n);
    for (size_t i = 0; i < n; ++i) line[i] = m[first + i * stride];
    size_t count = 0;
    for (size_t i = 0; i < std::min(n, r); ++i) count += line[i];
    for (size_t i = 0; i < n; ++i) {
        if (i + r < n) count += line[i + r];
        if (i > r) count -= line[i - r - 1];
        m[first + i * stride] = count > 0;
    }
}

}  // namespace

std::vector<uint8_t> GrowRegion(const std::vector<double>& H, const std::vector<double>& R,
                                const std::vector<uint8_t>& seed, double reach, double h) {
    const size_t n = std::min({H.size(), R.size(), seed.size()});
    std::vector<uint8_t> in(n, 0);
    double hLo = INFINITY, hHi = -INFINITY, rLo = INFINITY, rHi = -INFINITY;
    for (size_t i = 0; i < n; ++i) {
        hLo = std::min(hLo, H[i]), hHi = std::max(hHi, H[i]);
        rLo = std::min(rLo, R[i]), rHi = std::max(rHi, R[i]);
    }
    if (n == 0 || !(h > 0) || !std::isfinite(hHi - hLo) || !std::isfinite(rHi - rLo)) return in;
    // The step grows until the raster stays within its bound, however small h.
    double step = h;
    auto cellsAt = [&](double s) { return ((hHi - hLo) / s + 2) * ((rHi - rLo) / s + 2); };
    if (cellsAt(step) > MaxRasterCells) step *= std::ceil(std::sqrt(cellsAt(step) / MaxRasterCells));
    while (cellsAt(step) > MaxRasterCells) step *= 2;
    const size_t nx = static_cast<size_t>((hHi - hLo) / step) + 2;
    const size_t ny = static_cast<size_t>((rHi - rLo) / step) + 2;
    auto at = [&](size_t i) {
        const size_t ix = static_cast<size_t>(std::floor((H[i] - hLo) / step + 0.5));
        const size_t iy = static_cast<size_t>(std::floor((R[i] - rLo) / step + 0.5));
        return std::min(iy, ny - 1) * nx + std::min(ix, nx - 1);
    };
    std::vector<uint8_t> m(nx * ny, 0);
    for (size_t i = 0; i < n; ++i)
        if (seed[i]) m[at(i)] = 1;
    // A little slack for a reach of whole steps; on a coarsened raster one
    // cell more, so that the rounding of the centres to it does not cut off
    // cells that lie just within reach.
    const size_t r = static_cast<size_t>(std::max(0.0, std::floor(reach / step + 0.01))) + (step > h ? 1 : 0);
    std::vector<uint8_t> line;
    for (size_t y = 0; y < ny; ++y) Dilate(m, y * nx, nx, 1, r, line);
    for (size_t x = 0; x < nx; ++x) Dilate(m, x, ny, nx, r, line);
    for (size_t i = 0; i < n; ++i) in[i] = m[at(i)];
    return in;
}
