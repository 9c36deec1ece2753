/*
 * Writes and reads PNG pictures through libpng, with an Image holding three bytes per pixel and
 * its top row first. Both directions handle errors alike: libpng jumps back to the setjmp line,
 * where the structures and the file are released and false is returned. The frame loop's
 * CaptureWindow passes its window pictures to the writer.
 */
#include "display/image.h"

#include <png.h>

#include <cstdio>
#include <iostream>

#include "core/out_file.h"

// Written under a temporary name beside the target, renamed over it only
// when the whole picture was written and closed (as core/out_file.h does for
// the text files).
bool WritePNG(const std::string& path, const Image& image) {
    const std::string temp = path + OutFile::Ending;
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        std::cout << "Couldn't write image file " << path << std::endl;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // setjmp gives 0 on the first pass and nonzero when a later libpng call fails. It comes last
    // in the test because png_jmpbuf needs a valid png.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        std::cout << "Couldn't write image file " << path << std::endl;
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.At(0, y)));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last buffered bytes and can fail, for instance on a full disk, so the
    // rename is tried only after a good close.
    if (std::fclose(f) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        std::cout << "Couldn't write image file " << path << std::endl;
        return false;
    }
    return true;
}

// On false the image may already have its new size and some of its rows, so callers should not use
// it.
bool ReadPNG(const std::string& path, Image& image) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    // These conversions bring other PNG kinds to 8-bit RGB, the row size the buffer below is made
    // for. They must be set before png_read_update_info, which applies them.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_read_update_info(png, info);
    image.Width = static_cast<int>(png_get_image_width(png, info));
    image.Height = static_cast<int>(png_get_image_height(png, info));
    image.RGB.assign(static_cast<size_t>(image.Width) * image.Height * 3, 0);
    // Row y starts at byte 3 * y * Width: with a width of 10, row 2 starts at 60. The cast makes
    // the product a size_t, so large pictures do not overflow an int.
    for (int y = 0; y < image.Height; ++y) png_read_row(png, &image.RGB[3 * static_cast<size_t>(y) * image.Width], nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}
