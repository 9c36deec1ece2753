/*
 * Creates the shared Script object and resets its settings in place.
 */
#include "core/script.h"

Script* TheScript = new Script;

void Script::ResetSettings() {
    ExeDir.clear();
    runID.clear();
    AGMFileName.clear();
    // These values repeat the header's member initialisers, so change both together.
    Min_dH = 0;
    MemoryFudge = 1.0f;
    XtraPts = 0;
    WatchedCurv = nullptr;
    WatchedThing = nullptr;
    StringModel = nullptr;
    Stepping = false;
    ContinueKey = false;
    BreakLoop = false;
    Verbose = false;
    Remanence = -1;
}
