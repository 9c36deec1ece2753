#include "core/stop_memory.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "core/fatal.h"

// AddressSanitizer brings its own allocation functions, which check every
// allocation against its release: with it the program has no pool.
#if !defined(__SANITIZE_ADDRESS__)

namespace {

// A stop takes a few kilobytes: its message, a batch file's encoded result,
// the console's last line.
constexpr std::size_t PoolBytes = 1 << 20;
// In the program's image rather than taken at the start: memory running out
// cannot take it from the stop, and pages never touched cost nothing.
alignas(std::max_align_t) char Pool[PoolBytes];
std::atomic<std::size_t> Taken{0};

bool InPool(const void* p) {
    const char* c = static_cast<const char*>(p);
    return c >= Pool && c < Pool + PoolBytes;
}

void* FromPool(std::size_t n) {
    if (!IsStoppingThread()) return nullptr;
    constexpr std::size_t a = alignof(std::max_align_t);
    n = (n + a - 1) / a * a;
    const std::size_t at = Taken.fetch_add(n);
    if (n > PoolBytes || at > PoolBytes - n) return nullptr;
    return Pool + at;  // never given back: the process is ending
}

void* Allocate(std::size_t n) {
    if (n == 0) n = 1;
    for (;;) {
        if (void* p = std::malloc(n)) return p;
        if (void* p = FromPool(n)) return p;
        const std::new_handler h = std::get_new_handler();
        if (!h) throw std::bad_alloc();
        h();
    }
}

void Release(void* p) {
    if (!InPool(p)) std::free(p);
}

}  // namespace

// The replaceable allocation functions. The library's own nothrow and
// aligned forms stay: the nothrow ones call these, the aligned ones never
// take from the pool and are paired with free by the library.
void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
#endif
