#pragma once
// Work split into parts run on threads: part 0 on the calling thread, the
// others each on a thread of its own. When the system has no thread to give,
// the caller runs that part too, so the work is done all the same. Each
// thread works on behalf of the caller: memory running out on it names what
// the caller was doing.
#include <system_error>
#include <thread>
#include <vector>

#include "core/out_of_memory.h"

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
