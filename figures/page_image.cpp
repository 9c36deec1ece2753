// Image surfaces on memory mapped for them.
#include "figures/page_image.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t HugePage = std::size_t(2) << 20;  // bytes, of x86-64 and arm64 kernels
// Below this a page of its own saves nothing over cairo's allocation.
constexpr std::size_t Least = std::size_t(1) << 20;   // bytes

struct Mapping {
    void* At;
    std::size_t Bytes;
};

const cairo_user_data_key_t MappingKey{};

void Unmap(void* m) {
    Mapping* mapping = static_cast<Mapping*>(m);
    munmap(mapping->At, mapping->Bytes);
    delete mapping;
}

}  // namespace

cairo_surface_t* NewPageImage(int w, int h) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (w <= 0 || h <= 0 || stride <= 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    if (bytes < Least) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Mapped a huge page longer than needed, then cut to a start on a huge
    // page's boundary: only whole aligned huge pages can be given as such.
    const std::size_t length = (bytes + HugePage - 1) / HugePage * HugePage;
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start) munmap(raw, aligned - start);
    if (aligned + length < start + length + HugePage)
        munmap(reinterpret_cast<void*>(aligned + length), start + length + HugePage - (aligned + length));
    void* at = reinterpret_cast<void*>(aligned);
    // Only advice: a system without huge pages maps small ones all the same.
    madvise(at, length, MADV_HUGEPAGE);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(static_cast<unsigned char*>(at), CAIRO_FORMAT_RGB24, w, h, stride);
    Mapping* mapping = new Mapping{at, length};
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &MappingKey, mapping, Unmap) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        Unmap(mapping);
        return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    }
    return s;
}
