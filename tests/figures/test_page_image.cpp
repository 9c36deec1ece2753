// The figures' image surfaces on memory of their own: the size asked for,
// every pixel zero and writable, below and above the size that gets a
// mapping of its own; sizes cairo refuses refused the same way.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "figures/page_image.h"

namespace {

TEST(PageImage, ZeroAndWritableAtEverySize) {
    const struct {
        int w, h;
    } sizes[] = {{16, 16}, {511, 512}, {1200, 1000}, {20000, 37}, {3, 30000}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
        cairo_surface_t* image = NewPageImage(s.w, s.h);
        ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_format(image), CAIRO_FORMAT_RGB24);
        ASSERT_EQ(cairo_image_surface_get_width(image), s.w);
        ASSERT_EQ(cairo_image_surface_get_height(image), s.h);
        const int stride = cairo_image_surface_get_stride(image);
        EXPECT_GE(stride, 4 * s.w);
        uint8_t* data = cairo_image_surface_get_data(image);
        ASSERT_NE(data, nullptr);
        int nonzero = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x) nonzero += reinterpret_cast<uint32_t*>(data + y * stride)[x] != 0;
        EXPECT_EQ(nonzero, 0);
        // cairo draws into it: the last pixel too.
        cairo_t* cr = cairo_create(image);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        EXPECT_EQ(reinterpret_cast<uint32_t*>(data + (s.h - 1) * stride)[s.w - 1] & 0xffffff, 0xffffffu);
        cairo_surface_destroy(image);
    }
}

TEST(PageImage, SizeCairoRefusesGivesItsErrorSurface) {
    for (const auto& [w, h] : {std::pair{3, 90000}, std::pair{40000, 40}}) {
        cairo_surface_t* image = NewPageImage(w, h);
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_INVALID_SIZE) << w << " x " << h;
        cairo_surface_destroy(image);
    }
}

}  // namespace
