// Proportions by least squares on the faces of the simplex.
#include "engine/unmixing.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

// The point of the affine hull of the chosen vertices nearest p, as its
// weights (summing to one); false when the chosen vertices are degenerate.
bool NearestOnFace(const std::vector<std::vector<double>>& v, const std::vector<std::size_t>& face,
                   const std::vector<double>& p, std::vector<double>& w) {
    const std::size_t d = p.size(), f = face.size();
    const std::vector<double>& last = v[face.back()];
    w.assign(f, 0);
    if (f == 1) {
        w[0] = 1;
        return true;
    }
    Eigen::MatrixXd a(d, f - 1);
    Eigen::VectorXd b(d);
    for (std::size_t r = 0; r < d; ++r) {
        b(r) = p[r] - last[r];
        for (std::size_t c = 0; c + 1 < f; ++c) a(r, c) = v[face[c]][r] - last[r];
    }
    const auto qr = a.colPivHouseholderQr();
    if (qr.rank() < static_cast<Eigen::Index>(f - 1)) return false;
    const Eigen::VectorXd x = qr.solve(b);
    double rest = 1;
    for (std::size_t c = 0; c + 1 < f; ++c) w[c] = x(c), rest -= x(c);
    w[f - 1] = rest;
    return true;
}

}  // namespace

std::string CheckSimplex(const std::vector<std::vector<double>>& v) {
    const std::size_t k = v.size();
    if (k < 2) return "give two end-members at least";
    for (const auto& p : v)
        if (p.size() != k - 1) return std::to_string(k) + " end-members need " + std::to_string(k - 1) + " coordinates each";
    std::vector<std::size_t> all(k);
    std::iota(all.begin(), all.end(), 0);
    std::vector<double> w;
    if (!NearestOnFace(v, all, v[0], w)) return "the end-members lie on one line or plane: they make no simplex";
    return "";
}

Mixture MixtureOf(const std::vector<std::vector<double>>& v, const std::vector<double>& p) {
    // Every face (a subset of the vertices) in turn: the nearest point of
    // its affine hull counts when its weights are all non-negative. The
    // simplexes here have a handful of vertices, so the 2^K faces are few.
    const std::size_t k = v.size();
    Mixture best;
    best.Proportions.assign(k, 0);
    double bestDist = std::numeric_limits<double>::infinity();
    std::vector<double> w;
    for (unsigned long mask = 1; mask < (1ul << k); ++mask) {
        std::vector<std::size_t> face;
        for (std::size_t i = 0; i < k; ++i)
            if (mask & (1ul << i)) face.push_back(i);
        if (!NearestOnFace(v, face, p, w)) continue;
        if (*std::min_element(w.begin(), w.end()) < -1e-12) continue;
        double d2 = 0;
        for (std::size_t r = 0; r < p.size(); ++r) {
            double q = 0;
            for (std::size_t c = 0; c < face.size(); ++c) q += w[c] * v[face[c]][r];
            d2 += (p[r] - q) * (p[r] - q);
        }
        if (d2 < bestDist * (1 - 1e-12)) {
            bestDist = d2;
            std::fill(best.Proportions.begin(), best.Proportions.end(), 0);
            for (std::size_t c = 0; c < face.size(); ++c) best.Proportions[face[c]] = std::max(0.0, w[c]);
        }
    }
    best.Outside = std::sqrt(bestDist);
    return best;
}

std::vector<std::size_t> HullVertices(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<std::size_t> idx(std::min(x.size(), y.size()));
    std::iota(idx.begin(), idx.end(), 0);
    std::sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return x[a] < x[b] || (x[a] == x[b] && y[a] < y[b]); });
    idx.erase(std::unique(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return x[a] == x[b] && y[a] == y[b]; }),
              idx.end());
    if (idx.size() <= 2) return idx;
    auto cross = [&](std::size_t o, std::size_t a, std::size_t b) {
        return (x[a] - x[o]) * (y[b] - y[o]) - (y[a] - y[o]) * (x[b] - x[o]);
    };
    // Andrew's monotone chain: the lower hull, then the upper.
    std::vector<std::size_t> h(2 * idx.size());
    std::size_t n = 0;
    for (std::size_t i = 0; i < idx.size(); ++i) {
        while (n >= 2 && cross(h[n - 2], h[n - 1], idx[i]) <= 0) --n;
        h[n++] = idx[i];
    }
    for (std::size_t i = idx.size() - 1, lower = n + 1; i-- > 0;) {
        while (n >= lower && cross(h[n - 2], h[n - 1], idx[i]) <= 0) --n;
        h[n++] = idx[i];
    }
    h.resize(n - 1);
    return h;
}
