// The live view as a user drives it through the X server: the mouse places
// the cursor, zooms about the pointer and pans; key H switches the density
// plane; key X writes the files a batch run writes for the same settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "e2e/live_support.h"
#include "support/test_support.h"

namespace {

void XDo(const std::string& actions) { (void)std::system(("xdotool " + actions + " 2>/dev/null").c_str()); }

// The FORC plot alone, filling its window of 400 x 400 pixels on the
// 1280 x 1024 test screen (0.39 of 1024).
std::string MouseScript() {
    return "OpenGL Setup\n"
           "WindowH 0 0.39 0.39 0 0\n"
           "Subwin HM_Type FORCs 1 1\n"
           "EndStripe\n"
           "!\n"
           "GL..Finish\n"
           "AGM_Read sample_micromag.agm KEEP_FIRST 0\n"
           "Plot FORCs H M Dis ! !\n"
           "LoopWhile Forever\n"
           "DisplayFrame\n"
           "! endLoop\n"
           "Quit\n";
}

std::vector<double> Numbers(const std::string& out, const std::string& pattern) {
    std::vector<double> v;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
        v.push_back(std::stod((*it)[1]));
    return v;
}

int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (auto at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
    return n;
}

TEST(LiveView, MousePlacesTheCursorZoomsAboutThePointerAndPans) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/mouse.scrpt", MouseScript());
    WriteFile(dir + "/sample_micromag.agm", ReadFile(SourcePath("examples/sample_micromag.agm")));
    auto out = [&] { return ReadFile(dir + "/.stdout"); };
    const live::LiveResult lr = live::RunLive({"mouse.scrpt"}, dir, "mouse", [&](const std::string& w) {
        const std::string at = "mousemove --window " + w + " ";
        // Left of the centre, then right of it, both at mid height.
        XDo(at + "100 200 click 1");
        live::WaitFor([&] { return Count(out(), "Cursor at H=") == 1; }, 10);
        XDo(at + "300 200 click 1");
        live::WaitFor([&] { return Count(out(), "Cursor at H=") == 2; }, 10);
        // The wheel over the left quarter zooms in about the pointer there,
        // not about the cursor (now right of the centre).
        XDo(at + "100 200 click 4");
        live::WaitFor([&] { return Count(out(), "Zooming H axis") == 1; }, 10);
        // A drag to the left moves the view to higher fields.
        XDo(at + "200 200 mousedown 1 " + at + "150 200 " + at + "100 200 mouseup 1");
        live::WaitFor([&] { return Count(out(), "Moved the view of FORCs") == 1; }, 10);
    });
    ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
    const std::string& o = lr.run.out;
    const std::vector<double> h = Numbers(o, "Cursor at H=([-0-9.e+]+)");
    ASSERT_EQ(h.size(), 2u) << o;
    // The plot spans about -1040 .. 1040 Oe across 400 pixels: x 100 is near
    // -520 Oe, x 300 near +520 Oe, at the nearest point of a FORC.
    EXPECT_LT(h[0], -200) << o;
    EXPECT_GT(h[1], 200) << o;
    const std::vector<double> pc = Numbers(o, "Zooming H axis by factor 2, new ph=[-0-9.e+]+, pc=([-0-9.e+]+)");
    ASSERT_EQ(pc.size(), 1u) << o;
    EXPECT_NEAR(pc[0], -260, 40) << "the value under the pointer keeps its place\n" << o;
    const std::vector<double> from = Numbers(o, "Moved the view of FORCs to H ([-0-9.e+]+) \\.\\.");
    ASSERT_EQ(from.size(), 1u) << o;
    // Before the drag the view began near -260 - 520 = -780; 100 pixels of
    // the zoomed 1040-Oe view are 260 Oe.
    EXPECT_NEAR(from[0], -780 + 260, 40) << o;
}

