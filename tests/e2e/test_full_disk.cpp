// Every writer of the program on a full disk: the run names each file it
// could not write and why, goes on, ends with a non-zero status and the count
// of lost files, leaves every previous file byte for byte and no temporary.
//
// The disk is a small tmpfs, filled up before the run, mounted in a private
// mount namespace (as root, or as anyone where user namespaces are allowed)
// so nothing outside the test sees it. Every case also runs under a
// file-size limit of 0 (ulimit -f), which makes every write fail with EFBIG
// and, unless the program ignores it, sends SIGXFSZ; where no namespace can
// be made, that is the only full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct FullDisk {
    std::string wrap;    // the command that gives a mount namespace; "" for the size limit
    std::string reason;  // what the system says to a write
};

std::vector<FullDisk> WaysToFill() {
    std::vector<FullDisk> ways;
    const std::string dir = MakeTempDir();
    for (const char* wrap : {"unshare -m", "unshare -rm"}) {
        const std::string cmd =
            std::string(wrap) + " sh -c 'mount -t tmpfs -o size=64k tmpfs \"$0\"' '" + dir + "' > /dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0) {
            ways.push_back({wrap, "No space left on device"});
            break;
        }
    }
    ways.push_back({"", "File too large"});
    return ways;
}

struct FullRun {
    int status = -1;
    std::string out;
    std::string after;  // the folder as the run left it
};

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs the program with args in a copy of stage on a full disk, and copies
// what the disk holds afterwards out of it.
FullRun RunOnFullDisk(const FullDisk& how, const std::string& stage, const std::vector<std::string>& args) {
    const std::string dir = MakeTempDir();
    fs::create_directory(dir + "/disk");
    std::string run = Quoted(TALVEX_EXE);
    for (const std::string& a : args) run += " " + Quoted(a);
    std::string script = "cd " + Quoted(dir) + "\n";
    if (!how.wrap.empty()) {
        script += "mount -t tmpfs -o size=1m tmpfs disk || exit 99\n"
                  "cp -a " + Quoted(stage) + "/. disk/\n"
                  "dd if=/dev/zero of=disk/.fill bs=4096 > /dev/null 2>&1\n"
                  "cd disk\n"
                  "timeout 60 " + run + " < /dev/null > ../out.txt 2>&1\n"
                  "echo $? > ../status\n"
                  "cd ..\n"
                  "rm disk/.fill\n";
    } else {
        // The console through a pipe: the limit is for the program's files.
        script += "cp -a " + Quoted(stage) + "/. disk/\n"
                  "cd disk\n"
                  "{ (ulimit -f 0; exec timeout 60 " + run + " < /dev/null); echo $? > ../status; } 2>&1 | cat > ../out.txt\n"
                  "cd ..\n";
    }
    script += "cp -a disk/. after/\n";
    WriteFile(dir + "/run.sh", script);
    const std::string cmd = (how.wrap.empty() ? "" : how.wrap + " ") + "sh " + Quoted(dir + "/run.sh");
    FullRun r;
    if (std::system(cmd.c_str()) != 0) return r;
    r.status = std::atoi(ReadFile(dir + "/status").c_str());
    r.out = ReadFile(dir + "/out.txt");
    r.after = dir + "/after";
    return r;
}

// Files and folders under dir, relative to it, sorted.
std::vector<std::string> Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kRead = "AGM_Read data.agm DROP_FIRST 0\n";
const std::string kDisplay =
    "OpenGL Setup\n"
    "WindowH 0 0.5 0.5 -1 -1\n"
    "Subwin HM_Type FORCs 1 1\n"
    "EndStripe\n"
    "!\n"
    "GL..Finish\n";

struct WriterCase {
    const char* writer;
    std::string script;                // run.scrpt; empty: the batch run below
    std::vector<std::string> targets;  // in the folder of the run, each with a previous file
    std::vector<std::string> named;    // as the messages name them
};

// One writer's run on a full disk, and what it left.
void CheckWriter(const FullDisk& how, const WriterCase& c) {
    const std::string stage = MakeTempDir();
    fs::copy_file(SourcePath("examples/single_hysteron.agm"), stage + "/data.agm");
    fs::create_directory(stage + "/out");
    if (!c.script.empty()) WriteFile(stage + "/run.scrpt", c.script);
    for (const std::string& t : c.targets) WriteFile(stage + "/" + t, "previous " + t + "\n");
    const std::vector<std::string> before = Listing(stage);

    const FullRun r = c.script.empty() ? RunOnFullDisk(how, stage, {"--batch", "--cells", "--out", "out", "data.agm"})
                                       : RunOnFullDisk(how, stage, {"run.scrpt"});
    ASSERT_FALSE(r.after.empty()) << "the full disk could not be set up";
    EXPECT_EQ(r.status, 1) << r.out;
    for (const std::string& n : c.named)
        EXPECT_NE(r.out.find("Couldn't write " + n + ": " + how.reason), std::string::npos) << n << "\n" << r.out;
    const std::size_t lost = c.targets.size();
    const std::string closing = std::to_string(lost) + (lost == 1 ? " file" : " files") + " could not be written\n";
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), closing.size())), closing) << r.out;
    EXPECT_EQ(r.out.find("!Error"), std::string::npos) << r.out;  // the run went on
    for (const std::string& t : c.targets) EXPECT_EQ(ReadFile(r.after + "/" + t), "previous " + t + "\n") << t;
    EXPECT_EQ(Listing(r.after), before);  // nothing new: no temporary, no half file
}

TEST(FullDisk, EveryWriterReportsAndKeepsThePreviousFile) {
    const std::vector<std::string> figures = {"run_forc.png", "run_curves.png", "run_forc.pdf",
                                              "run_curves.pdf", "run_forc.svg", "run_curves.svg"};
    const std::vector<std::string> outputs = {"data_dens.csv", "data_grid.csv", "data_profiles.csv",
                                              "data_forc.png", "data_curves.png", "data_sf_scores.csv",
                                              "data_sf_scores.png"};
    std::vector<std::string> batchTargets = {"out/data.log", "out/summary.csv"};
    std::vector<std::string> batchNamed = batchTargets;
    for (const std::string& o : outputs) {
        batchTargets.push_back("out/" + o);
        batchNamed.push_back(o);  // the file's process works in the output folder
    }
    const WriterCase cases[] = {
        {"AGM_Long", kRead + "AGM_Long\nQuit\n", {"data.agm.Long"}, {"data.agm.Long"}},
        {"writeAGM", kRead + "writeAGM\nQuit\n", {"run_syn.agm"}, {"run_syn.agm"}},
        {"writeDensity", kRead + "writeDensity\nQuit\n", {"run_dens.csv"}, {"run_dens.csv"}},
        {"writeGrid", kRead + "writeGrid\nQuit\n", {"run_grid.csv"}, {"run_grid.csv"}},
        {"writeProfiles", kRead + "writeProfiles\nQuit\n", {"run_profiles.csv"}, {"run_profiles.csv"}},
        {"writeFigure", kRead + "writeFigure png,pdf,svg\nQuit\n", figures, figures},
        {"SaveImage", kDisplay + kRead + "Plot FORCs H M Dis ! !\nSaveImage shot\nQuit\n", {"shot1.png"},
         {"shot1.png"}},
        {"batch", "", batchTargets, batchNamed},
    };
    for (const FullDisk& how : WaysToFill())
        for (const WriterCase& c : cases) {
            SCOPED_TRACE(std::string(c.writer) + (how.wrap.empty() ? " under ulimit -f 0" : " on a tmpfs, " + how.wrap));
            CheckWriter(how, c);
        }
}

}  // namespace
