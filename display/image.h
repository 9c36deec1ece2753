#pragma once
// Pictures of the windows as drawn, for papers and for the tests.
#include <cstdint>
#include <string>
#include <vector>

// RGB pixels, rows from the top down.
struct Image {
    int Width = 0, Height = 0;
    std::vector<uint8_t> RGB;
    const uint8_t* At(int x, int y) const { return &RGB[3 * (static_cast<size_t>(y) * Width + x)]; }
};

// Writes an 8-bit RGB PNG; "" or the error text naming the file and the reason.
std::string WritePNG(const std::string& path, const Image& image);
// Reads an 8-bit RGB(A) PNG; false when it cannot be read.
bool ReadPNG(const std::string& path, Image& image);
