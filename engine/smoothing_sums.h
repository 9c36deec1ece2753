#pragma once
// The sums a least-squares quadratic needs over one window of FORC points,
// in coordinates x = (H - H0)/h, y = (HR - HR0)/h centred on the point where
// the density is wanted, and the fit that turns them into the density and its
// standard error. The sums can be moved to another centre (a binomial shift),
// which lets the sliding windows of smoothing_columns.cpp keep them up to
// date instead of summing every window afresh.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/smoothing.h"

// S(p, q) = sum x^p y^q for p + q <= 4, T(p, q) = sum M x^p y^q for
// p + q <= 2, and MM = sum M^2; S(0, 0) counts the points exactly.
struct WindowSums {
    double S[15] = {};
    double T[6] = {};
    double MM = 0;

    static constexpr int SOff[5] = {0, 5, 9, 12, 14};  // start of each power of y in S
    static constexpr int TOff[3] = {0, 3, 5};          // start of each power of y in T
    double& s(int p, int q) { return S[SOff[q] + p]; }
    double s(int p, int q) const { return S[SOff[q] + p]; }
    double& t(int p, int q) { return T[TOff[q] + p]; }
    double t(int p, int q) const { return T[TOff[q] + p]; }
    double Count() const { return S[0]; }

    // One point; sign -1 takes it out again.
    void Add(double x, double y, double m, double sign = 1) {
        const double px[5] = {sign, sign * x, sign * x * x, sign * x * x * x, sign * x * x * x * x};
        const double py[5] = {1, y, y * y, y * y * y, y * y * y * y};
        AddPowers(px, py, m);
    }
    // px carries the sign; py is shared by all points of one FORC.
    void AddPowers(const double* px, const double* py, double m) {
        for (int q = 0; q <= 4; ++q)
            for (int p = 0; p + q <= 4; ++p) S[SOff[q] + p] += px[p] * py[q];
        for (int q = 0; q <= 2; ++q)
            for (int p = 0; p + q <= 2; ++p) T[TOff[q] + p] += m * px[p] * py[q];
        MM += m * px[0] * m;
    }
    // The sums of one FORC's points at a common y: sx[p] = sum x^p (p <= 4),
    // smx[p] = sum M x^p (p <= 2), smm = sum M^2.
    void AddForc(const double* sx, const double* smx, double smm, double y) {
        const double py[5] = {1, y, y * y, y * y * y, y * y * y * y};
        for (int q = 0; q <= 4; ++q)
            for (int p = 0; p + q <= 4; ++p) S[SOff[q] + p] += sx[p] * py[q];
        for (int q = 0; q <= 2; ++q)
            for (int p = 0; p + q <= 2; ++p) T[TOff[q] + p] += smx[p] * py[q];
        MM += smm;
    }

    // Adds (sign 1) or takes out (-1) the sums of o with its x moved by d.
    void AddShiftedX(const WindowSums& o, double d, double sign) {
        const double dp[5] = {1, d, d * d, d * d * d, d * d * d * d};
        for (int q = 0; q <= 4; ++q) AddRun(&S[SOff[q]], &o.S[SOff[q]], 4 - q, dp, sign);
        for (int q = 0; q <= 2; ++q) AddRun(&T[TOff[q]], &o.T[TOff[q]], 2 - q, dp, sign);
        MM += sign * o.MM;
    }

