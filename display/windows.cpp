// The display's context and windows: starting GLFW, the script's Window block,
// window creation and placement, loading the GL entry points, the GLFW error
// callback and the lookup of a window by its handle.
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>

#include "core/fatal.h"
#include "core/shown_text.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"

// The last error GLFW reported: a step that fails stops with the driver's reason.
static std::string LastGLFWError;

// Windows opened in this run, by every Display: a second "OpenGL Setup"
// replaces the Display, but its windows stay open.
static std::size_t WindowsOpened = 0;

void error_callback(int, const char* description) {
    std::cerr << "error_callback: " << description << std::endl;
    std::cout << "******\n\n$$$$$$\n\n######" << std::endl;
    LastGLFWError = description ? description : "";
}

// ": " and GLFW's last error, once; nothing when GLFW said nothing.
static std::string GLFWReason() {
    std::string reason;
    reason.swap(LastGLFWError);
    return reason.empty() ? reason : ": " + reason;
}

int Display::InitGLFW() {
    // Installed first, so that a failing glfwInit also says why.
    glfwSetErrorCallback(error_callback);
    LastGLFWError.clear();
    if (!glfwInit()) {
        std::cerr << "Failed to initialize GLFW\n";
        FatalStop("Cant initialize GLFW" + GLFWReason());
    }
    glfwWindowHint(GLFW_SAMPLES, 4);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    // No context version or profile is asked for: the report after window
    // creation says what the driver gave.
    MakeVariables();
    return 0;
}

WindowFit FitWindow(const WindowBlock& b, int W, int H) {
    WindowFit fit;
    fit.f = std::min(W * b.MaxFracX / b.NextX, H * b.MaxFracY / b.NextY);
    fit.Wid = static_cast<uint16_t>(fit.f * b.NextX);
    fit.Ht = static_cast<uint16_t>(fit.f * b.NextY);
    // One coordinate at or above zero is enough to place the window.
    fit.Place = b.fPosX >= 0 || b.fPosY >= 0;
    if (fit.Place) {
        // Clamped before the conversion: a wild fPos in a script must not overflow it.
        auto pixel = [](double v) { return static_cast<int>(std::max(-1e8, std::min(v, 1e8))); };
        fit.PosX = pixel(static_cast<float>(W * (b.fPosX + b.iMonitor)));
        fit.PosY = pixel(static_cast<float>(H * b.fPosY));
    }
    return fit;
}

// Things of a vertical window are stacked upward in a stripe and stripes run
// left to right; a horizontal window is the same turned: Things left to right,
// stripes stacked upward.
WindowBlock Display::ReadWindowBlock(std::istream& is, Window& w) {
    Script& s = *TheScript;
    WindowBlock b;
    std::string header, token, rest;
    is >> header;
    const bool vertical = header.size() > 6 && header[6] == 'V';
    s.CheckScript(header, vertical ? "WindowV" : "WindowH");
    is >> b.iMonitor >> b.MaxFracX >> b.MaxFracY >> b.fPosX >> b.fPosY;
    std::getline(is, rest);
    s.CheckRead(header, is);
    std::cout << "Read iMonitor=" << b.iMonitor << ", MaxFrac=" << b.MaxFracX << ", " << b.MaxFracY
              << ", fPos=" << b.fPosX << ", " << b.fPosY << std::endl;
    if (!(b.MaxFracX > 0 && b.MaxFracX <= 2)) s.BadScriptValue("window width", is);
    if (!(b.MaxFracY > 0 && b.MaxFracY <= 2)) s.BadScriptValue("window height", is);

    float NextX = 0, NextY = 0, WidStrip = 0, WinLength = 0;
    is >> std::ws;
    for (;;) {
        const int c = is.peek();
        std::cout << "%" << static_cast<char>(c);
        if (c == '!') break;
        if (!s.SkipCommentAt(is)) switch (c) {
            case 'S': {
                std::string typeName, name;
                float wid = 0, ht = 0;
                is >> token >> typeName >> name >> wid >> ht;
                s.CheckScript(token, "Subwin");
                const uint32_t type = ThingType(typeName);
                w.Things.emplace_back(type, name, NextX, NextY, wid, ht);
                if (vertical) {
                    NextY += ht;
                    WidStrip = std::max(WidStrip, wid);
                } else {
                    NextX += wid;
                    WidStrip = std::max(WidStrip, ht);
                }
                std::cout << "WidStrip=" << WidStrip << ", WinLength=" << WinLength << std::endl;
                if (s.Verbose) std::cout << "Pushed back new Thing:" << name << std::endl;
                break;
            }
            case 'E':
                is >> token;
                s.CheckScript(token, "EndStripe");
                if (vertical) {
                    NextX += WidStrip;
                    WinLength = std::max(WinLength, NextY);
                    NextY = 0;
                } else {
                    NextY += WidStrip;
                    WinLength = std::max(WinLength, NextX);
                    NextX = 0;
                }
                WidStrip = 0;
                break;
            default:
                std::cout << "unrecognized character in Window block:" << static_cast<char>(c) << "#"
                          << static_cast<unsigned>(c) << std::endl;
                break;
        }
        std::getline(is, rest);
        s.CheckRead(rest, is);
        is >> std::ws;
    }
    // A stripe left open adds its width but not its length.
    if (vertical) {
        NextY = WinLength;
        NextX += WidStrip;
    } else {
        NextY += WidStrip;
        NextX = WinLength;
    }
    b.NextX = NextX;
    b.NextY = NextY;
    if (w.Things.empty()) FatalStop("Window block " + ShownText(header) + " has no Subwin line: a window needs a Thing");
    if (!(NextX > 0 && NextY > 0 && std::isfinite(NextX) && std::isfinite(NextY))) {
        std::ostringstream size;
        size << NextX << " x " << NextY;
        FatalStop("Window block " + ShownText(header) + " is " + size.str() +
                  " layout units: width and height must be positive (close each stripe with EndStripe)");
    }
    return b;
}

