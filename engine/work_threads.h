#pragma once
// Work split into parts run on threads: part 0 on the calling thread, the
// others each on a thread of its own. When the system has no thread to give,
// the caller runs that part too, so the work is done all the same.
#include <system_error>
#include <thread>
#include <vector>

template <typename Work>
void RunParts(unsigned parts, Work&& work) {
    std::vector<std::thread> pool;
    std::vector<unsigned> here{0};  // parts this thread runs itself
    for (unsigned t = 1; t < parts; ++t) {
        try {
            pool.emplace_back(work, t);
        } catch (const std::system_error&) {
            here.push_back(t);
        }
    }
    for (unsigned t : here) work(t);
    for (std::thread& th : pool) th.join();
}
