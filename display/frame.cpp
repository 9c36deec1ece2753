// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "display/model.h"

void Display::DisplayAll() { FatalStop("DisplayFrame is not built yet"); }
