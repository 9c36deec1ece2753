// Not built yet: keys are accepted and have no effect.
#include "driver/keys.h"

void KeyHandler(GLFWwindow*, int, int, int, int) {}
