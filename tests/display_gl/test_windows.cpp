// Window creation and placement, the context report, GLEW set-up and the
// GLFW callbacks; the windows are real (Xvfb screen 1280 x 1024). The Window
// block itself is read and fitted without GLFW (display/test_window_block.cpp).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "core/script.h"
#include "display/model.h"
#include "display/worked_layout.h"
#include "driver/keys.h"
#include "support/test_support.h"

namespace {

// Windows of the test's own X server. Death tests start a fresh copy of the
// test program: a forked child would share the parent's X connection.
class WindowTest : public ::testing::Test {
protected:
    // The tests write to TheScript, which the whole process shares, so the settings are reset on
    // both sides of each body: what one test sets, such as Verbose, must not change what the next
    // one prints.
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ResetScriptSettings();
    }
    void TearDown() override { ResetScriptSettings(); }

    // The caller gets a raw pointer. What InitGLFW prints is captured and dropped here, so the
    // text that Open returns holds the window's report alone.
    static Display* NewDisplay() {
        Display* d = new Display();
        d->KeyCallback = KeyHandler;  // as the driver hands it over
        CaptureOut([&] { d->InitGLFW(); });
        return d;
    }
    // Feeds the block to ReadWindow as if it came from a script and returns what was printed,
    // which the tests compare word for word.
    static std::string Open(Display& d, const std::string& block) {
        std::istringstream is(block);
        return CaptureOut([&] { d.ReadWindow(is); });
    }
};

