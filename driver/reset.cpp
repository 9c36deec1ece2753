// The one reset of the program-wide objects; each object releases what it
// owns, so an array added to one of them needs nothing here.
#include "driver/reset.h"

#include "core/script.h"
#include "core/write_failures.h"
#include "display/model.h"
#include "driver/loops.h"
#include "engine/agm.h"
#include "engine/string_model.h"

void ResetProgramObjects() {
    Script& s = *TheScript;
    delete s.StringModel;
    s.ResetSettings();
    RenewDataSet();
    delete Disp;
    Disp = nullptr;
    delete LoopVbls;
    LoopVbls = nullptr;
    ClearFailedWrites();
}
