// The whole reset: the objects below the windows, then the Display and the
// loop variables of the windowed part.
#include "display/model.h"
#include "driver/loops.h"
#include "driver/reset.h"

void ResetProgramObjects() {
    ResetDataObjects();
    delete Disp;
    Disp = nullptr;
    delete LoopVbls;
    LoopVbls = nullptr;
}
