// The reset of the program-wide objects below the windows; each object
// releases what it owns, so an array added to one of them needs nothing here.
#include "driver/reset.h"

#include "core/script.h"
#include "core/write_failures.h"
#include "engine/agm.h"
#include "engine/string_model.h"

void ResetDataObjects() {
    Script& s = *TheScript;
    delete s.StringModel;
    s.ResetSettings();
    RenewDataSet();
    ClearFailedWrites();
}
