// Not built yet: these operations stop the run with a message saying so.
#include "driver/fatal.h"
#include "display/model.h"

int Display::InitGLFW() { FatalStop("the display (OpenGL Setup) is not built yet"); }
void Display::ReadWindow(std::istream&) { FatalStop("Window blocks are not built yet"); }
int Display::GLEW_Setup() { FatalStop("GL..Finish is not built yet"); }
