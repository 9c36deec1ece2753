#pragma once
// The engine's raw heap arrays: how they are made anew, grown and released.
// Contents are not kept when an array is made anew (the computations fill
// every entry they use).
#include <algorithm>
#include <cstdint>

template <typename T>
void Renew(T*& p, uint32_t n) {
    delete[] p;
    p = new T[n];
}

// Enlarges an array that exists to n entries, keeping the first `keep`.
template <typename T>
void Grow(T*& p, uint32_t keep, uint32_t n) {
    if (!p) return;
    T* q = new T[n];
    std::copy(p, p + keep, q);
    delete[] p;
    p = q;
}

template <typename T>
void Release(T*& p) {
    delete[] p;
    p = nullptr;
}
