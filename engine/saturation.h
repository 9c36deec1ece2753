#pragma once
// The automatic colour saturation of the density display.
#include <cstdint>

// OverSat such that about the fraction `fraction` of the nv plaquette vertices
// in dens is drawn in full colour: the densities are binned by powers of two
// below maxDens, and the result is 2^k for the first k whose densest bins
// reach the target floor(nv x fraction).
float AutoSaturation(const float* dens, uint32_t nv, float maxDens, float fraction);