void Display::ReadWindow(std::istream& is) {
    Script& s = *TheScript;
    if (WindowsOpened >= MaxWindows)
        FatalStop("Too many windows: the script asks for window " + std::to_string(WindowsOpened + 1) +
                  ", a run opens at most " + std::to_string(MaxWindows));
    Window w;
    const WindowBlock b = ReadWindowBlock(is, w);

    int count = 0;
    GLFWmonitor** monitors = glfwGetMonitors(&count);
    if (b.iMonitor >= count) {
        std::cout << "Asked for nonexistent monitor " << b.iMonitor << ", there are only " << count
                  << std::endl;
        FatalStop("Fix Window line of script");
    }
    // Sizes come from the first monitor whichever is chosen: monitors are taken to be alike.
    const GLFWvidmode* mode = glfwGetVideoMode(monitors[0]);
    if (!mode) FatalStop("No video mode for monitor 0");
    std::cout << "Video Mode of monitor 0: " << mode->width << " X " << mode->height << std::endl;
    const WindowFit fit = FitWindow(b, mode->width, mode->height);
    w.Wid = fit.Wid;
    w.Ht = fit.Ht;
    w.PixY = 2.0f / w.Ht;
    std::cout << "Wid=" << w.Wid << ", ht=" << w.Ht << ", f=" << fit.f << ", NextX=" << b.NextX
              << ", NextY=" << b.NextY << std::endl;

    // Later windows share the first one's context, so every window draws with
    // the same buffers and programs.
    GLFWwindow* share = Windows.empty() ? nullptr : Windows.front().Handle;
    const std::string title = s.Banner + s.runID;
    LastGLFWError.clear();
    w.Handle = glfwCreateWindow(w.Wid, w.Ht, title.c_str(), nullptr, share);
    if (!w.Handle) {
        std::cerr << "Failed to open GLFW window.\n";
        const std::string reason = GLFWReason();
        glfwTerminate();
        FatalStop("Could not open a window of " + std::to_string(w.Wid) + " x " + std::to_string(w.Ht) +
                  " pixels" + reason);
    }
    ++WindowsOpened;

    glfwMakeContextCurrent(w.Handle);
    // Every GL call below goes to this context; without it they would go nowhere (or crash).
    if (glfwGetCurrentContext() != w.Handle)
        FatalStop("Could not make the new window's GL context current" + GLFWReason());
    const int api = glfwGetWindowAttrib(w.Handle, GLFW_CLIENT_API);
    std::cout << "API is "
              << (api == GLFW_OPENGL_API ? "OpenGL" : api == GLFW_OPENGL_ES_API ? "OpenGL ES" : "Unknown API")
              << std::endl;
    auto glText = [](GLenum name) {
        const GLubyte* t = glGetString(name);
        return t ? reinterpret_cast<const char*>(t) : "";
    };
    std::cout << "\nContext version string: " << glText(GL_VERSION)
              << ", probably max that hardware allows." << std::endl;
    std::cout << "GLFW parses to " << glfwGetWindowAttrib(w.Handle, GLFW_CONTEXT_VERSION_MAJOR) << "."
              << glfwGetWindowAttrib(w.Handle, GLFW_CONTEXT_VERSION_MINOR) << "."
              << glfwGetWindowAttrib(w.Handle, GLFW_CONTEXT_REVISION) << std::endl;
    std::cout << "Context renderer string: " << glText(GL_RENDERER) << ", vendor= " << glText(GL_VENDOR)
              << std::endl;
    std::cout << "Shading language version:" << glText(GL_SHADING_LANGUAGE_VERSION) << std::endl;

    if (fit.Place) glfwSetWindowPos(w.Handle, fit.PosX, fit.PosY);
    glfwSetInputMode(w.Handle, GLFW_STICKY_KEYS, GLFW_TRUE);
    glfwSetKeyCallback(w.Handle, KeyCallback);
    if (Mouse.Button) glfwSetMouseButtonCallback(w.Handle, Mouse.Button);
    if (Mouse.Move) glfwSetCursorPosCallback(w.Handle, Mouse.Move);
    if (Mouse.Wheel) glfwSetScrollCallback(w.Handle, Mouse.Wheel);
    // The close button ends the run as "Quit" does with a display open, rather
    // than leaving a window that no longer answers.
    glfwSetWindowCloseCallback(w.Handle, [](GLFWwindow*) { ExitProgram(1); });

    if (s.Verbose) std::cout << "Constructed Windo";
    std::cout << "\nCreated window";

    Windows.push_back(std::move(w));
    Window& added = Windows.back();
    if (s.Verbose) {
        std::cout << "Pushed back window, now windows are" << std::endl;
        for (Window& win : Windows) {
            std::cout << "Window: Handle=" << win.Handle << ", pointer &*it=" << &win << std::endl;
            for (Thing& t : win.Things)
                std::cout << "Thing: &*it=" << &t << ", Name=" << t.Name << ", halfwid,ht=" << t.HalfWid
                          << ", " << t.HalfHt << ",Flags=" << t.Flags << std::endl;
        }
        std::cout << "Done making window, &WindIt=" << &Windows << ", &*WindIt=" << &added << std::endl;
    }
    for (Thing& t : added.Things) SizeThing(t, added, b.NextX, b.NextY);

    SelWin = &Windows.front();
    SelThing = &SelWin->Things.front();
    if (s.Verbose)
        std::cout << "SelThing@" << SelThing << ", SelThing->Name=" << SelThing->Name
                  << ", SelThing->WinIt->Handle=" << SelThing->WinIt->Handle << std::endl;
}

