// Tics at round values along an axis, with longer tics at rounder values.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

#include "core/fatal.h"
#include "core/script.h"
#include "display/axis_vertices.h"
#include "display/model.h"
#include "engine/tic_step.h"

void Display::EnsureTicCap(uint32_t n) {
    // The capacity is a 16-bit field; MakeTics never asks for more.
    if (n > 0xFFFFu) n = 0xFFFFu;
    if (n <= TicValCap) return;
    delete[] TicVal;
    delete[] TicSize;
    TicVal = new float[n];
    TicSize = new float[n];
    TicValCap = static_cast<uint16_t>(n);
}

// Grows the tic arrays keeping what they hold (EnsureTicCap does not).
static void GrowTicsKeeping(Display& d, uint32_t n) {
    if (n <= d.TicValCap) return;
    float* val = new float[n];
    float* size = new float[n];
    if (d.TicValCap) {
        std::memcpy(val, d.TicVal, d.TicValCap * sizeof(float));
        std::memcpy(size, d.TicSize, d.TicValCap * sizeof(float));
    }
    delete[] d.TicVal;
    delete[] d.TicSize;
    d.TicVal = val;
    d.TicSize = size;
    d.TicValCap = static_cast<uint16_t>(n);
}

// Fills d.TicVal/TicSize with the tics of the axis and returns their count.
static uint32_t FindTics(Display& d, const Axis& axis, float ticUnit) {
    const Vbl& v = *axis.Rng->Vbl;
    const std::string& name = axis.Rng->Name;
    const float pL = axis.pc - axis.ph, pR = axis.pc + axis.ph, w = 2 * axis.ph;
    if (d.TicNumber == 0) return 0;  // the script asked for bare axes
    // No span or no finite span: log10 and the step search have no meaning.
    if (!(w > 0) || !std::isfinite(w) || !std::isfinite(axis.pc)) {
        std::cout << "No tics for axis " << name << ": ph=" << axis.ph << ", pc=" << axis.pc << std::endl;
        return 0;
    }
    if (TheScript->Verbose) {
        const int n = static_cast<int>(std::floor(std::log10(w)));
        std::cout << "MakeTics had ph=" << axis.ph << ", got n=" << n << ", R=" << std::pow(10.0f, static_cast<float>(n))
                  << std::endl;
    }
    const TicStep step = ChooseTicStep(w, d.TicNumber);
    const float t0 = step.t0;
    const int k = step.k;
    const double steps = std::floor(static_cast<double>(w) / t0);
    if (!(t0 > 0) || !std::isfinite(steps)) {
        std::cout << "No tics for axis " << name << ": step " << t0 << " for ph=" << axis.ph << std::endl;
        return 0;
    }
    const uint32_t estimate = static_cast<uint32_t>(std::min(steps + 1, static_cast<double>(MaxTicsPerAxis)));
    d.EnsureTicCap(estimate);
    if (TheScript->Verbose)
        std::cout << v << "\nwidth/R/NWant=" << step.q << ", Start loop on j, pLeft=" << pL << ", t0=" << t0
                  << std::endl;

    const float lo = std::max(v.Min, pL), hi = std::min(v.Max, pR);
    if (!(lo < hi)) return 0;  // no values of the variable inside the shown span
    // Step numbers pass 16 bits on axes far from zero (H around 40000 with
    // step 1); with float limits they stay far inside 64 bits, and w / t0,
    // below max(10, 5 x TicNumber), bounds the rounds.
    uint32_t count = 0;
    const int64_t first = static_cast<int64_t>(std::floor(static_cast<double>(lo) / t0));
    for (int64_t j = first; j * static_cast<double>(t0) < hi; ++j) {
        const double t = j * static_cast<double>(t0);
        if (t < lo || t > hi || j == 0) continue;
        if (count >= MaxTicsPerAxis) {
            std::cout << "Axis " << name << " would have more than " << MaxTicsPerAxis
                      << " tics (TicNumber=" << d.TicNumber << "); the rest are left out" << std::endl;
            break;
        }
        if (count + 1 > estimate) {
            std::cout << count + 1 << "=iTic>estimate=" << estimate << ", press key" << std::endl;
            WaitKey();
            GrowTicsKeeping(d, count + 1);
        }
        d.TicVal[count] = static_cast<float>(t);
        d.TicSize[count] = ticUnit * TicWeight(j, k);
        ++count;
    }
    return count;
}

void Display::MakeTics(Axis& axis, float ticUnit) {
    NTics = static_cast<uint16_t>(FindTics(*this, axis, ticUnit));
    // Room for the axis line and two vertices per tic, even with no tics.
    const uint32_t need = 2 * (static_cast<uint32_t>(NTics) + 1);
    if (TicCap < need) {
        delete[] TicX;
        delete[] TicY;
        TicX = new float[need];
        TicY = new float[need];
        TicCap = static_cast<uint16_t>(need);
    }
    if (NTics)
        std::cout << "Last tic for axis " << axis.Rng->Name << " at " << TicVal[NTics - 1] << std::endl;
}
