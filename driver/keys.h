#pragma once
// The keyboard handler, registered as the GLFW key callback of every window.
struct GLFWwindow;

void KeyHandler(GLFWwindow* window, int key, int scancode, int action, int mods);

class Display;
// The mouse (driver/keys_mouse.cpp): a click places the cursor, the wheel
// zooms about the pointer, a drag pans, through the keys' cursor and zoom code.
void InstallMouseHandlers(Display& d);
