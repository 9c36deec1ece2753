// PNG writing of the figures' images: libpng writes the file's chunks, zlib
// compresses the rows in bands on every core.
#include "figures/png_writer.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/work_threads.h"

namespace {

// Rows per band: a fixed count, so that the file's bytes do not depend on
// the machine's cores. 64 rows of a 1200-pixel page are 230 kB, a band
// worth a thread; the dictionary lost at each start costs well under 1 %.
constexpr int BandRows = 64;

// One band of the zlib stream: the filtered rows y0 .. y1 - 1 as raw
// deflate data that ends on a byte boundary (a sync flush), or, for the
// last band, with the stream's final block. The pigz method: such pieces
// put one after the other are one deflate stream.
struct Band {
    int Y0 = 0, Y1 = 0;
    std::vector<uint8_t> Data;  // compressed
    uLong Adler = 1;            // of the band's filtered bytes
    uLong Bytes = 0;            // their count
    bool Ok = false;
};

// RGB bytes of one row of the RGB24 image.
void RgbRow(const uint8_t* image, int stride, int y, int w, uint8_t* rgb) {
    const uint32_t* px = reinterpret_cast<const uint32_t*>(image + static_cast<std::ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
        rgb[3 * x] = static_cast<uint8_t>(px[x] >> 16);
        rgb[3 * x + 1] = static_cast<uint8_t>(px[x] >> 8);
        rgb[3 * x + 2] = static_cast<uint8_t>(px[x]);
    }
}

// Every row with the filter Up (type 2): the difference from the row above,
// zero above the first. On these pages of flat colour and thin lines zlib
// level 1 with the one filter was the fastest of the measured ways: on a
// 1200 x 1000 FORC diagram 14 ms for 230 kB on one core, where level 3 with
// Sub and Up took 25 ms for 219 kB and the default level 6 51 ms for 183 kB.
// z is a raw deflate stream of the thread's, reset for the band.
void CompressBand(z_stream& z, const uint8_t* image, int stride, int w, bool last, Band& b) {
    if (deflateReset(&z) != Z_OK) return;
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(w);
    std::vector<uint8_t> above(rowBytes, 0), here(rowBytes), filtered(rowBytes);
    if (b.Y0 > 0) RgbRow(image, stride, b.Y0 - 1, w, above.data() + 1);
    // An eighth of the rows' bytes holds a band of these pages; a band that
    // needs more gets it as it goes. (Sized to zlib's bound, the buffers
    // were a third of the process's page faults.)
    b.Data.resize(rowBytes * (b.Y1 - b.Y0) / 8 + 1024);
    z.next_out = b.Data.data();
    z.avail_out = static_cast<uInt>(b.Data.size());
    bool ok = true;
    for (int y = b.Y0; y < b.Y1 && ok; ++y) {
        RgbRow(image, stride, y, w, here.data() + 1);
        filtered[0] = 2;
        for (std::size_t k = 1; k < rowBytes; ++k) filtered[k] = static_cast<uint8_t>(here[k] - above[k]);
        b.Adler = adler32(b.Adler, filtered.data(), static_cast<uInt>(rowBytes));
        b.Bytes += rowBytes;
        z.next_in = filtered.data();
        z.avail_in = static_cast<uInt>(rowBytes);
        const int flush = y + 1 < b.Y1 ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
        int st = Z_OK;
        // Until zlib leaves room unused: then it has taken all the row and
        // written all the flush asks for.
        do {
            if (z.avail_out == 0) {
                const std::size_t used = b.Data.size();
                b.Data.resize(2 * used);
                z.next_out = b.Data.data() + used;
                z.avail_out = static_cast<uInt>(used);
            }
            st = deflate(&z, flush);
        } while ((st == Z_OK || st == Z_BUF_ERROR) && z.avail_out == 0);
        ok = (st == Z_OK || st == Z_STREAM_END) && z.avail_in == 0;
        if (flush == Z_FINISH) ok = ok && st == Z_STREAM_END;
        std::swap(above, here);
    }
    b.Data.resize(b.Data.size() - z.avail_out);
    b.Ok = ok;
}

// The bands of the whole image, compressed on every core, each thread with
// one zlib stream for all its bands.
std::vector<Band> CompressedBands(const uint8_t* image, int stride, int w, int h) {
    std::vector<Band> bands((h + BandRows - 1) / BandRows);
    for (std::size_t k = 0; k < bands.size(); ++k) {
        bands[k].Y0 = static_cast<int>(k) * BandRows;
        bands[k].Y1 = std::min(h, bands[k].Y0 + BandRows);
    }
    const unsigned parts = PartsFor(bands.size(), 1);
    RunParts(parts, [&](unsigned part) {
        z_stream z{};
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        for (std::size_t k = part; k < bands.size(); k += parts)
            CompressBand(z, image, stride, w, k + 1 == bands.size(), bands[k]);
        deflateEnd(&z);
    });
    return bands;
}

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
// setjmp and a longjmp out of libpng. libpng writes the signature, the
// header and the resolution, then the bands as IDAT chunks as they are
// (its own row writer cannot take data compressed elsewhere), and the end.
bool Encode(png_structp png, png_infop info, int w, int h, double dpi, std::vector<Band>* bands, OutFile* file) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, file, ToFile, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const png_uint_32 perMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
    png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    static const png_byte idat[5] = "IDAT", iend[5] = "IEND";
    for (const Band& b : *bands) png_write_chunk(png, idat, b.Data.data(), b.Data.size());
    png_write_chunk(png, iend, nullptr, 0);
    return true;
}

}  // namespace

bool WriteRgbPng(cairo_surface_t* image, double dpi, OutFile& file) {
    if (!file.Ok()) return false;
    cairo_surface_flush(image);
    const uint8_t* data = cairo_image_surface_get_data(image);
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    if (!data || w <= 0 || h <= 0 || cairo_image_surface_get_format(image) != CAIRO_FORMAT_RGB24) return false;
    std::vector<Band> bands = CompressedBands(data, stride, w, h);
    uLong adler = 1;
    for (const Band& b : bands) {
        if (!b.Ok) return false;
        adler = adler32_combine(adler, b.Adler, static_cast<z_off_t>(b.Bytes));
    }
    // The zlib stream around the deflate data: its header (32 K window, the
    // fastest level) and the checksum of all filtered bytes, big-endian.
    bands.front().Data.insert(bands.front().Data.begin(), {0x78, 0x01});
    for (int shift = 24; shift >= 0; shift -= 8) bands.back().Data.push_back(static_cast<uint8_t>(adler >> shift));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Stop, Quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const bool ok = Encode(png, info, w, h, dpi, &bands, &file);
    png_destroy_write_struct(&png, &info);
    return ok && file.Ok();
}
