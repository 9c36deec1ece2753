/*
 * Averages repeated measurements by running the batch on the first file alone and changing its
 * moments once it is read. RunStack keeps the file list in StackFiles and passes StackFile to
 * RunBatch. StackFile reads the second file onwards into Repeats, then has AnalyseBatchFile take
 * the first, with StackOntoFirst as the hook after reading. The repeats must be complete before
 * that hook runs.
 */
#include "driver/set_stack.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/out_file.h"
#include "core/script.h"
#include "datafiles/csv_format.h"
#include "datafiles/data_file.h"
#include "driver/batch.h"
#include "driver/batch_file.h"
#include "driver/reset.h"
#include "engine/agm.h"
#include "engine/end_points.h"
#include "engine/forc_stack.h"

namespace {

// The files of the stack, set before the run (the file's process is a copy of the batch's).
std::vector<std::string> StackFiles;
std::vector<ForcCurves> Repeats;

// The entry after the last curve's start is the total number of points, so NForc + 1 starts are
// copied and curve k ends where k + 1 begins. Without data the result is empty.
ForcCurves CurvesOf(const AGM& a) {
    ForcCurves c;
    if (!a.iStart || !a.HData || !a.MData || a.NForc == 0) return c;
    const uint32_t n = a.iStart[a.NForc];
    c.H.assign(a.HData, a.HData + n);
    c.M.assign(a.MData, a.MData + n);
    c.Start.assign(a.iStart, a.iStart + a.NForc + 1);
    return c;
}

std::string Number(double v) {
    std::string s;
    AppendNumber(s, v);
    return s;
}

// The first file is read: the repeats' mean takes the place of its moments.
std::string StackOntoFirst(AGM& a, BatchResult& r) {
    // The first file leads here as it does in StackFiles, so index k names the same file in both
    // lists.
    std::vector<ForcCurves> all = {CurvesOf(a)};
    all.insert(all.end(), Repeats.begin(), Repeats.end());
    const ForcStack s = StackRepeats(all, a.HNcr);
    if (!s.Error.empty()) return "the stack: " + s.Error;
    for (std::size_t i = 0; i < s.M.size(); ++i) a.MData[i] = s.M[i];
    const std::string unit = a.UnitSystem == 1 ? "Am2" : "emu";
    std::cout << "Stack of " << all.size() << " measurements on the fields of " << StackFiles[0] << std::endl;
    std::string table = "file,points_matched,residual_rms (" + unit + ")\n";
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::cout << "  " << StackFiles[k] << ": " << s.Matched[k] << " points, residual against the mean "
                  << Number(s.Residual[k]) << " " << unit << std::endl;
        table += CsvQuoted(StackFiles[k]) + "," + std::to_string(s.Matched[k]) + "," + Number(s.Residual[k]) + "\n";
    }
    char factor[32];
    // Noise of 4e-9 against 2e-9 for the mean prints 2.00; zero noise prints 1.00 without a
    // division.
    std::snprintf(factor, sizeof factor, "%.2f", s.Noise > 0 ? s.Noise / s.MeanNoise : 1.0);
    std::cout << "Noise of one measurement " << Number(s.Noise) << " " << unit << ", of the stack " << Number(s.MeanNoise)
              << " " << unit << ": " << factor << " times less" << std::endl;
    table += "noise of one measurement,," + Number(s.Noise) + "\nnoise of the stack,," + Number(s.MeanNoise) + "\n";
    r.Kind += " (stack of " + std::to_string(all.size()) + " files, noise " + factor + " times less)";
    return WriteWholeFile(TheScript->runID + "_repeats.csv", table);
}

BatchResult StackFile(const BatchOptions& o, const BatchJob& job) {
    // The repeats are read first, each as the batch reads a file.
    for (std::size_t k = 1; k < StackFiles.size(); ++k) {
        // Each read reuses the shared objects, so the curves are copied out before the next reset,
        // after the end points are treated.
        ResetDataObjects();
        TheScript->AGMFileName = StackFiles[k];
        AGM& a = *TheAGM;
        a.DropFirst = o.DropFirst ? 2 : 0;
        a.DropRight = static_cast<uint16_t>(o.DropRight);
        ReadDataFile(a);
        if (a.AGMode != HysteresisLoopFile) TreatEndPoints(a, o.EndPoints);
        Repeats.push_back(CurvesOf(a));
    }
    BatchFileHooks h;
    h.AfterRead = StackOntoFirst;
    return AnalyseBatchFile(o, job, h);
}

}  // namespace

int RunStack(const BatchOptions& o) {
    StackFiles = o.Files;
    BatchOptions first = o;
    first.Files = {o.Files[0]};
    BatchPass pass;
    pass.Suffix = "_stack";
    std::vector<BatchResult> results;
    pass.Results = &results;
    const int status = RunBatch(first, StackFile, pass);
    if (!results.empty() && results[0].Ok) std::cout << "Stack of " << o.Files.size() << " files: " << results[0].Kind << std::endl;
    return status;
}
