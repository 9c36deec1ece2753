// The pool that runs split work: every part once, also of work split
// inside a part; what escapes the caller's part after the others ended; a
// forked process with threads of its own; background work behind later
// work; runs selected in order.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/work_threads.h"

namespace {

TEST(WorkThreads, EveryPartRunsOnceAlsoOfWorkSplitInsideAPart) {
    // More parts than cores, each splitting again: no part may wait for a
    // thread that waits for it.
    const unsigned outer = 3 * std::max(1u, std::thread::hardware_concurrency()), inner = 8;
    std::vector<std::atomic<int>> runs(outer * inner);
    RunParts(outer, [&](unsigned p) { RunParts(inner, [&](unsigned q) { ++runs[p * inner + q]; }); });
    for (std::size_t k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), 1) << "part " << k;
}

TEST(WorkThreads, WhatEscapesTheCallersPartComesAfterTheOtherPartsEnded) {
    std::atomic<int> ended{0};
    try {
        RunParts(4, [&](unsigned p) {
            if (p == 0) throw std::runtime_error("part 0");
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ++ended;
        });
        FAIL() << "nothing was thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part 0");
        EXPECT_EQ(ended.load(), 3);  // the other parts still read the caller's memory until then
    }
}

TEST(WorkThreads, AForkedProcessSplitsItsWorkOnThreadsOfItsOwn) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no second thread to see";
#if defined(__SANITIZE_ADDRESS__)
    // Its threads, started in a child of a process whose pool threads it
    // forked from, are never woken here: the work is done, on one thread.
    GTEST_SKIP() << "AddressSanitizer's threads in a forked child of a threaded process";
#endif
    RunParts(4, [](unsigned) {});  // this process has its pool now
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The pool's threads stayed with the parent: parts that waited for
        // them would all run here on one thread.
        std::mutex m;
        std::set<std::thread::id> threads;
        std::atomic<int> started{0};
        RunParts(4, [&](unsigned) {
            ++started;
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (started < 4 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            std::lock_guard<std::mutex> hold(m);
            threads.insert(std::this_thread::get_id());
        });
        _exit(threads.size() > 1 ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Work split while a PoolLast lives waits behind every other call: a call
// made later still gets the pool's next free thread, so it is not left to
// its caller alone behind a queue of background parts.
TEST(WorkThreads, BackgroundPartsWaitBehindLaterWork) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    if (cores < 6) GTEST_SKIP() << "too few cores to queue background parts behind busy ones";
    using namespace std::chrono;
    std::atomic<bool> release{false};
    std::atomic<int> busyStarted{0}, queuedStarted{0};
    auto waitFor = [](auto done) {
        const auto until = steady_clock::now() + seconds(10);
        while (!done() && steady_clock::now() < until) std::this_thread::sleep_for(microseconds(200));
        return done();
    };
    // Background work that takes every pool thread until the release (as
    // many parts as cores: the pool is not grown for it)...
    std::thread busy([&] {
        const PoolLast behind;
        RunParts(cores, [&](unsigned) {
            ++busyStarted;
            while (!release) std::this_thread::sleep_for(microseconds(200));
        });
    });
    const bool allBusy = waitFor([&] { return busyStarted == static_cast<int>(cores); });
    // ...and more background work, whose parts queue; after the release each
    // takes a while, so that its own caller does not run through them alone.
    std::thread queued([&] {
        const PoolLast behind;
        RunParts(cores, [&](unsigned) {
            ++queuedStarted;
            if (release) std::this_thread::sleep_for(milliseconds(20));
            else while (!release) std::this_thread::sleep_for(microseconds(200));
        });
    });
    const bool queuedWaits = waitFor([&] { return queuedStarted >= 1; });
    // Two parts: the first, run once this call is queued, releases the
    // background work and waits until the second runs on a pool thread.
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onPool{false};
    std::atomic<int> queuedWhenTaken{-1};
    RunParts(2, [&](unsigned p) {
        if (p == 0) {
            release = true;
            const auto until = steady_clock::now() + seconds(10);
            while (!onPool && steady_clock::now() < until) std::this_thread::sleep_for(microseconds(200));
        } else if (std::this_thread::get_id() != caller) {
            queuedWhenTaken = queuedStarted.load();
            onPool = true;
        }
    });
    release = true;
    queued.join();
    busy.join();
    if (!allBusy || !queuedWaits) GTEST_SKIP() << "the system gave the pool fewer threads than cores";
    ASSERT_TRUE(onPool) << "the second part ran on its caller";
    // In the order of the calls the freed threads would first take the
    // queued background parts (cores - 1 of them), then this one.
    EXPECT_LE(queuedWhenTaken.load(), 3) << "taken after the queued background parts";
}

TEST(WorkThreads, SelectedItemsKeepTheirOrderWhateverTheRuns) {
    const struct {
        const char* name;
        std::size_t n;
        bool (*keep)(std::size_t);
    } cases[] = {
        {"none", 100000, [](std::size_t) { return false; }},
        {"all", 100000, [](std::size_t) { return true; }},
        {"every third", 100003, [](std::size_t k) { return k % 3 == 0; }},
        {"only the last", 99999, [](std::size_t k) { return k == 99998; }},
        {"no items", 0, [](std::size_t) { return true; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::size_t> expected;
        for (std::size_t k = 0; k < c.n; ++k)
            if (c.keep(k)) expected.push_back(2 * k);
        const std::vector<std::size_t> got =
            SelectInOrder<std::size_t>(c.n, 1000, c.keep, [](std::size_t k) { return 2 * k; });
        EXPECT_EQ(got, expected);
    }
}

}  // namespace
