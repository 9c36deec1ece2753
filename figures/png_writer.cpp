// libpng writer of the figures' images.
#include "figures/png_writer.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void ToFile(png_structp png, png_bytep data, png_size_t n) {
    OutFile* f = static_cast<OutFile*>(png_get_io_ptr(png));
    if (!f->Write(data, n)) png_error(png, "write failed");
}

void NoFlush(png_structp) {}

// libpng's warnings would go to stderr; the only one that matters (a
// failed write) ends the file through png_error.
void Quiet(png_structp, png_const_charp) {}

void Stop(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Kept apart from WriteRgbPng: nothing with a destructor may live between
// setjmp and a longjmp out of libpng.
bool Encode(png_structp png, png_infop info, const uint8_t* data, int w, int h, int stride, double dpi,
            png_bytep row, OutFile* file) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, ToFile, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 perMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    // The fastest of the measured ways: on a 1200 x 1000 FORC diagram zlib
    // level 1 with the one filter Up takes 14 ms for 230 kB, where level 3
    // with Sub and Up took 25 ms for 219 kB and the default level 6 51 ms
    // for 183 kB. Choosing between two filters for every row costs more
    // than it saves on these pages of flat colour and thin lines.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const uint32_t* px = reinterpret_cast<const uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = static_cast<png_byte>(px[x] >> 16);
            row[3 * x + 1] = static_cast<png_byte>(px[x] >> 8);
            row[3 * x + 2] = static_cast<png_byte>(px[x]);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WriteRgbPng(cairo_surface_t* image, double dpi, OutFile& file) {
    if (!file.Ok()) return false;
    cairo_surface_flush(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    if (!data || cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    const bool ok = Encode(png, info, data, w, h, stride, dpi, row.data(), &file);
    png_destroy_write_struct(&png, &info);
    return ok && file.Ok();
}
