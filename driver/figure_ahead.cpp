/*
 * Runs a writer on its own thread, whose keep callback blocks in Verdict until Decide settles
 * state_ and wakes it. Finish decides, joins, and only then reads errors_, which therefore needs
 * no lock.
 */
#include "driver/figure_ahead.h"

#include <system_error>

#include "core/out_of_memory.h"
#include "engine/work_threads.h"

FigureAhead::~FigureAhead() {
    // Destroying a still joinable std::thread would terminate the program.
    if (!finished_) Finish(false);
}

void FigureAhead::Start(const std::string& doing, Writer write) {
    if (started_) return;
    started_ = true;
    try {
        thread_ = std::thread([this, write, doing] {
            const Doing at(doing);
            const PoolLast behind(&undecided_);
            errors_ = write([this] { return Verdict(); });
        });
    } catch (const std::system_error&) {
        // The lambda captured a copy, so write is still intact here.
        later_ = std::move(write);
    }
}

bool FigureAhead::Verdict() {
    std::unique_lock<std::mutex> hold(lock_);
    decided_.wait(hold, [this] { return state_ != State::Open; });
    return state_ == State::Keep;
}

void FigureAhead::Decide(bool keep) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (state_ != State::Open) return;
        state_ = keep ? State::Keep : State::Drop;
    }
    undecided_ = false;
    decided_.notify_all();
}

std::string FigureAhead::Finish(bool keep) {
    if (finished_) return "";
    finished_ = true;
    Decide(keep);
    // An earlier verdict wins: Finish(true) after Decide(false) returns "".
    keep = state_ == State::Keep;
    if (thread_.joinable()) thread_.join();
    else if (later_ && keep) errors_ = later_([] { return true; });
    return keep ? errors_ : "";
}
