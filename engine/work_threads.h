#pragma once
// Work split into parts run on threads: part 0 on the calling thread, the
// others each on a thread of its own. When the system has no thread to give,
// the caller runs that part too, so the work is done all the same. Each
// thread works on behalf of the caller: memory running out on it names what
// the caller was doing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

#include "core/out_of_memory.h"

// Parts for work on n items where a thread is worth its start from `least`
// items on: at most one per core and at most `most`, at least one.
inline unsigned PartsFor(std::size_t n, std::size_t least, std::size_t most = SIZE_MAX) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min({cores, n / least, most})));
}

template <typename Work>
void RunParts(unsigned parts, Work&& work) {
    std::vector<std::thread> pool;
    std::vector<unsigned> here{0};  // parts this thread runs itself
    const Doing* doing = Doing::Current();
    for (unsigned t = 1; t < parts; ++t) {
        try {
            pool.emplace_back([&work, doing, t] {
                const Doing::OnBehalfOf on(doing);
                work(t);
            });
        } catch (const std::system_error&) {
            here.push_back(t);
        }
    }
    for (unsigned t : here) work(t);
    for (std::thread& th : pool) th.join();
}
