// The cursor: the display's side of its reset after new data, and the
// nearest-field search the arrow keys use to move it along a curve.
#include <GLFW/glfw3.h>

#include <iostream>

#include "display/model.h"

void Display::ResetCursor() {
    // The first shown Thing of the selected window; when all are hidden
    // (the Plot lines usually come after the data) the selection stays.
    if (SelWin) {
        for (Thing& t : SelWin->Things) {
            if (!(t.Flags & TF_HIDDEN)) {
                SelThing = &t;
                break;
            }
        }
    }
    CursorOn = false;
    if (!Windows.empty()) glfwSetTime(1e6);  // the next frame is drawn without waiting
}

uint32_t FindClose(float h0, const float* h, uint32_t i0, uint32_t lo, uint32_t hi) {
    uint32_t i = i0 < lo ? lo : (i0 > hi ? hi : i0);
    std::cout << "FindClose moving from pt #" << i << " at " << h[i] << " to " << h0 << std::endl;
    uint32_t other;
    float dOther, dThis;
    if (h0 > h[i]) {
        while (i < hi && h0 > h[i]) ++i;
        std::cout << "  move right: found H past H0 at #" << i << " at " << h[i] << std::endl;
        if (i == lo) return lo;
        other = i - 1;
        dOther = h0 - h[other];
        dThis = h[i] - h0;
    } else {
        while (i > lo && h[i] > h0) --i;
        std::cout << "  move left: found H past H0 at #" << i << " at " << h[i] << std::endl;
        if (i == hi) return hi;
        other = i + 1;
        dOther = h[other] - h0;
        dThis = h0 - h[i];
    }
    return dOther > dThis ? i : other;
}
