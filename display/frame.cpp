// The frame loop: refresh what is stale, draw every window, pace, poll.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <thread>

#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/image.h"
#include "display/model.h"
#include "engine/agm.h"

void Display::MarkStale() {
    if (SizeStale) ScaleStale = true;
    if (ScaleStale) {
        AxisStale = true;
        CursorStale = true;
    }
    if (ZoomStale) {
        AxisStale = true;
        TicStale = true;
    } else if (AxisStale) {
        TicStale = true;
    }
}

void Display::MakeAllCursors() {
    for (Window& w : Windows)
        for (::Thing& t : w.Things) {
            if (!t.iAxis.Rng) continue;  // never prepared by a Plot line
            for (Curv& c : t.Curvs) MakeCursor(c);
        }
}

Image GrabWindow(const Window& w) {
    Image img;
    img.Width = w.Wid;
    img.Height = w.Ht;
    std::vector<uint8_t> raw(static_cast<size_t>(w.Wid) * w.Ht * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w.Wid, w.Ht, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    CheckGL("glReadPixels for image");
    img.RGB.resize(raw.size());
    const size_t row = static_cast<size_t>(w.Wid) * 3;
    for (int y = 0; y < w.Ht; ++y)  // GL rows run bottom-up
        std::copy_n(&raw[(w.Ht - 1 - y) * row], row, &img.RGB[y * row]);
    return img;
}

static void CaptureWindow(const Window& w, const std::string& path) {
    const std::string error = WritePNG(path, GrabWindow(w));
    std::cout << (error.empty() ? "Wrote image " + path : error) << std::endl;
}

void Display::SaveImages(const std::string& stem) {
    Script& s = *TheScript;
    bool stepping = s.Stepping;
    s.Stepping = false;
    CaptureStem = stem;
    Stale = true;
    DisplayAll();
    CaptureStem.clear();
    s.Stepping = stepping;
}

void Display::DisplayAll() {
    Script& s = *TheScript;
    s.ContinueKey = false;
    for (;;) {
        bool drew = false;
        if (Stale) {
            FixStale();
            if (s.Verbose) std::cout << "Start DisplayAll" << std::endl;
            double t = glfwGetTime();  // seconds since the last frame: the timer is reset after each
            LastFrameTime = t;
            if (FrameInterval > t) {
                // Clamped (to some 30 years) before the conversion: a wild
                // FrameDuration in a script must not overflow it.
                auto ms = static_cast<long long>(std::min((FrameInterval - t) * 1000, 1e12));
                if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            }
            int n = 0;
            for (Window& w : Windows) {
                CheckGL("begin Draw");
                // Each window is cleared in its own context, with the clear colour
                // of the current scheme: clear state is not shared between
                // contexts, and clearing from the previous window's context would
                // leave every window after the first uncleared.
                glfwMakeContextCurrent(w.Handle);
                CheckGL("MakeContextCurrent in Draw");
                const float* cc = Colors[ClearCol][CS];
                glClearColor(cc[0], cc[1], cc[2], 0.0f);
                glDisable(GL_SCISSOR_TEST);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                glEnable(GL_SCISSOR_TEST);
                CheckGL("glClear in Draw");
                for (::Thing& t : w.Things)
                    if (&t != SelThing) DrawThing(t);
                if (SelThing && SelThing->WinIt == &w) DrawThing(*SelThing);
                DrawLabels(w);
                ++n;
                if (!CaptureStem.empty()) CaptureWindow(w, CaptureStem + std::to_string(n) + ".png");
                glfwSwapBuffers(w.Handle);
            }
            CaptureStem.clear();
            glfwSetTime(0);
            Stale = false;
            drew = true;
        }
        // With nothing to draw, wait for an event up to one frame interval
        // instead of spinning; a key press still wakes the loop at once.
        if (drew) glfwPollEvents();
        else glfwWaitEventsTimeout(FrameInterval > 0 ? FrameInterval : 0.01);
        if (s.BreakLoop || !s.Stepping || s.ContinueKey) return;
    }
}