// The density of a measured file with the batch's settings, live, with the
// labels on; key H and key X are pressed in it.
std::string FilesScript() {
    return "OpenGL Setup\n"
           "SetGlobal Labels on\n"
           "WindowH 0 0.4 0.4 0 0\n"
           "Subwin Preis_Type Density 1 1\n"
           "EndStripe\n"
           "!\n"
           "GL..Finish\n"
           "AGM_Read sample_micromag.agm DROP_FIRST 0\n"
           "SetGlobal FigureRange Measured\n"
           "SetGlobal EndPoints extrapolate\n"
           "SetGlobal Smoothing 3\n"
           "Plot Density Hc Hb Dis ! !\n"
           "LoopWhile Forever\n"
           "DisplayFrame\n"
           "! endLoop\n"
           "Quit\n";
}

TEST(LiveView, KeyXWritesTheBatchFilesAndKeyHSwitchesThePlane) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/sample_micromag.agm", ReadFile(SourcePath("examples/sample_micromag.agm")));
    WriteFile(dir + "/sample_micromag.scrpt", FilesScript());
    // The run is named after its script, the batch after its file: the same ID.
    const RunResult batch =
        RunTalvex({"--batch", "--quiet", "--cells", "--smoothing", "3", "--out", "batch", "sample_micromag.agm"}, dir);
    ASSERT_EQ(batch.status, 0) << batch.out << batch.err;
    auto out = [&] { return ReadFile(dir + "/.stdout"); };
    const live::LiveResult lr =
        live::RunLive({"sample_micromag.scrpt"}, dir, "sample_micromag", [&](const std::string& w) {
            live::Keys(w, "x");
            live::WaitFor([&] { return out().find("Wrote sample_micromag_forc") != std::string::npos; }, 20);
            live::Keys(w, "h");
            live::WaitFor([&] { return out().find("plane") != std::string::npos; }, 10);
            live::Keys(w, "h");
            live::WaitFor([&] { return Count(out(), " plane\n") == 2; }, 10);
            // With the labels on, M lists every key; T and Caps Lock on a
            // density plot of one curve say what is so.
            live::Keys(w, "m t Caps_Lock");
            live::WaitFor([&] { return out().find("stays selected") != std::string::npos; }, 10);
        });
    ASSERT_FALSE(lr.window.empty()) << "no window appeared\n" << lr.run.out << lr.run.err;
    const std::string& o = lr.run.out;
    ExpectInOrder(o, {"Wrote ", " plaquettes to sample_micromag_dens.csv\n", "Wrote sample_micromag_grid.csv\n",
                      "Wrote sample_micromag_profiles.csv\n", "Wrote sample_micromag_forc and sample_micromag_curves\n",
                      "Density plot Density now in the (H, HR) plane\n",
                      "Density plot Density now in the (Hc, Hb) plane\n"});
    ExpectInOrder(o, {"Keys (Shift: the second meaning):\n", "  H: the selected density plot switches",
                      "  X: writes the density, grid, profile and figure files", "No color matching in Density to turn off\n",
                      "Thing Density has one curve, Hb, it stays selected\n"});
    EXPECT_EQ(o.find("[F]udge Factor"), std::string::npos) << o;
    for (const char* f : {"_dens.csv", "_grid.csv", "_profiles.csv"}) {
        const std::string live = ReadFile(dir + "/sample_micromag" + f), made = ReadFile(dir + "/batch/sample_micromag" + f);
        EXPECT_FALSE(live.empty()) << f;
        EXPECT_TRUE(live == made) << f << " differs from the batch's";
    }
    EXPECT_FALSE(ReadFile(dir + "/sample_micromag_forc.png").empty());
    EXPECT_FALSE(ReadFile(dir + "/sample_micromag_curves.png").empty());
}

TEST(LiveView, BriefConsoleCutsTheSchemeNoteOutOfTheLineItRunsInto) {
    const RunResult r = RunScript(
        "SetGlobal Console brief\nOpenGL Setup\nSetGlobal Labels on\nQuit\n", {}, "", 60);
    EXPECT_NE(r.out.find("S;Setting Labels=on\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Subtracted 1"), std::string::npos) << r.out;
}

}  // namespace