int Display::GLEW_Setup() {
    if (Windows.empty()) FatalStop("GL..Finish needs a window: give a Window block first");
    glfwMakeContextCurrent(Windows.front().Handle);
    CheckGL("after glewMakeContextCurrent");
    glewExperimental = GL_TRUE;
    const GLenum glew = glewInit();
    if (glew != GLEW_OK) {
        std::cerr << "Failed to initialize GLEW\n";
        const char* why = reinterpret_cast<const char*>(glewGetErrorString(glew));
        glfwTerminate();
        // Nothing can be drawn without the entry points: the run ends here.
        FatalStop(std::string("Didn't initialize GLEW: ") + (why ? why : "no reason given"));
    }
    glGetError();  // glewInit may leave an error behind
    CheckGL("glClearColor");
    glGenVertexArrays(1, &VertexArrayID);
    glBindVertexArray(VertexArrayID);
    CheckGL("End of GLEW_Setup");
    return 0;
}

void Display::MakeContextCurrent(Window& w) { glfwMakeContextCurrent(w.Handle); }

void Display::PointerPosition(const Window& w, double& x, double& y) { glfwGetCursorPos(w.Handle, &x, &y); }

Window& Display::FindWindow(GLFWwindow* handle) {
    for (Window& w : Windows)
        if (w.Handle == handle) return w;
    FatalStop("Window handle not found");
}
