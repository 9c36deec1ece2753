#pragma once
// Work split into parts run on threads: part 0 on the calling thread, the
// others on the threads of the process's pool, which the caller helps once
// its own part is done. The pool's threads are started once and wait for
// work between calls: a call costs a wake-up, not a start of threads (half
// a millisecond for a part per core, paid again at every step of an
// analysis). When the system has no thread to give, the caller runs those
// parts too, so the work is done all the same. Each thread works on behalf
// of the caller: memory running out on it names what the caller was doing.
// A part may itself split its work: its thread then helps with those parts
// as any caller does, so no part waits for a thread that waits for it.
// Parts are meant to be independent: none waits for another of its call.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

// A few long tasks that run side by side (the outputs of a file: its tables,
// its figures, its per-cell table) are not parts of one work: each runs on a
// thread of its own, started for it, so that none waits behind the pool's
// parts for a thread, and the parts of their own work go to the pool.
// Part 0 runs on the calling thread; when the system has no thread to give,
// the caller runs that task too. What escapes a task on a thread of its own
// ends the program.
void RunTasksWith(unsigned tasks, void (*run)(void* context, unsigned task), void* context);

// A callable as the function and context the runners above and below take.
template <typename Work>
void RunWork(void* work, unsigned k) {
    (*static_cast<std::remove_reference_t<Work>*>(work))(k);
}
template <typename Work>
void* WorkContext(Work& work) {
    return const_cast<void*>(static_cast<const void*>(&work));
}

template <typename Work>
void RunTasks(unsigned tasks, Work&& work) {
    RunTasksWith(tasks, &RunWork<Work>, WorkContext(work));
}

// While one lives, the parts of the work this thread splits go before any
// other's to the pool's threads (the per-cell table of a file, whose text
// the disk then takes while the other outputs are made).
class PoolFirst {
public:
    PoolFirst();
    ~PoolFirst();
    PoolFirst(const PoolFirst&) = delete;
    PoolFirst& operator=(const PoolFirst&) = delete;

private:
    bool saved_;
};

// While one lives, the parts of the work this thread splits wait behind
// those of every other call, as long as `during` holds (always without
// one): a figure drawn ahead beside the analysis has time while the
// analysis runs, its parts take the cores the analysis leaves free, and the
// analysis never waits behind them; afterwards its parts queue as any.
class PoolLast {
public:
    explicit PoolLast(const std::atomic<bool>* during = nullptr);
    ~PoolLast();
    PoolLast(const PoolLast&) = delete;
    PoolLast& operator=(const PoolLast&) = delete;

private:
    bool saved_;
    const std::atomic<bool>* savedWhile_;
};

// Parts for work on n items where a thread is worth its start from `least`
// items on: at most one per core and at most `most`, at least one.
inline unsigned PartsFor(std::size_t n, std::size_t least, std::size_t most = SIZE_MAX) {
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::max<std::size_t>(1, std::min({cores, n / least, most})));
}

// run(context, part) for every part in [0, parts) (part 0 alone when parts
// is 0). An exception escaping part 0, or a part the caller took over, is
// thrown again here once every part has ended; one escaping a part on a
// pool thread ends the program (std::terminate), as on a thread of its own.
void RunPartsWith(unsigned parts, void (*run)(void* context, unsigned part), void* context);

template <typename Work>
void RunParts(unsigned parts, Work&& work) {
    RunPartsWith(parts, &RunWork<Work>, WorkContext(work));
}

// The pages of a block just allocated, first written on every core: the
// system makes a page on its first write, and a large block written on one
// thread waits for thousands of them one after the other (a value-filled
// vector of 36 MB: 25 ms on one thread, 4 on fifteen). Only storage not yet
// holding objects of its own is touched: a byte a page is set to zero.
void TouchPages(void* at, std::size_t bytes);

// n copies of fill in a vector whose pages were made on every core first.
template <typename T>
std::vector<T> TouchedVector(std::size_t n, const T& fill = T()) {
    std::vector<T> v;
    v.reserve(n);
    TouchPages(v.data(), n * sizeof(T));
    v.assign(n, fill);
    return v;
}

// The items k of [0, n) that keep(k) takes, each as make(k), in their order,
// on every core where there are `least` items a thread or more: each run of
// items counts what it keeps, then writes them where the runs before it end.
template <typename Out, typename Keep, typename Make>
std::vector<Out> SelectInOrder(std::size_t n, std::size_t least, Keep&& keep, Make&& make) {
    const unsigned runs = PartsFor(n, least);
    std::vector<std::size_t> first(runs + 1, 0);
    RunParts(runs, [&](unsigned r) {
        std::size_t kept = 0;
        for (std::size_t k = n * r / runs; k < n * (r + 1) / runs; ++k) kept += keep(k) ? 1 : 0;
        first[r + 1] = kept;
    });
    for (unsigned r = 0; r < runs; ++r) first[r + 1] += first[r];
    std::vector<Out> out = TouchedVector<Out>(first[runs]);
    RunParts(runs, [&](unsigned r) {
        std::size_t at = first[r];
        for (std::size_t k = n * r / runs; k < n * (r + 1) / runs; ++k)
            if (keep(k)) out[at++] = make(k);
    });
    return out;
}
