// The decomposition through Eigen's divide-and-conquer SVD.
#include "engine/forc_pca.h"

#include <Eigen/SVD>
#include <algorithm>
#include <cmath>

ForcPca DecomposeSet(const std::vector<std::vector<float>>& rows, unsigned keep) {
    ForcPca p;
    const std::size_t n = rows.size();
    // The comma operator sets Error first and then returns p with it.
    if (n < 2) return p.Error = "the set needs two diagrams at least", p;
    const std::size_t m = rows[0].size();
    if (m == 0) return p.Error = "the diagrams share no defined node", p;
    for (const auto& r : rows)
        if (r.size() != m) return p.Error = "the diagrams are not on one grid", p;
    Eigen::MatrixXd x(n, m);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) x(i, j) = rows[i][j];
    // The mean row is subtracted from every member, so the components describe differences between
    // diagrams, not their common shape.
    const Eigen::RowVectorXd mean = x.colwise().mean();
    x.rowwise() -= mean;
    // The members are few beside the nodes: the thin factors are n x n and n x m.
    Eigen::BDCSVD<Eigen::MatrixXd> svd(x, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const Eigen::VectorXd s = svd.singularValues();
    p.Mean.assign(mean.data(), mean.data() + m);
    double total = 0;
    for (Eigen::Index k = 0; k < s.size(); ++k) total += s(k) * s(k);
    // Mean is already filled here, so Reconstruct still gives the common diagram. The negated test
    // also catches a NaN total.
    if (!(total > 0)) return p.Error = "the diagrams are all the same: there is no variance to decompose", p;
    for (Eigen::Index k = 0; k < s.size(); ++k) {
        // The shares are of the total over all singular values, not just the kept ones: values 3
        // and 1 give 0.9 and 0.1.
        p.Singular.push_back(s(k));
        p.Explained.push_back(s(k) * s(k) / total);
    }
    // Centred rows add up to zero, so n members span at most n - 1 directions: 5 members with keep
    // = 10 leave 4 components.
    const unsigned k = std::min<unsigned>(keep, static_cast<unsigned>(std::min<std::size_t>(n - 1, m)));
    Eigen::MatrixXd u = svd.matrixU().leftCols(k), v = svd.matrixV().leftCols(k);
    p.Scores.assign(n, std::vector<double>(k));
    for (unsigned c = 0; c < k; ++c) {
        Eigen::Index at = 0;
        v.col(c).cwiseAbs().maxCoeff(&at);
        // The decomposition fixes each pair of columns of u and v only up to a common sign. Both
        // are flipped together, which leaves score times component, and so the rebuilt diagram,
        // unchanged.
        const double sign = v(at, c) < 0 ? -1 : 1;
        p.Components.emplace_back(m);
        for (std::size_t j = 0; j < m; ++j) p.Components[c][j] = sign * v(j, c);
        for (std::size_t i = 0; i < n; ++i) p.Scores[i][c] = sign * u(i, c) * s(c);
    }
    return p;
}

std::vector<double> Reconstruct(const ForcPca& p, const std::vector<double>& scores) {
    std::vector<double> out = p.Mean;
    // Scores beyond the kept components are ignored.
    for (std::size_t c = 0; c < p.Components.size() && c < scores.size(); ++c)
        for (std::size_t j = 0; j < out.size(); ++j) out[j] += scores[c] * p.Components[c][j];
    return out;
}
