#pragma once
// The pure part of the bar-graph and comb builder (display/bar_vertices.cpp);
// Display::MakeVertices (display/vertices.cpp) uploads what it builds.
#include <cstdint>

#include "display/model.h"

// Bars (kind CK_Bar) over x[i]..x[i+1] for i < n, or teeth (kind CK_Comb)
// around x[i] for 1 <= i <= n, each of height y[i]: four vertices and six
// indices per sample into vx, vy, idx. Returns the vertex count.
uint32_t BuildBarVertices(const float* x, const float* y, uint32_t n, int kind, float* vx, float* vy,
                          uint32_t* idx);
