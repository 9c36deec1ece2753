// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "engine/agm.h"

void AGM::AllocateGrid(std::istream&) { FatalStop("AllocateGrid is not built yet"); }
