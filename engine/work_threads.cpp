// The pool of threads that runs the parts of a split work.
#include "engine/work_threads.h"

#include <malloc.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#include "core/out_of_memory.h"

namespace {

thread_local bool First = false;  // this thread's calls go first (PoolFirst)
thread_local bool Last = false;   // this thread's calls go last (PoolLast)...
thread_local const std::atomic<bool>* LastWhile = nullptr;  // ...while this holds, if set

struct Call {
    void (*Run)(void*, unsigned);
    void* Context;
    unsigned Parts;
    const Doing* For;     // what the caller is doing
    bool Last;            // behind every call not made so
    unsigned Next = 1;    // the next part not taken; part 0 is the caller's
    unsigned Running = 0; // parts taken by pool threads and not ended
};

class Pool {
public:
    // Room for `threads` pool threads: started as far as the system gives them.
    void Grow(unsigned threads) {
        std::lock_guard<std::mutex> hold(lock_);
        while (threads_ < threads && !refused_) {
            try {
                std::thread([this] { Serve(); }).detach();
                ++threads_;
            } catch (const std::system_error&) {
                refused_ = true;  // the caller runs what no thread takes
            }
        }
    }

    void Run(unsigned parts, void (*run)(void*, unsigned), void* context) {
        Call call{run, context, parts, Doing::Current(), Last && !First && (!LastWhile || LastWhile->load())};
        unsigned threads;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (First) calls_.insert(calls_.begin(), &call);
            else if (call.Last) calls_.push_back(&call);
            else calls_.insert(std::find_if(calls_.begin(), calls_.end(), [](const Call* c) { return c->Last; }), &call);
            threads = threads_;
        }
        if (parts - 1 >= threads) more_.notify_all();
        else
            for (unsigned k = 1; k < parts; ++k) more_.notify_one();
        std::exception_ptr error;
        try {
            run(context, 0);
        } catch (...) {
            error = std::current_exception();
        }
        // The parts no pool thread has taken yet, here.
        std::unique_lock<std::mutex> hold(lock_);
        while (call.Next < call.Parts) {
            const unsigned part = Take(call);
            hold.unlock();
            try {
                run(context, part);
            } catch (...) {
                if (!error) error = std::current_exception();
            }
            hold.lock();
        }
        ended_.wait(hold, [&] { return call.Running == 0; });
        hold.unlock();
        if (error) std::rethrow_exception(error);
    }

private:
    // The next part of call; the call leaves the list with its last part.
    unsigned Take(Call& call) {
        const unsigned part = call.Next++;
        if (call.Next == call.Parts) calls_.erase(std::find(calls_.begin(), calls_.end(), &call));
        return part;
    }

    void Serve() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            more_.wait(hold, [&] { return !calls_.empty(); });
            Call& call = *calls_.front();
            const unsigned part = Take(call);
            ++call.Running;
            hold.unlock();
            {
                // Nothing here catches what escapes the part: the program
                // ends where it was thrown, as on a thread of its own, with
                // the part's own activity still named.
                const Doing::OnBehalfOf on(call.For);
                call.Run(call.Context, part);
            }
            hold.lock();
            if (--call.Running == 0) ended_.notify_all();
        }
    }


    std::mutex lock_;
    std::condition_variable more_, ended_;
    std::vector<Call*> calls_;  // calls with parts not taken, oldest first
    unsigned threads_ = 0;
    bool refused_ = false;
};

constexpr int MostArenas = 8;

// One pool a process, made at its first split work. A process forked from
// one with a pool has none of its threads: it makes its own.
std::atomic<Pool*> ThePool{nullptr};
std::once_flag ForkHandler;

Pool& PoolWith(unsigned threads) {
    std::call_once(ForkHandler, [] { pthread_atfork(nullptr, nullptr, [] { ThePool = nullptr; }); });
    Pool* p = ThePool.load();
    if (!p) {
        // Each malloc arena keeps 64 MB of address space: one for every
        // pool thread (glibc's default up to eight a core) would make a
        // process on many cores fail under an address-space limit that
        // the same work on fewer threads meets. Threads share eight, unless
        // MALLOC_ARENA_MAX says otherwise.
        if (!std::getenv("MALLOC_ARENA_MAX")) mallopt(M_ARENA_MAX, MostArenas);
        // Left to the end of the process: its threads wait in it until then.
        Pool* made = new Pool;
        if (ThePool.compare_exchange_strong(p, made)) p = made;
        else delete made;
    }
    p->Grow(threads);
    return *p;
}

}  // namespace

PoolFirst::PoolFirst() : saved_(First) { First = true; }
PoolLast::PoolLast(const std::atomic<bool>* during) : saved_(Last), savedWhile_(LastWhile) {
    Last = true;
    LastWhile = during;
}
PoolLast::~PoolLast() {
    Last = saved_;
    LastWhile = savedWhile_;
}
PoolFirst::~PoolFirst() { First = saved_; }

void RunPartsWith(unsigned parts, void (*run)(void*, unsigned), void* context) {
    if (parts <= 1) {
        run(context, 0);
        return;
    }
    // A thread a core besides the caller, and a thread a part where a call
    // asks for more parts than that.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    PoolWith(std::max(cores - 1, parts - 1)).Run(parts, run, context);
}

namespace {

constexpr std::size_t PageBytes = 4096;         // the smallest page of the systems we run on
constexpr std::size_t TouchPerRun = 1u << 18;   // bytes a thread takes at least

}  // namespace

void TouchPages(void* at, std::size_t bytes) {
    if (!at || bytes == 0) return;
    volatile unsigned char* const base = static_cast<unsigned char*>(at);
    const unsigned runs = PartsFor(bytes, TouchPerRun);
    RunParts(runs, [&](unsigned r) {
        const std::size_t from = bytes * r / runs, to = bytes * (r + 1) / runs;
        for (std::size_t b = from; b < to; b += PageBytes) base[b] = 0;
    });
}

void RunTasksWith(unsigned tasks, void (*run)(void*, unsigned), void* context) {
    std::vector<std::thread> threads;
    std::vector<unsigned> here{0};  // tasks this thread runs itself
    const Doing* doing = Doing::Current();
    for (unsigned t = 1; t < tasks; ++t) {
        try {
            threads.emplace_back([run, context, doing, t] {
                const Doing::OnBehalfOf on(doing);
                run(context, t);
            });
        } catch (const std::system_error&) {
            here.push_back(t);
        }
    }
    for (unsigned t : here) run(context, t);
    for (std::thread& th : threads) th.join();
}
