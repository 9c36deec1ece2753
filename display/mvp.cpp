// The matrix of each curve: data values onto its Thing's rectangle in
// normalized device coordinates, optionally turned by +-90 degrees, and for
// the rotated Preisach plane (H, HR) turned into (Hc, Hb) first.
#include <cmath>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/model.h"

void MatMul(const float* A, const float* B, float* out) {
    float r[16];  // out may be A or B
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += A[4 * k + row] * B[4 * c + k];
            r[4 * c + row] = s;
        }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

void MatPrint(const float* M) {
    for (int r = 0; r < 4; ++r)
        std::cout << M[r] << " " << M[r + 4] << " " << M[r + 8] << " " << M[r + 12] << " " << std::endl;
}

static void SetIdentity(float* m) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// A scale the matrix can divide by. Zero comes from a variable whose Min
// equals Max; a negative ph is an axis the scale pass never reached.
static bool UsableScale(const Axis& a) { return a.ph > 0 && std::isfinite(a.ph) && std::isfinite(a.pc); }

static void PrintApplied(const float* M, float x, float y) {
    const float v[4] = {x, y, 0, 1};
    for (int r = 0; r < 4; ++r) {
        float s = 0;
        for (int k = 0; k < 4; ++k) s += M[4 * k + r] * v[k];
        std::cout << (r ? ", " : "") << s;
    }
    std::cout << std::endl;
}

void ComputeMVP(const Display& d, const Thing& T, const Axis& I, const Axis& D, float mvp[16]) {
    const std::string& dName = D.Rng->Name;
    const std::string& iName = I.Rng->Name;
    const bool verbose = TheScript->Verbose;
    if (verbose)
        std::cout << "\nCalcMVP for dVbl=" << dName << ", iVbl=" << iName << " in Thing " << T.Name
                  << std::endl;
    if (!UsableScale(I) || !UsableScale(D)) {
        std::cout << "In CalcMVP for Curv with dVbl " << dName << " in Thing " << T.Name
                  << ", Scale bad, phi,d=" << I.ph << ", " << D.ph << std::endl;
        FatalStop("!");
    }

    float P[16], N[16];
    SetIdentity(P);
    P[12] = T.CenterX;
    P[13] = T.CenterY;
    if (T.Flags & TF_ROTATE90) {
        // Rotate90 turns the plot by +90 degrees (x data running upward),
        // Back90 (both bits) by -90 degrees.
        const float s = (T.Flags & TF_BACK90) == TF_BACK90 ? 1.0f : -1.0f;
        P[0] = P[5] = 0;
        P[4] = s * T.HalfWid;
        P[1] = -s * T.HalfHt;
    } else {
        P[0] = T.HalfWid;
        P[5] = T.HalfHt;
    }
    // pc - ph ... pc + ph onto -1 ... 1 on both axes.
    SetIdentity(N);
    N[0] = 1 / I.ph;
    N[12] = -I.pc / I.ph;
    N[5] = 1 / D.ph;
    N[13] = -D.pc / D.ph;
    MatMul(P, N, mvp);
    if (verbose) {
        std::cout << "For Curv with dVbl " << dName << " in Thing " << T.Name << " get MVP0=" << std::endl;
        MatPrint(mvp);
    }

    if (IsRotatedPlane(d, I)) {
        // Vertices are stored in (H, HR); the axes measure Hc and Hb.
        float R[16];
        SetIdentity(R);
        R[0] = 0.5f;
        R[1] = 0.5f;
        R[4] = -0.5f;
        R[5] = 0.5f;
        MatMul(mvp, R, mvp);
    }
    if (verbose) {
        std::cout << "\nGot MVP in Thing " << T.Name << " for iVbl=" << iName << ", dVbl=" << dName
                  << ", MVP=" << std::endl;
        MatPrint(mvp);
        std::cout << "Cursor at physical coords " << I.Rng->Cur << ", " << D.Rng->Cur << ", " << 0 << "," << 1
                  << std::endl;
        std::cout << "   at window coords ";
        PrintApplied(mvp, I.Rng->Cur, D.Rng->Cur);
        std::cout << "Center at physical coords " << I.pc << "," << D.pc << "," << 0 << "," << 1 << std::endl;
        std::cout << "   at window coords ";
        PrintApplied(mvp, I.pc, D.pc);
    }
}

void Display::CalcMVP(Curv& curv) { ComputeMVP(*this, *curv.Thing, curv.Thing->iAxis, curv.dAxis, curv.MVP); }
