#pragma once
// A figure that needs only part of a file's result (the curves: the
// corrected points), drawn on a thread of its own while the rest is
// computed, and named only once the file's result is known to be one. Its
// drawing waits at the end for that verdict: kept, it is committed; not,
// nothing of it is left and no write failed.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "figures/figure_file.h"

class FigureAhead {
public:
    // Draws and writes the figure with keep asked before each file is named;
    // returns its error texts.
    using Writer = std::function<std::string(const KeepFigure& keep)>;

    FigureAhead() = default;
    // Not yet finished: not kept.
    ~FigureAhead();
    FigureAhead(const FigureAhead&) = delete;
    FigureAhead& operator=(const FigureAhead&) = delete;

    // On a thread of its own, which works at `doing` ("writing the outputs
    // of x.frc"). When the system gives no thread, the figure is written at
    // Finish(true).
    void Start(const std::string& doing, Writer write);
    // The verdict, as soon as it is known: a figure kept takes its name as
    // soon as it is drawn. Only the first verdict counts.
    void Decide(bool keep);
    // The verdict, unless given before; waits for the figure and returns its
    // errors ("" when it was not started or not kept).
    std::string Finish(bool keep);

private:
    bool Verdict();  // waits for Decide (or Finish)

    std::mutex lock_;
    std::condition_variable decided_;
    enum class State { Open, Keep, Drop } state_ = State::Open;
    // Till the verdict (the analysis is done) the figure's parts wait
    // behind the analysis' on the pool.
    std::atomic<bool> undecided_{true};
    bool started_ = false;
    bool finished_ = false;
    Writer later_;  // no thread was given
    std::string errors_;
    std::thread thread_;
};
