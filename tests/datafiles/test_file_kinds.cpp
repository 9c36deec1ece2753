// The table of data-file kinds: every row is told from the first lines of a
// file of its kind, a file of no kind is refused naming every row, and one
// read leaves nothing behind that the next read of another kind would see.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/script.h"
#include "datafiles/data_file.h"
#include "datafiles/data_read.h"
#include "datafiles/file_kinds.h"
#include "datafiles/reader_test_util.h"
#include "display/model.h"
#include "support/test_support.h"

namespace {

// A generated file of each row, with its row; the older MicroMag series both
// with its title on line 2 and after line 1's parenthesis.
struct KindFile {
    const char* options;  // of tools/forcgen.py
    int32_t mode;
    const char* title;    // the row's title, nullptr for a row alone with its first line
};
const std::vector<KindFile> KindFiles = {
    {"--kind micromag", MicroMagForcFile, "First-order"},
    {"--kind hyst", HysteresisLoopFile, "Hysteresis loop"},
    {"--kind series15", MicroMagForcFile, "First-order reversal curves"},
    {"--kind series15 --title-same-line", MicroMagForcFile, "First-order reversal curves"},
    {"--kind vsmforc", VsmForcFile, nullptr},
    {"--kind vsmcsv", VsmCsvFile, nullptr},
    {"--kind lakeshore", LakeShoreFile, nullptr},
    {"--kind irforc", MultiSegmentFile, "Multiple segments"},
    {"--kind remforc --units hybrid", MultiSegmentFile, "Multiple segments"},
};

// The generated files, written once into a temporary folder.
const std::vector<std::string>& GeneratedFiles() {
    static std::vector<std::string> paths;
    if (!paths.empty()) return paths;
    const std::string dir = MakeTempDir();
    for (std::size_t i = 0; i < KindFiles.size(); ++i) {
        const std::string path = dir + "/kind" + std::to_string(i) + ".dat";
        const std::string cmd = "python3 '" + SourcePath("tools/forcgen.py") + "' " + KindFiles[i].options +
                                " --points 600 --seed " + std::to_string(3 + i) + " -o '" + path + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
        paths.push_back(path);
    }
    return paths;
}

void FreshSettings(const std::string& path) {
    ResetScriptSettings();
    Disp = nullptr;
    TheScript->AGMFileName = path;
}

// What a read gives that does not depend on the room it was given.
struct ReadResult {
    int32_t mode = 0, units = 0;
    uint16_t nforc = 0, longForc = 0;
    float hncr = 0, slope = 0, mcal0 = 0;
    std::vector<uint32_t> starts;
    std::vector<float> h, m, drift;
    bool operator==(const ReadResult& o) const {
        return mode == o.mode && units == o.units && nforc == o.nforc && longForc == o.longForc &&
               hncr == o.hncr && slope == o.slope && mcal0 == o.mcal0 && starts == o.starts && h == o.h &&
               m == o.m && drift == o.drift;
    }
};

ReadResult Read(const std::string& path) {
    TheScript->AGMFileName = path;
    DataFileRecord r;
    CaptureOut([&] { r = ReadDataFile(DataFileRecord{}); });
    ReadResult d;
    d.mode = r.AGMode;
    d.units = r.UnitSystem;
    d.nforc = r.NForc;
    d.longForc = r.LongFORC;
    d.hncr = r.HNcr;
    d.slope = r.SlopeCorrection;
    d.mcal0 = r.MCal0;
    d.starts.assign(r.iStart.get(), r.iStart.get() + r.NForc + 1);
    d.h.assign(r.Points.H.get(), r.Points.H.get() + r.NPoints);
    d.m.assign(r.Points.M.get(), r.Points.M.get() + r.NPoints);
    d.drift.assign(r.DriftM.get(), r.DriftM.get() + r.NForc);
    return d;
}

// The read in a process of its own, as the first read of a run.
ReadResult ReadInFreshProcess(const std::string& path) {
    int fd[2];
    EXPECT_EQ(pipe(fd), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(fd[0]);
        FreshSettings(path);
        const ReadResult d = Read(path);
        std::FILE* out = fdopen(fd[1], "wb");
        auto put = [out](const void* p, std::size_t n) { std::fwrite(p, 1, n, out); };
        put(&d.mode, sizeof d.mode);
        put(&d.units, sizeof d.units);
        put(&d.nforc, sizeof d.nforc);
        put(&d.longForc, sizeof d.longForc);
        put(&d.hncr, sizeof d.hncr);
        put(&d.slope, sizeof d.slope);
        put(&d.mcal0, sizeof d.mcal0);
        const uint32_t n = static_cast<uint32_t>(d.h.size());
        put(&n, sizeof n);
        put(d.starts.data(), 4 * d.starts.size());
        put(d.h.data(), 4 * n);
        put(d.m.data(), 4 * n);
        put(d.drift.data(), 4 * d.drift.size());
        std::fclose(out);
        std::_Exit(0);
    }
    close(fd[1]);
    std::FILE* in = fdopen(fd[0], "rb");
    ReadResult d;
    auto get = [in](void* p, std::size_t n) { return std::fread(p, 1, n, in) == n; };
    bool ok = get(&d.mode, sizeof d.mode) && get(&d.units, sizeof d.units) && get(&d.nforc, sizeof d.nforc) &&
              get(&d.longForc, sizeof d.longForc) && get(&d.hncr, sizeof d.hncr) &&
              get(&d.slope, sizeof d.slope) && get(&d.mcal0, sizeof d.mcal0);
    uint32_t n = 0;
    ok = ok && get(&n, sizeof n);
    if (ok) {
        d.starts.resize(d.nforc + 1u);
        d.h.resize(n);
        d.m.resize(n);
        d.drift.resize(d.nforc);
        ok = get(d.starts.data(), 4 * d.starts.size()) && get(d.h.data(), 4 * n) && get(d.m.data(), 4 * n) &&
             get(d.drift.data(), 4 * d.drift.size());
    }
    std::fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(ok && WIFEXITED(status) && WEXITSTATUS(status) == 0) << path;
    return d;
}

}  // namespace