// What the X server knows about the window of this title.
std::string XWinInfo(const std::string& title) {
    // The quotes keep a title with spaces one argument for the shell, so a title must not hold a
    // single quote itself. With stderr merged in, a failed check prints the tool's own complaint.
    std::string cmd = "xwininfo -name '" + title + "' 2>&1";
    std::string out;
    // If the command cannot be started the result is empty, and a search for a width or height in
    // it then fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

TEST_F(WindowTest, WindowFromTheScreenSizeWithTitleContextAndPlacement) {
    if (!RequireTool("xwininfo")) return;
    // Must be set before the window opens: the run's ID ends up in the title, which is how
    // xwininfo finds the window below.
    TheScript->runID = "window-size";
    Display* d = NewDisplay();
    // 1280 x 1024 screen, 3 x 3 units: f = min(1280 * 0.75 / 3, 1024 * 0.75 / 3) = 256.
    std::string out = Open(*d, std::string("WindowV 0 0.75 0.75 0.1 0.2\n") + kWorkedBody);
    EXPECT_NE(out.find("Video Mode of monitor 0: 1280 X 1024\n"), std::string::npos) << out;
    // The height decides here: 960 / 3 = 320 pixels a unit would fit across but only 768 / 3 = 256
    // fit down, and 3 units of 256 give 768 each way.
    EXPECT_NE(out.find("Wid=768, ht=768, f=256, NextX=3, NextY=3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("API is OpenGL\n\nContext version string: "), std::string::npos) << out;
    EXPECT_NE(out.find(", probably max that hardware allows.\nGLFW parses to "), std::string::npos) << out;
    EXPECT_NE(out.find("Context renderer string: "), std::string::npos) << out;
    EXPECT_NE(out.find("Shading language version:"), std::string::npos) << out;
    // 15 is the newline plus the 14 characters of the message, so nothing, not even a line end,
    // may follow it.
    EXPECT_EQ(out.substr(out.size() - 15), "\nCreated window") << out;

    // An assertion, since front() on an empty container is undefined.
    ASSERT_EQ(d->Windows.size(), 1u);
    Window& w = d->Windows.front();
    EXPECT_EQ(w.Wid, 768);
    EXPECT_EQ(w.Ht, 768);
    // OpenGL's device coordinates run from -1 to 1, so one of 768 pixels is 2/768 high.
    EXPECT_FLOAT_EQ(w.PixY, 2.0f / 768);
    int wid = 0, ht = 0, x = -1, y = -1;
    glfwGetWindowSize(w.Handle, &wid, &ht);
    EXPECT_EQ(wid, 768);
    EXPECT_EQ(ht, 768);
    glfwGetWindowPos(w.Handle, &x, &y);
    EXPECT_EQ(x, 128);   // 1280 x 0.1
    EXPECT_EQ(y, 204);   // 1024 x 0.2, truncated
    std::string info = XWinInfo("Talvex v1.83: window-size");
    EXPECT_NE(info.find("Width: 768"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 768"), std::string::npos) << info;

    EXPECT_EQ(glfwGetCurrentContext(), w.Handle);
    EXPECT_EQ(glfwGetWindowAttrib(w.Handle, GLFW_RESIZABLE), GLFW_FALSE);
    EXPECT_EQ(glfwGetInputMode(w.Handle, GLFW_STICKY_KEYS), GLFW_TRUE);
    // GLFW has no getter for callbacks; setting one returns the one before it, so installing the
    // same handler again reads it and changes nothing.
    EXPECT_EQ(glfwSetKeyCallback(w.Handle, KeyHandler), &KeyHandler);

    // Things are sized in the new window; the selection is its first Thing.
    auto t = w.Things.begin();
    // Things point back at their window by address, so the Window must stay where it is in
    // d->Windows.
    EXPECT_EQ(t->WinIt, &w);
    // One unit at f = 256. Thing C starts where this one ends and is 2 units wide and 3 high: 256
    // + 512 reaches the window's edge at 768.
    EXPECT_EQ(t->ScisWX, 256);
    ++t;
    ++t;
    EXPECT_EQ(t->Name, "C");
    EXPECT_EQ(t->ScisX, 256);
    EXPECT_EQ(t->ScisWX, 512);
    EXPECT_EQ(t->ScisWY, 768);
    EXPECT_EQ(d->SelWin, &w);
    EXPECT_EQ(d->SelThing, &w.Things.front());
    EXPECT_EQ(&d->FindWindow(w.Handle), &w);

    // Two checks in one: the setup returns 0 and prints nothing. It needs a current context, so it
    // comes after Open.
    EXPECT_EQ(CaptureOut([&] { EXPECT_EQ(d->GLEW_Setup(), 0); }), "");
    EXPECT_NE(d->VertexArrayID, 0u);
    GLint bound = 0;
    // Asks OpenGL itself, as an array that was created but not bound would also have a nonzero ID.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(d->VertexArrayID));
}

TEST_F(WindowTest, LaterWindowsShareTheFirstContext) {
    Display* d = NewDisplay();
    Open(*d, "WindowH 0 0.2 0.2 -1 -1\nSubwin HM_Type First 1 1\nEndStripe\n!\n");
    // GLEW loads the pointers behind glGenBuffers and the other buffer calls, so a failed setup
    // has to stop the test here.
    ASSERT_EQ(d->GLEW_Setup(), 0);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // glGenBuffers only reserves a name. The buffer exists from its first binding on, and without
    // that glIsBuffer would be false below even in a shared context.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float data[2] = {1, 2};
    glBufferData(GL_ARRAY_BUFFER, sizeof data, data, GL_DYNAMIC_DRAW);

    // The verbose trace walks every window and Thing; it must find them all in place.
    TheScript->Verbose = true;
    std::string out = Open(*d, "WindowH 0 0.2 0.2 -1 -1\nSubwin Graph_Type Second 1 1\nEndStripe\n!\n");
    TheScript->Verbose = false;
    EXPECT_NE(out.find("Constructed Windo\nCreated window"), std::string::npos) << out;
    EXPECT_NE(out.find(", Name=Second, halfwid,ht=1, 1,Flags=1\n"), std::string::npos) << out;
    // The trace still names First: opening another window does not move the selection.
    EXPECT_NE(out.find(", SelThing->Name=First, SelThing->WinIt->Handle="), std::string::npos) << out;
    ASSERT_EQ(d->Windows.size(), 2u);
    Window& first = d->Windows.front();
    Window& second = d->Windows.back();
    EXPECT_EQ(glfwGetCurrentContext(), second.Handle);
    // The current context is now the second window's while the buffer was made in the first's, so
    // this holds only if the two share objects.
    EXPECT_TRUE(glIsBuffer(buffer));
    EXPECT_EQ(d->SelWin, &first);
    EXPECT_EQ(d->SelThing->Name, "First");
    EXPECT_EQ(&d->FindWindow(second.Handle), &second);
    EXPECT_EQ(second.Things.front().WinIt, &second);
}

TEST_F(WindowTest, ErrorCallbackReportsAndGoesOn) {
    Display* d = NewDisplay();
    Open(*d, "WindowH 0 0.1 0.1 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n");
    std::stringstream err;
    // The callback's first words go to std::cerr and the rest comes back through CaptureOut. The
    // old buffer must be put back before err is destroyed, or std::cerr would write into a dead
    // object.
    std::streambuf* old = std::cerr.rdbuf(err.rdbuf());
    // No GLFW input mode has this value, so GLFW reports an error through the callback and leaves
    // the window alone.
    std::string out = CaptureOut([&] { glfwSetInputMode(d->Windows.front().Handle, 0x12345, 1); });
    std::cerr.rdbuf(old);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    EXPECT_EQ(err.str().rfind("error_callback: ", 0), 0u) << err.str();
    EXPECT_EQ(out, "******\n\n$$$$$$\n\n######\n");
}

TEST_F(WindowTest, FailuresStop) {
    EXPECT_FATAL(
        {
            Display* d = NewDisplay();
            std::istringstream is("WindowV 1 0.5 0.5 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n");
            d->ReadWindow(is);
        },
        "Asked for nonexistent monitor 1, there are only 1\n!Error: Fix Window line of script, press key");
    EXPECT_FATAL(
        {
            Display* d = NewDisplay();
            d->FindWindow(reinterpret_cast<GLFWwindow*>(d));
        },
        "!Error: Window handle not found, press key");
    // A context the driver cannot give makes the window fail.
    EXPECT_FATAL(
        {
            Display* d = NewDisplay();
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 99);
            std::istringstream is("WindowV 0 0.5 0.5 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n");
            d->ReadWindow(is);
        },
        "Failed to open GLFW window.\n(.|\n)*!Error: Could not open a window of 512 x 512 pixels: .+, press key");
    // GLFW's own reason ends the stop.
    EXPECT_FATAL(
        {
            unsetenv("DISPLAY");
            Display d;
            d.InitGLFW();
        },
        "Failed to initialize GLFW\n(.|\n)*!Error: Cant initialize GLFW: .*DISPLAY.*, press key");
}

// The cap counts every window of the run: a second display does not start it anew.
TEST_F(WindowTest, SeventeenthWindowStops) {
    EXPECT_FATAL(
        {
            const std::string block = "WindowH 0 0.05 0.05 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n";
            for (int display = 0; display < 2; ++display) {
                Display* d = NewDisplay();
                for (int i = 0; i < 8; ++i) Open(*d, block);
            }
            std::istringstream is(block);
            NewDisplay()->ReadWindow(is);
        },
        "!Error: Too many windows: the script asks for window 17, a run opens at most 16, press key");
}

// The close button ends the run as Quit does with a display open.
TEST_F(WindowTest, CloseButtonEndsTheRun) {
    // Taking the callback out returns it, and calling it by hand stands for the click. With none
    // installed the statement would simply run to its end, which EXPECT_EXIT counts as a failure.
    EXPECT_EXIT(
        {
            Display* d = NewDisplay();
            Open(*d, "WindowH 0 0.1 0.1 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n");
            GLFWwindow* h = d->Windows.front().Handle;
            if (GLFWwindowclosefun onClose = glfwSetWindowCloseCallback(h, nullptr)) onClose(h);
        },
        ::testing::ExitedWithCode(1), "");
}

// Has no Quit of its own: one test appends it, the other needs the program to stay open.
const char* const kScript =
    "OpenGL Setup\n"
    "WindowV 0 0.5 0.5 -1 -1\n"
    "Subwin HM_Type A 1 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n";

TEST(WindowEndToEnd, ScriptOpensAWindowAndReportsItsContext) {
    // 1280 x 1024 screen, 1 x 1 unit: f = min(640, 512).
    RunResult r = RunScript(std::string(kScript) + "Quit\n");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("Wid=512, ht=512, f=512, NextX=1, NextY=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("API is OpenGL\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Context version string: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nCreated window"), std::string::npos) << r.out;
    // A run with a display ends with status 1 even when all went well, so the status alone does
    // not rule out an error.
    EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;
}

// The window of a running program, seen from the X server: the script ends
// without Quit, so the program waits for a key while the test looks.
TEST(WindowEndToEnd, RunningProgramShowsItsTitleAndSize) {
    if (!RequireTool("xwininfo")) return;
    std::string dir = MakeTempDir();
    WriteFile(dir + "/shown.scrpt", kScript);
    // Becomes the program's standard input; the test holds the write end and so decides when a key
    // arrives.
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // _exit leaves out the exit handlers and stream buffers copied from the test program. 126
        // and 127 cannot be taken for the expected status 1.
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(keys[0], 0);
        // While the child held a write end itself, it could never see the end of its input.
        close(keys[1]);
        FILE* quiet = freopen("/dev/null", "w", stdout);
        (void)quiet;
        execl(TALVEX_EXE, TALVEX_EXE, "shown.scrpt", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    std::string info;
    // The window appears at some time after the fork, so the test asks again every 100 ms and
    // gives up after a minute.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        info = XWinInfo("Talvex v1.83: shown");
        if (info.find("Width:") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(info.find("Width: 512"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 512"), std::string::npos) << info;
    // The key lets the waiting program end; closing the pipe then gives end of input to any
    // further read.
    ssize_t sent = write(keys[1], "k", 1);
    (void)sent;
    close(keys[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

}  // namespace