    // x becomes x + d: every sum of x^p expands binomially into the lower powers.
    void ShiftX(double d) {
        if (d == 0) return;
        const double dp[5] = {1, d, d * d, d * d * d, d * d * d * d};
        for (int q = 0; q <= 4; ++q) ShiftRun(&S[SOff[q]], 4 - q, 1, dp);
        for (int q = 0; q <= 2; ++q) ShiftRun(&T[TOff[q]], 2 - q, 1, dp);
    }
    // y becomes y + e.
    void ShiftY(double e) {
        if (e == 0) return;
        const double ep[5] = {1, e, e * e, e * e * e, e * e * e * e};
        for (int p = 0; p <= 4; ++p) ShiftStrided(S, SOff, p, 4 - p, ep);
        for (int p = 0; p <= 2; ++p) ShiftStrided(T, TOff, p, 2 - p, ep);
    }

private:
    static constexpr double Binom[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    // v[0..n] are the sums of z^0..z^n; afterwards those of (z + d)^k.
    static void ShiftRun(double* v, int n, int stride, const double* dp) {
        for (int k = n; k >= 1; --k) {
            double sum = v[k * stride];
            for (int i = 0; i < k; ++i) sum += Binom[k][i] * dp[k - i] * v[i * stride];
            v[k * stride] = sum;
        }
    }
    static void AddRun(double* to, const double* v, int n, const double* dp, double sign) {
        for (int k = 0; k <= n; ++k) {
            double sum = v[k];
            for (int i = 0; i < k; ++i) sum += Binom[k][i] * dp[k - i] * v[i];
            to[k] += sign * sum;
        }
    }
    static void ShiftStrided(double* a, const int* off, int p, int n, const double* ep) {
        for (int k = n; k >= 1; --k) {
            double sum = a[off[k] + p];
            for (int i = 0; i < k; ++i) sum += Binom[k][i] * ep[k - i] * a[off[i] + p];
            a[off[k] + p] = sum;
        }
    }
};

// Fewest points a window may hold: six coefficients and at least four
// degrees of freedom left for the residual.
constexpr double MinWindowPoints = 10;

// Smallest pivot of the normal matrix relative to its diagonal entry (the
// pivot of the matrix scaled to a unit diagonal): below it one term of the
// quadratic is (nearly) a combination of the others, e.g. when the window
// covers fewer than three FORCs or three distinct fields.
constexpr double MinPivot = 1e-9;

// Smallest pivot of the mixed term x y, the last, relative to its diagonal
// entry: the share of the x y column the other five terms leave unexplained.
// Below it the mixed coefficient is all but undetermined and its value is
// noise magnified a thousandfold and more. Windows on a lattice keep more
// than 1e-2; a window whose points lie on two lines of constant H - HR (the
// coarse steps of irregular FORCs, where each FORC's points fall on the
// same few offsets from its reversal field) has none but the fields' jitter.
constexpr double MinMixedPivot = 1e-3;

struct Fit {
    float Value = SmoothUndefined;  // -a5 / h^2
    float Error = SmoothUndefined;  // standard error of Value
};

// The least-squares quadratic M = a0 + a1 x + a2 y + a3 x^2 + a4 y^2 + a5 x y
// of a window, as the L D L^T factorisation of its normal matrix A (basis
// 1, x, y, x^2, y^2, x y) and z = L^-1 b.
struct QuadraticFit {
    double L[6][6];  // unit lower triangle
    double invd[6];  // 1 / d_i
    double z[6];
    double zz = 0;  // sum z_i^2 / d_i = a^T b
    double n = 0;   // points

    // False when the window holds too few points, A is near singular or the
    // mixed term is nearly a combination of the others.
    bool Factorise(const WindowSums& w) {
        n = w.Count();
        if (!(n >= MinWindowPoints)) return false;
        static constexpr int P[6] = {0, 1, 0, 2, 0, 1};
        static constexpr int Q[6] = {0, 0, 1, 0, 2, 1};
        double E[6][6];
        zz = 0;
        for (int i = 0; i < 6; ++i) {
            const double Aii = w.s(2 * P[i], 2 * Q[i]);
            double d = Aii;
            for (int j = 0; j < i; ++j) {
                double e = w.s(P[i] + P[j], Q[i] + Q[j]);
                for (int k = 0; k < j; ++k) e -= E[i][k] * L[j][k];
                E[i][j] = e;  // L[i][j] d[j]
                L[i][j] = e * invd[j];
                d -= e * L[i][j];
            }
            if (!(d > MinPivot * Aii)) return false;  // also catches NaN and a zero diagonal
            if (i == 5 && !(d > MinMixedPivot * Aii)) return false;
            invd[i] = 1 / d;
            double zi = w.t(P[i], Q[i]);
            for (int k = 0; k < i; ++k) zi -= L[i][k] * z[k];
            z[i] = zi;
            zz += zi * zi * invd[i];
        }
        return true;
    }
    // Residual sum of squares; 0 for the rounding of a perfect fit.
    double Rss(const WindowSums& w) const { return std::max(0.0, w.MM - zz); }
};

// The density -a5/h^2 and its standard error. With x y last in the basis,
// a5 = z5 / d5 and Var(a5) = s^2 / d5: no back substitution, and no square
// root but the last.
inline Fit FitDensity(const WindowSums& w, double h) {
    Fit out;
    QuadraticFit q;
    if (!q.Factorise(w)) return out;
    const double a5 = q.z[5] * q.invd[5];
    const double var = q.Rss(w) / (q.n - 6) * q.invd[5];
    const double h2 = h * h;
    const float value = static_cast<float>(-a5 / h2);
    const float error = static_cast<float>(std::sqrt(var) / h2);
    if (!std::isfinite(value) || !std::isfinite(error)) return out;
    out.Value = value;
    out.Error = error;
    return out;
}

// The thread budget of a smoothing: a thread for every PointsPerThread
// points at most, and one set of column sums within 16 bytes a point (and
// 1 MB), however the fields lie.
constexpr size_t PointsPerThread = 8192;
inline size_t ColumnSumsBudget(size_t points) { return 16 * points + (size_t(1) << 20); }
