// Installation into a temporary prefix: the files land where the manual
// says, and the installed program, started as a file manager starts it from
// the desktop entry, finds the default.scrpt installed beside it and its
// window module in the library folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct Shell {
    int status = -1;
    std::string out;
};

// Runs a shell command with stdin from /dev/null; output and errors together.
Shell RunShell(const std::string& command) {
    Shell r;
    if (FILE* p = popen(("(" + command + ") < /dev/null 2>&1").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    return r;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The value of a key in the desktop entry, empty when it has none.
std::string EntryValue(const std::string& entry, const std::string& key) {
    const std::string at = "\n" + key + "=";
    const std::size_t p = entry.find(at);
    if (p == std::string::npos) return "";
    const std::size_t from = p + at.size();
    return entry.substr(from, entry.find('\n', from) - from);
}

class Install : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = MakeTempDir();
        prefix_ = root_ + "/usr";
        log_ = RunShell("env -u DESTDIR cmake --install " + Quote(TALVEX_BINARY_DIR) + " --prefix " + Quote(prefix_));
    }
    static std::string root_, prefix_;
    static Shell log_;
};
std::string Install::root_, Install::prefix_;
Shell Install::log_;

TEST_F(Install, FilesWhereTheManualSaysTheyAre) {
    ASSERT_EQ(log_.status, 0) << log_.out;
    const char* const files[] = {
        "bin/talvex", "bin/default.scrpt", "share/doc/talvex/manual.md", "share/doc/talvex/README.md",
        "share/applications/talvex.desktop", "share/mime/packages/talvex.xml",
        TALVEX_MODULE_INSTALL_DIR "/talvex-window.so",
    };
    for (const char* f : files) EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + f)) << f;
    struct stat st {};
    ASSERT_EQ(stat((prefix_ + "/bin/talvex").c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
    EXPECT_EQ(ReadFile(prefix_ + "/bin/default.scrpt"), ReadFile(SourcePath("default.scrpt")));
    // Every example script and sample file, and none of the files a run of
    // them leaves in the source tree.
    for (const auto& e : fs::directory_iterator(SourcePath("examples"))) {
        const std::string name = e.path().filename().string();
        const std::string ext = e.path().extension().string();
        const bool output = ext == ".png" || ext == ".Long" || name.find("_dens.csv") != std::string::npos ||
                            name.find("_syn.agm") != std::string::npos;
        EXPECT_EQ(fs::exists(prefix_ + "/share/talvex/examples/" + name), !output) << name;
    }
}

TEST_F(Install, DesktopEntryOpensScriptsAndDataFiles) {
    ASSERT_EQ(log_.status, 0) << log_.out;
    const std::string entry = ReadFile(prefix_ + "/share/applications/talvex.desktop");
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    EXPECT_EQ(EntryValue(entry, "Type"), "Application");
    EXPECT_EQ(EntryValue(entry, "Exec"), prefix_ + "/bin/talvex %f");
    EXPECT_EQ(EntryValue(entry, "Terminal"), "true");
    const std::string types = ReadFile(prefix_ + "/share/mime/packages/talvex.xml");
    for (const char* type : {"application/x-talvex-script", "application/x-forc-data"}) {
        EXPECT_NE(EntryValue(entry, "MimeType").find(std::string(type) + ";"), std::string::npos) << type;
        EXPECT_NE(types.find("type=\"" + std::string(type) + "\""), std::string::npos) << type;
    }
}

// Started from the desktop entry with a data file, in a directory that has
// no default.scrpt: the installed default script runs and names the file.
// (The file does not exist, so the run ends at its AGM_Read.)
TEST_F(Install, InstalledProgramFindsItsDefaultScript) {
    ASSERT_EQ(log_.status, 0) << log_.out;
    const std::string entry = ReadFile(prefix_ + "/share/applications/talvex.desktop");
    std::string exec = EntryValue(entry, "Exec");
    const std::string data = root_ + "/measurements/run7.frc";
    exec.replace(exec.find("%f"), 2, Quote(data));
    const std::string home = MakeTempDir();
    const Shell r = RunShell("cd " + Quote(home) + " && timeout 60 " + exec);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("Opened default.scrpt in directory " + prefix_ + "/bin/\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("base runID = run7\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("!Error: Couldn't open " + data + " for reading, press key"), std::string::npos) << r.out;
}

// Staged for a package: the files go below DESTDIR, while the desktop entry
// names the program where it will be installed.
TEST(InstallStaged, DestdirKeepsTheFinalPaths) {
    const std::string stage = MakeTempDir();
    const Shell r =
        RunShell("DESTDIR=" + Quote(stage) + " cmake --install " + Quote(TALVEX_BINARY_DIR) + " --prefix /opt/talvex");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::is_regular_file(stage + "/opt/talvex/bin/talvex"));
    EXPECT_TRUE(fs::is_regular_file(stage + "/opt/talvex/bin/default.scrpt"));
    const std::string entry = ReadFile(stage + "/opt/talvex/share/applications/talvex.desktop");
    EXPECT_EQ(EntryValue(entry, "Exec"), "/opt/talvex/bin/talvex %f");
}

// The make target hands PREFIX and DESTDIR to the same install step.
TEST(InstallStaged, MakeTargetUsesPrefixAndDestdir) {
    // Run from "make test", the outer make's flags must not reach this one.
    const Shell r = RunShell("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -n -C " + Quote(SourcePath("")) +
                             " install BUILD=" + Quote(TALVEX_BINARY_DIR) +
                        " PREFIX=/opt/x DESTDIR=/tmp/stage");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("DESTDIR=\"/tmp/stage\" cmake --install " + std::string(TALVEX_BINARY_DIR) + " --prefix \"/opt/x\""),
              std::string::npos)
        << r.out;
}

}  // namespace
