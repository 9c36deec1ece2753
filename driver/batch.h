#pragma once
// Batch runs: every measurement file analysed in a process of its own (at
// most --jobs at a time), its outputs written into the output folder, one
// progress line per file and a summary.csv of all of them. A file that fails
// (a fatal stop, a failed write, even a crash) ends its own process; the
// other files are still done and the run ends with status 1.
#include <cmath>
#include <string>
#include <vector>

#include "driver/batch_options.h"

// One input of the batch and the identifier its outputs are named after.
struct BatchJob {
    std::string File;   // as given on the command line
    std::string ID;     // output stem: ID_grid.csv, ID_forc.png, ...
};

// What one file gave: a row of summary.csv.
struct BatchResult {
    std::string File, Kind, UnitSystem, FieldUnit, MomentUnit, Smoothing;
    std::string SmoothingBy = "option";           // "option", or "auto": chosen from the data
    long NForc = -1, Points = -1;                 // -1 = not known
    double PeakHc = 0, PeakHb = 0, MedianHc = 0;  // field units of the file
    double Integral = 0, ReversibleFraction = 0;  // moment units; fraction of the total
    bool HavePeak = false, HaveIntegral = false, HaveReversible = false;
    // Inside the window of the diagram (the whole extent with --full-range).
    double WindowHc1 = NAN, WindowHc2 = NAN, WindowHb1 = NAN, WindowHb2 = NAN;
    double CdPeakHc = NAN, CdQ1Hc = NAN, CdQ3Hc = NAN;  // coercivity distribution: peak, quartiles
    double NoiseFraction = NAN;                  // share of the distribution's area below zero
    double DriftPercent = NAN;                   // calibration moment's change over the run, % of the first
    bool HalfDensity = false;                    // the density as -1/2 d2M/dHdHR
    long EndPoints = -1;                         // FORCs whose last point lay off the grid; -1 = not looked at
    double Seconds = 0;
    bool Ok = false;
    std::string Error;          // why the file failed
    unsigned FailedWrites = 0;  // its outputs that could not be written
    std::string Extra;          // bytes after the result's line: what a set analysis takes from the file
};

// The output stems: the file name without directory and extension; where two
// inputs would share one, each keeps its extension in the name (a.frc,
// a.agm), and where even those agree, a count follows (a.frc, a.frc-2).
std::vector<BatchJob> BatchJobs(const std::vector<std::string>& files);

// Analyses one file and writes its outputs; runs inside the file's own
// process with the console going to the file's log. Set by the analysis
// side of the batch (driver/batch_file.cpp).
using BatchFileFn = BatchResult (*)(const BatchOptions& options, const BatchJob& job);

// How a pass over the files runs. A scouting pass (the set's smoothing
// factor chosen before the analysis) writes no log and no summary and
// prints nothing (the analysis pass reports every file); Results, when
// given, receives every file's result.
struct BatchPass {
    bool Scout = false;
    std::vector<BatchResult>* Results = nullptr;
    std::string Suffix;  // added to every file's output stem (the stack's "_stack")
};

// Runs the batch; returns the exit status (0 when every file was done).
int RunBatch(const BatchOptions& options, BatchFileFn analyse, const BatchPass& pass = {});

// summary.csv: a header and one row per result, fields quoted where needed.
std::string SummaryCsv(const std::vector<BatchResult>& results);

// A result through the pipe from the file's process and back.
std::string EncodeResult(const BatchResult& r);
bool DecodeResult(const std::string& text, BatchResult& r);
