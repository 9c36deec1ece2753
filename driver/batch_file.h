#pragma once
// The analysis of one file of a batch run (driver/batch.h runs it in the
// file's own process): read, corrected, analysed, every output written.
#include <string>

#include "driver/batch.h"
#include "driver/result_files.h"

class AGM;

BatchResult AnalyseBatchFile(const BatchOptions& options, const BatchJob& job);

// What a set analysis adds to one file's run (driver/batch_sets.cpp): each
// is left out when empty.
struct DensityViews;
struct BatchFileHooks {
    // After the file was read and its end points treated, before the
    // corrections: "" or why the file fails (the stack puts the mean of the
    // repeats in place of the moments here).
    std::string (*AfterRead)(AGM& a, BatchResult& r) = nullptr;
    // Stop once the automatic smoothing factor is chosen, nothing written
    // (the result's Smoothing holds the choice).
    bool ChooseOnly = false;
    // With the density grid of the file's window, to take what the set needs into r.Extra.
    void (*WithViews)(const AGM& a, const DensityViews& views, BatchResult& r) = nullptr;
};
BatchResult AnalyseBatchFile(const BatchOptions& options, const BatchJob& job, const BatchFileHooks& hooks);

// The figure choices of the command line, as every file's figures use them.
FigureChoice BatchFigureChoice(const BatchOptions& options);
