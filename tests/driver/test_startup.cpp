// Start-up from outside: which script runs, runID, Suffix and AGMFileName.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "support/test_support.h"

namespace {

// A default script that shows what the run took from the command line.
const char* kDefault = "Verbose off\nAGM_Read fromscript.agm KEEP_FIRST 0\nQuit\n";

struct StartCase {
    std::vector<std::string> args;
    std::vector<std::string> expect;  // lines (or fragments) that must appear, in order
    int status;
};

class StartupTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupTest, Messages) {
    const StartCase& c = GetParam();
    std::string dir = MakeTempDir();
    WriteFile(dir + "/default.scrpt", kDefault);
    WriteFile(dir + "/ok.scrpt", "Quit\n");
    WriteFile(dir + "/a.b.scrpt", "Verbose on\nQuit\n");
    RunResult r = RunTalvex(c.args, dir);
    EXPECT_EQ(r.status, c.status) << r.out;
    std::size_t at = 0;
    ExpectInOrder(r.out, c.expect, at);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, StartupTest,
    ::testing::Values(
        // A script named on the command line runs; nothing else is opened.
        StartCase{{"ok.scrpt"},
                  {"Enter prog, argc=2\n", ".exe Directory is ", "argv[1] is ParFileString=ok.scrpt\n",
                   "Suffix=.scrpt\n", "base runID = ok\n", "Open dragged script file ok.scrpt\n",
                   "1-character codes for script block echo: ;=main command, `=Window, ^=VIEWPORT\n",
                   "  AGM block:   .=AGM, %=SCRIPT, |=PROCESSING, \n", " Read script commands:Q;!;\n"},
                  0},
        // Dots before the suffix stay in runID.
        StartCase{{"a.b.scrpt"}, {"Suffix=.scrpt\n", "base runID = a.b\n", "Verbose on\n"}, 0},
        // Any other argument is the measurement file; default.scrpt supplies the script,
        // and its AGM_Read keeps the command-line file.
        StartCase{{"C:\\data\\run7.agm"},
                  {"Suffix=.agm\n", "base runID = run7\n",
                   "Input extension .agm not .scrpt, assume name C:\\data\\run7.agm is AGM file "
                   "name; try to open default.scrpt\n",
                   "Opened default.script\n",
                   "Ignore command to read AGM file fromscript.agm, use dragged file "
                   "C:\\data\\run7.agm instead.\n"},
                  1},
        // Slashes separate directories too, so a dot in a directory is not a suffix.
        StartCase{{"/data/dir.x/run7"},
                  {"Suffix=\n", "base runID = run7\n",
                   "Input extension  not .scrpt, assume name /data/dir.x/run7 is AGM file name"},
                  1},
        StartCase{{"C:\\dir.x\\data"}, {"Suffix=\n", "base runID = data\n"}, 1},
        // The suffix test is case-sensitive.
        StartCase{{"run7.SCRPT"}, {"Suffix=.SCRPT\n", "base runID = run7\n", "Opened default.script"}, 1},
        // A named script that does not exist stops, even though default.scrpt exists.
        StartCase{{"missing.scrpt"}, {"!Error: can't open, exiting, press key\n"}, 1},
        // Outputs are named after the script or data file: a line end in
        // the name is refused before anything is opened or written.
        StartCase{{"two\nlines.scrpt"},
                  {"Enter prog, argc=2\n",
                   "!Error: The name two?lines.scrpt holds a control character (shown as '?'); the output files are "
                   "named after it: rename the file, press key\n"},
                  1},
        StartCase{{"ok.scrpt", "data\x1b[2J.frc"},
                  {"!Error: The name data?[2J.frc holds a control character (shown as '?'); the output files are "
                   "named after it: rename the file, press key\n"},
                  1},
        // Extra arguments: a notice, and only the first is used.
        StartCase{{"ok.scrpt", "x", "y"}, {"Very odd, large argc = 4\n", "base runID = ok\n", "!;"}, 0}));

TEST(Startup, NoArgumentUsesDefaultScriptInCurrentDirectory) {
    std::string dir = MakeTempDir();
    WriteFile(dir + "/default.scrpt", "Quit\n");
    RunResult r = RunTalvex({}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Enter prog, argc=1\n"), std::string::npos);
    EXPECT_NE(r.out.find("No filename on parameter line, try to open default.scrpt in directory of .exe\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Opened default.script\n"), std::string::npos);
}

TEST(Startup, DefaultScriptBesideTheExecutableWhenNoneInCurrentDirectory) {
    // The build places default.scrpt beside build/talvex.
    std::string dir = MakeTempDir();
    RunResult r = RunTalvex({"nothing.agm"}, dir);
    EXPECT_NE(r.out.find("Opened default.scrpt in directory " + std::string(TALVEX_BINARY_DIR) + "/\n"),
              std::string::npos)
        << r.out;
}

}  // namespace

namespace {

TEST(Startup, StartedThroughPathFindsTheScriptBesideTheExecutable) {
    // argv[0] is then a bare name; the executable's own directory still counts.
    std::string dir = MakeTempDir();
    std::string exe = TALVEX_EXE;
    std::string bin = exe.substr(0, exe.find_last_of('/'));
    std::string cmd = "cd '" + dir + "' && PATH='" + bin + "':\"$PATH\" talvex nothing.agm < /dev/null > out.txt";
    ASSERT_NE(std::system(cmd.c_str()), -1);
    std::string out = ReadFile(dir + "/out.txt");
    EXPECT_NE(out.find(".exe Directory is " + bin + "/\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Opened default.scrpt in directory " + bin + "/\n"), std::string::npos) << out;
}

}  // namespace

namespace {

// The program copied alone into a folder, without the window module built
// beside it: a batch run needs no module, and the process loads no GL, GLFW
// or GLEW library; a script run stops naming the module it could not load.
TEST(Startup, BatchRunsWithoutTheWindowModule) {
    const std::string dir = MakeTempDir();
    const std::string exe = dir + "/talvex";
    std::filesystem::copy_file(TALVEX_EXE, exe);
    const std::string run = "cd '" + dir + "' && ";
    const std::string sample = SourcePath("examples/sample_hyst.agm");
    ASSERT_EQ(std::system((run + "./talvex --batch --quiet --out out '" + sample + "' < /dev/null > batch.txt 2>&1").c_str()), 0)
        << ReadFile(dir + "/batch.txt");
    EXPECT_TRUE(std::filesystem::exists(dir + "/out/summary.csv"));

    ASSERT_NE(std::system((run + "LD_TRACE_LOADED_OBJECTS=1 ./talvex > libs.txt 2>&1").c_str()), -1);
    const std::string libs = ReadFile(dir + "/libs.txt");
    EXPECT_NE(libs.find("libcairo"), std::string::npos) << libs;  // the list is the program's
    for (const char* gl : {"libGL", "libglfw", "libGLEW", "libOpenGL"}) EXPECT_EQ(libs.find(gl), std::string::npos) << libs;

    WriteFile(dir + "/ok.scrpt", "Quit\n");
    const int st = std::system((run + "./talvex ok.scrpt < /dev/null > script.txt 2>&1").c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 1);
    const std::string out = ReadFile(dir + "/script.txt");
    EXPECT_NE(out.find("!Error: Can't load the windowed part of the program: " + dir + "/talvex-window.so"),
              std::string::npos) << out;
}

}  // namespace
