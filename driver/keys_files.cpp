// Key X: the result files of what the live view shows, written by the same
// writers, under the same names, as the script commands writeDensity,
// writeGrid, writeProfiles and writeFigure png (and so as a batch run with
// the same settings and --cells).
#include <iostream>
#include <string>

#include "core/script.h"
#include "core/write_failures.h"
#include "datafiles/density_writer.h"
#include "driver/result_files.h"
#include "engine/agm.h"

void WriteFilesKey();

void WriteFilesKey() {
    AGM& a = *TheAGM;
    const std::string& run = TheScript->runID;
    if (a.AGMode == HysteresisLoopFile) {
        std::cout << "Key X: a hysteresis loop has no density to write" << std::endl;
        return;
    }
    // A key pressed in the same poll as one that changed the data: the
    // plaquettes are recomputed with the next frame, not here.
    if (!a.PreisNet_Info || PlaquettesStale(a)) {
        std::cout << "Key X: the density is not up to date yet; press X again once the frame is drawn"
                  << std::endl;
        return;
    }
    // A map the plaquettes could not finish is no result: as the script's
    // writers, the key writes nothing of it and the run counts it as lost.
    if (!a.Cells.Complete()) {
        std::cout << "Key X: " << IncompleteMapLine(TheScript->AGMFileName, a.Cells) << std::endl;
        CountFailedWrite();
        return;
    }
    WriteDensityFile(a);
    DensityViews views;
    const std::string none = MakeDensityViews(a, views);
    if (!none.empty()) {
        std::cout << "Key X: " << none << std::endl;
        return;
    }
    const FigureChoice png;
    auto report = [](const std::string& error, const std::string& written) {
        std::cout << (error.empty() ? "Wrote " + written : error) << std::endl;
    };
    report(WriteGridFile(a, views, run + "_grid.csv"), run + "_grid.csv");
    report(WriteProfilesFile(a, views, run + "_profiles.csv"), run + "_profiles.csv");
    report(WriteFigureFiles(a, &views, run, run, png), run + "_forc and " + run + "_curves");
}
