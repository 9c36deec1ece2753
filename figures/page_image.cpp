// Image surfaces on memory mapped for them.
#include "figures/page_image.h"

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/work_threads.h"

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

// A mapping of whole huge pages for bytes, starting on a huge page's
// boundary (only whole aligned huge pages can be given as such); null when
// the system gives none.
void* MapPage(std::size_t bytes, std::size_t& length) {
    length = (bytes + HugePage - 1) / HugePage * HugePage;
    // Mapped a huge page longer than needed, then cut to the boundary.
    void* raw = mmap(nullptr, length + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + HugePage - 1) / HugePage * HugePage;
    if (aligned > start) munmap(raw, aligned - start);
    if (aligned + length < start + length + HugePage)
        munmap(reinterpret_cast<void*>(aligned + length), start + length + HugePage - (aligned + length));
    void* at = reinterpret_cast<void*>(aligned);
    // Only advice: a system without huge pages maps small ones all the same.
    madvise(at, length, MADV_HUGEPAGE);
    return at;
}

// The bytes of a w x h page that gets a mapping of its own (its stride in
// stride), or 0: a size cairo refuses, or a page cairo's allocation serves.
std::size_t OwnPageBytes(int w, int h, int& stride) {
    stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, w);
    if (w <= 0 || h <= 0 || stride <= 0 || w > 32767 || h > 32767) return 0;
    const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
    return bytes < Least ? 0 : bytes;
}

// Pages made ahead (PreparePageImages), each for one size.
struct Prepared {
    int W, H;
    void* At;
    std::size_t Length;
};
std::mutex PreparedLock;
std::vector<Prepared> PreparedPages;

}  // namespace

void PreparePageImages(int w, int h, unsigned count) {
    int stride = 0;
    const std::size_t bytes = OwnPageBytes(w, h, stride);
    if (bytes == 0) return;
    unsigned ready = 0;
    {
        std::lock_guard<std::mutex> hold(PreparedLock);
        for (const Prepared& p : PreparedPages) ready += p.W == w && p.H == h ? 1 : 0;
    }
    std::vector<Prepared> made;
    for (unsigned k = ready; k < count; ++k) {
        std::size_t length = 0;
        void* at = MapPage(bytes, length);
        if (!at) break;
        made.push_back({w, h, at, length});
    }
    if (made.empty()) return;
    // Each made on a core of its own, its pages on several.
    RunParts(static_cast<unsigned>(made.size()), [&](unsigned k) { TouchPages(made[k].At, made[k].Length); });
    std::lock_guard<std::mutex> hold(PreparedLock);
    PreparedPages.insert(PreparedPages.end(), made.begin(), made.end());
}

cairo_surface_t* NewPageImage(int w, int h) {
    int stride = 0;
    const std::size_t bytes = OwnPageBytes(w, h, stride);
    if (bytes == 0) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    void* at = nullptr;
    std::size_t length = 0;
    {
        std::lock_guard<std::mutex> hold(PreparedLock);
        for (std::size_t k = 0; k < PreparedPages.size(); ++k) {
            if (PreparedPages[k].W != w || PreparedPages[k].H != h) continue;
            at = PreparedPages[k].At;
            length = PreparedPages[k].Length;
            PreparedPages.erase(PreparedPages.begin() + static_cast<long>(k));
            break;
        }
    }
    if (!at) at = MapPage(bytes, length);
    if (!at) return cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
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
