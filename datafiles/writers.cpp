// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "engine/agm.h"

void AGM::WriteSynAGM() { FatalStop("writeAGM is not built yet"); }
void AGM::WriteLongFile() { FatalStop("AGM_Long is not built yet"); }
