// Files written under a temporary name and renamed over their target only
// when the write and the close succeeded: a failed write leaves the old file
// as it was and no temporary file behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/out_file.h"
#include "core/script.h"
#include "engine/agm.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

struct OutCase {
    const char* what;
    bool breakWrite;  // the stream fails during the write
    bool commit;      // Commit is called (else the object just goes)
    bool written;     // the target holds the new text afterwards
};

TEST(OutFile, TargetChangesOnlyAfterAWholeWrite) {
    const OutCase cases[] = {
        {"written and committed", false, true, true},
        {"a write that failed", true, true, false},
        {"never committed", false, false, false},
    };
    for (const OutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = MakeTempDir() + "/data.txt";
        WriteFile(target, "old\n");
        bool committed = false;
        {
            OutFile f(target);
            ASSERT_TRUE(f.is_open());
            f.Stream() << "new\n";
            if (c.breakWrite) f.Stream().setstate(std::ios::badbit);
            if (c.commit) committed = f.Commit();
        }
        EXPECT_EQ(committed, c.written);
        EXPECT_EQ(ReadFile(target), c.written ? "new\n" : "old\n");
        EXPECT_FALSE(fs::exists(target + OutFile::Ending));
    }
}

TEST(OutFile, WriterReportsATargetItCannotReplace) {
    ResetScriptSettings();
    FreshAGM();
    const std::string dir = MakeTempDir();
    TheScript->runID = dir + "/run";
    fs::create_directory(dir + "/run.Long");  // a folder where the list should go
    const std::string out = CaptureOut([] { TheAGM->WriteLongFile(); });
    EXPECT_EQ(out, "Opened output file " + dir + "/run.Long\nError writing output file " + dir + "/run.Long\n");
    EXPECT_TRUE(fs::is_directory(dir + "/run.Long"));
    EXPECT_FALSE(fs::exists(dir + "/run.Long" + OutFile::Ending));
}

}  // namespace
