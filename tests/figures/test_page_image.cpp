// The figures' image surfaces on memory of their own: the size asked for,
// every pixel zero and writable, below and above the size that gets a
// mapping of its own; sizes cairo refuses refused the same way.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "figures/page_image.h"

namespace {

// Every pixel zero, and cairo draws into all of them: the last one too.
void ExpectZeroAndWritable(cairo_surface_t* image) {
    const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    uint8_t* data = cairo_image_surface_get_data(image);
    ASSERT_NE(data, nullptr);
    int nonzero = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) nonzero += reinterpret_cast<uint32_t*>(data + y * stride)[x] != 0;
    EXPECT_EQ(nonzero, 0);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(data + (h - 1) * stride)[w - 1] & 0xffffff, 0xffffffu);
}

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
        EXPECT_GE(cairo_image_surface_get_stride(image), 4 * s.w);
        ExpectZeroAndWritable(image);
        cairo_surface_destroy(image);
    }
}

// Pages made ahead are handed out as the size's next pages: zero, writable,
// each once; a size not made ahead gets a page of its own as before.
TEST(PageImage, PagesMadeAheadAreZeroAndGivenOnce) {
    const int w = 1200, h = 900;
    PreparePageImages(w, h, 2);
    PreparePageImages(w, h, 2);  // still two ready: no more are made
    std::vector<cairo_surface_t*> pages;
    for (const auto& [pw, ph] : {std::pair{w, h}, std::pair{w, h}, std::pair{w, h}, std::pair{w, h + 1}})
        pages.push_back(NewPageImage(pw, ph));
    for (cairo_surface_t* page : pages) {
        ASSERT_EQ(cairo_surface_status(page), CAIRO_STATUS_SUCCESS);
        ExpectZeroAndWritable(page);
    }
    // No two pages share their memory.
    for (std::size_t k = 0; k < pages.size(); ++k)
        for (std::size_t j = k + 1; j < pages.size(); ++j)
            EXPECT_NE(cairo_image_surface_get_data(pages[k]), cairo_image_surface_get_data(pages[j]));
    for (cairo_surface_t* page : pages) cairo_surface_destroy(page);
}

TEST(PageImage, SizeCairoRefusesGivesItsErrorSurface) {
    for (const auto& [w, h] : {std::pair{3, 90000}, std::pair{40000, 40}}) {
        cairo_surface_t* image = NewPageImage(w, h);
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_INVALID_SIZE) << w << " x " << h;
        cairo_surface_destroy(image);
    }
}

}  // namespace