TEST(FileKinds, EveryRowToldFromItsFirstLines) {
    if (!RequireTool("python3")) return;
    const std::vector<std::string>& paths = GeneratedFiles();
    EmptyStdin noKeys;
    std::set<const FileKind*> told;
    for (std::size_t i = 0; i < KindFiles.size(); ++i) {
        const KindFile& c = KindFiles[i];
        SCOPED_TRACE(c.options);
        FreshSettings(paths[i]);
        DataRead r{DataFileRecord{}};
        r.File.open(paths[i]);
        std::string line1;
        const FileKind* kind = nullptr;
        CaptureOut([&] { kind = &RecogniseKind(r, line1); });
        EXPECT_EQ(kind->Mode, c.mode);
        if (c.title) {
            EXPECT_STREQ(kind->Title, c.title);
        }
        EXPECT_EQ(line1.compare(0, std::string(kind->FirstLine).size(), kind->FirstLine), 0) << line1;
        EXPECT_STREQ(KindName(c.mode), KindOfMode(c.mode)->Name);
        told.insert(kind);
    }
    // Every row of the table is the kind of one of the files.
    EXPECT_EQ(told.size(), NFileKinds);
    EXPECT_STREQ(KindName(NoFileRead), "");
}

TEST(FileKinds, RowsOfOneFirstLineStandTogetherAndAreToldApart) {
    std::set<std::string> closed;  // first lines whose rows have ended
    for (std::size_t i = 0; i < NFileKinds; ++i) {
        const FileKind& k = FileKinds[i];
        SCOPED_TRACE(k.Name);
        EXPECT_EQ(closed.count(k.FirstLine), 0u) << "rows of one first line apart in the table";
        const bool sameAsNext = i + 1 < NFileKinds && std::string(FileKinds[i + 1].FirstLine) == k.FirstLine;
        const bool sameAsLast = i > 0 && std::string(FileKinds[i - 1].FirstLine) == k.FirstLine;
        if (!sameAsNext) closed.insert(k.FirstLine);
        // A row that shares its first line is told apart by its title.
        if (sameAsNext || sameAsLast) {
            EXPECT_NE(k.TellApart, nullptr);
            EXPECT_NE(k.Title, nullptr);
        }
        EXPECT_TRUE(k.ReadData || (k.ReadPoint && k.DataEnd)) << "no data reader";
    }
}

TEST(FileKinds, UnknownKindNamesTheFirstLineOfEveryRow) {
    const std::string known = KnownFirstLines();
    for (std::size_t i = 0; i < NFileKinds; ++i)
        EXPECT_NE(known.find("\"" + std::string(FileKinds[i].FirstLine) + "\""), std::string::npos)
            << FileKinds[i].Name << ": " << known;
    RunResult r = ReadDataFile("Hello\n1,2\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find(FatalText("Bad AGMode in file:Hello (data.frc is of no known kind: " + known + ")")),
              std::string::npos)
        << r.out;
}

TEST(FileKinds, ReadsInOneProcessShareNoState) {
    if (!RequireTool("python3")) return;
    EmptyStdin noKeys;  // the hysteresis loop's key wait
    const std::vector<std::string>& paths = GeneratedFiles();
    std::vector<ReadResult> fresh;
    for (const std::string& p : paths) fresh.push_back(ReadInFreshProcess(p));
    // Every file read after a file of every other kind, all in this process.
    for (std::size_t first = 0; first < paths.size(); ++first)
        for (std::size_t second = 0; second < paths.size(); ++second) {
            if (first == second) continue;
            SCOPED_TRACE(std::string(KindFiles[first].options) + ", then " + KindFiles[second].options);
            FreshSettings(paths[first]);
            Read(paths[first]);
            const ReadResult d = Read(paths[second]);
            ASSERT_FALSE(d.h.empty());
            EXPECT_TRUE(d == fresh[second]) << d.h.size() << " points, fresh " << fresh[second].h.size();
        }
}
