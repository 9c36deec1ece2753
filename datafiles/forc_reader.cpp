// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "engine/agm.h"

void AGM::ReadAGMData() { FatalStop("reading data files (AGM_Read) is not built yet"); }
