// The PNG writer: every pixel read back as drawn, whatever the image's
// height against the bands its rows are compressed in, and the resolution.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/out_file.h"
#include "figures/png_writer.h"
#include "support/scratch_dir.h"

namespace {

// A different colour at almost every pixel, and runs of one colour: both
// what deflate finds no match for and what it does.
uint32_t PixelOf(int x, int y) {
    if ((x / 7 + y / 5) % 3 == 0) return 0xffffff;
    uint32_t v = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
    return (v ^ v >> 13) & 0xffffff;
}

cairo_surface_t* PatternImage(int w, int h) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_surface_flush(s);
    uint8_t* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) reinterpret_cast<uint32_t*>(data + y * stride)[x] = PixelOf(x, y);
    cairo_surface_mark_dirty(s);
    return s;
}

TEST(PngWriter, ReadsBackPixelForPixel) {
    // Heights of one row, within one band, at its edge, one past, and many.
    const struct {
        int w, h;
    } sizes[] = {{16, 1}, {33, 63}, {16, 64}, {17, 65}, {301, 200}, {1200, 1000}};
    ScratchDir dir;
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        const std::string path = dir / "p.png";
        cairo_surface_t* image = PatternImage(s.w, s.h);
        {
            OutFile file(path);
            ASSERT_TRUE(WriteRgbPng(image, 150, file));
            ASSERT_EQ(file.Commit(), "");
        }
        cairo_surface_destroy(image);
        // cairo reads through libpng, which checks every chunk's CRC and the
        // zlib stream's checksum.
        cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(back), s.w);
        ASSERT_EQ(cairo_image_surface_get_height(back), s.h);
        const uint8_t* data = cairo_image_surface_get_data(back);
        const int stride = cairo_image_surface_get_stride(back);
        int wrong = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                wrong += (reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff) != PixelOf(x, y);
        EXPECT_EQ(wrong, 0);
        cairo_surface_destroy(back);

        std::ifstream in(path, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        // 150 dpi is 5906 pixels per metre across and down, unit metre.
        const std::size_t phys = bytes.find("pHYs");
        ASSERT_NE(phys, std::string::npos);
        EXPECT_EQ(bytes.substr(phys + 4, 9), std::string("\x00\x00\x17\x12\x00\x00\x17\x12\x01", 9));
        EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
    }
}

}  // namespace
