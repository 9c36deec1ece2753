#pragma once
// The keyboard handler, registered as the GLFW key callback of every window.
struct GLFWwindow;

void KeyHandler(GLFWwindow* window, int key, int scancode, int action, int mods);
