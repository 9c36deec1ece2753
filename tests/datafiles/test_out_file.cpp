// The one writer of every file: written under a temporary name and renamed
// over the target only after every write, the sync and the close succeeded.
// A failure at any step leaves the previous file byte for byte, no temporary,
// names the file and the system's reason, and counts as a failed write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/fatal.h"
#include "core/out_file.h"
#include "core/signal_cleanup.h"
#include "core/script.h"
#include "core/write_failures.h"
#include "engine/agm.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

const std::string Previous = "the previous good file\n";

// System calls that fail with one errno, for the step under test.
int FailWith = 0;
ssize_t FailingWrite(int, const void*, std::size_t) {
    errno = FailWith;
    return -1;
}
int FailingFsync(int) {
    errno = FailWith;
    return -1;
}
int FailingClose(int fd) {
    ::close(fd);  // the descriptor is gone all the same, as on Linux
    errno = FailWith;
    return -1;
}
int FailingRename(const char*, const char*) {
    errno = FailWith;
    return -1;
}

// Installs calls for the life of the object.
struct CallsInUse {
    OutFileCalls saved;
    explicit CallsInUse(const OutFileCalls& calls) : saved(SetOutFileCalls(calls)) {}
    ~CallsInUse() { SetOutFileCalls(saved); }
};

// The text through the stream and a large block through the byte interface:
// more than the writer's buffer, so the writes reach the file before Commit.
std::string WriteBoth(OutFile& f) {
    const std::string block(200000, 'b');
    f.Stream() << "text " << 42 << "\n";
    f.Write(block);
    return "text 42\n" + block;
}

TEST(OutFile, EachFailingStepKeepsThePreviousFile) {
    struct Case {
        const char* step;
        OutFileCalls calls;
        int err;
        const char* reason;
    };
    OutFileCalls write, fsync, close, rename;
    write.Write = FailingWrite;
    fsync.Fsync = FailingFsync;
    close.Close = FailingClose;
    rename.Rename = FailingRename;
    const Case cases[] = {
        {"write", write, ENOSPC, "No space left on device"},
        {"sync", fsync, EIO, "Input/output error"},
        {"close", close, EDQUOT, "Disk quota exceeded"},
        {"rename", rename, EXDEV, "Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        ScratchDir dir;
        const std::string target = dir / "out.txt";
        WriteFile(target, Previous);
        const unsigned before = FailedWrites();
        std::string error;
        {
            FailWith = c.err;
            CallsInUse failing(c.calls);
            OutFile f(target);
            ASSERT_TRUE(f.Ok());
            WriteBoth(f);
            error = f.Commit();
            EXPECT_EQ(f.Failure().Code, FileErrorCode::Write);
            EXPECT_EQ(f.Failure().Text, error);
        }
        EXPECT_EQ(error, "Couldn't write " + target + ": " + c.reason);
        EXPECT_EQ(ReadFile(target), Previous);
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
        EXPECT_EQ(FailedWrites(), before + 1);
    }
}

// The writer's part in a write: nothing failed, a stream its writer found
// bad, a file dropped before Commit, a target it cannot open or replace.
TEST(OutFile, TargetChangesOnlyAfterAWholeWrite) {
    struct Case {
        const char* what;
        const char* target;  // in the scratch folder
        bool breakStream;    // the writer puts its stream in a bad state
        bool commit;         // Commit is called (else the object just goes)
        const char* error;   // after the target's path; "" for a whole write
    };
    const Case cases[] = {
        {"written and committed", "out.txt", false, true, ""},
        {"a stream gone bad", "out.txt", true, true, ": Input/output error"},
        {"never committed", "out.txt", false, false, ""},
        {"a missing folder", "no/such/out.txt", false, true, ": No such file or directory"},
        {"a folder in the way", "folder", false, true, ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        WriteFile(dir / "out.txt", Previous);
        fs::create_directory(dir / "folder");
        const std::string target = dir / c.target;
        const unsigned before = FailedWrites();
        std::string error = "<not committed>", text;
        {
            OutFile f(target);
            text = WriteBoth(f);
            if (c.breakStream) f.Stream().setstate(std::ios::badbit);
            if (c.commit) error = f.Commit();
        }
        const bool whole = c.commit && std::string(c.error).empty();
        if (c.commit) {
            EXPECT_EQ(error, whole ? "" : "Couldn't write " + target + c.error);
        }
        EXPECT_EQ(ReadFile(dir / "out.txt"), whole ? text : Previous);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"folder", "out.txt"}));
        EXPECT_EQ(FailedWrites(), before + (whole ? 0 : 1));
    }
}

// A write may take part of the block or be interrupted by a signal: the rest
// is written, and the file is whole.
int Calls = 0;
ssize_t ShortWrite(int fd, const void* data, std::size_t n) {
    if (++Calls % 3 == 1) {
        errno = EINTR;
        return -1;
    }
    return ::write(fd, data, n > 1000 ? 1000 : n);
}

TEST(OutFile, ShortAndInterruptedWritesAreCarriedOn) {
    ScratchDir dir;
    OutFileCalls shortWrites;
    shortWrites.Write = ShortWrite;
    CallsInUse calls(shortWrites);
    OutFile f(dir / "out.txt");
    const std::string text = WriteBoth(f);
    ASSERT_EQ(f.Commit(), "");
    EXPECT_EQ(ReadFile(dir / "out.txt"), text);
}

TEST(OutFile, NewFileTakesTheUmaskNotThePrivateModeOfATemporary) {
    ScratchDir dir;
    const mode_t old = umask(022);
    const std::string err = WriteWholeFile(dir / "a.txt", "text");
    umask(old);
    ASSERT_EQ(err, "");
    struct stat st;
    ASSERT_EQ(stat((dir / "a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadFile(dir / "a.txt"), "text");
}

// A fatal stop while files are being written (memory running out inside a
// writer, an error on another thread of a batch file) ends the process
// without their destructors: the temporaries go all the same, and the end
// of the run counts them.
TEST(OutFile, AFatalStopInMidWriteLeavesNoTemporary) {
    ScratchDir dir;
    WriteFile(dir / "a.csv", Previous);
    EXPECT_FATAL(
        {
            ClearFailedWrites();
            OutFile a(dir / "a.csv");
            OutFile b(dir / "b.csv");
            a.Write(std::string(200000, 'a'));
            b.Write("b");
            FatalStop("Out of memory");
        },
        "!Error: Out of memory, press key\n2 files could not be written\n");
    EXPECT_EQ(ReadFile(dir / "a.csv"), Previous);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.csv"});
}

// Ctrl-C, kill or a closed terminal while files are written (here raised
// from inside a write): the temporaries go, the previous file stays, and the
// program still ends by that signal. Temporaries whose writers finished are
// no longer listed, so a later signal cannot touch what took their names.
TEST(OutFile, AnEndingSignalInMidWriteLeavesNoTemporary) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        ScratchDir dir;
        WriteFile(dir / "a.csv", Previous);
        EXPECT_EXIT(
            {
                RemoveTemporariesOnSignal();
                WriteWholeFile(dir / "done.csv", "written\n");
                OutFile a(dir / "a.csv");
                OutFile b(dir / "b.csv");
                a.Write(std::string(200000, 'a'));
                b.Write("b");
                raise(sig);
            },
            ::testing::KilledBySignal(sig), "")
            << strsignal(sig);
        EXPECT_EQ(ReadFile(dir / "a.csv"), Previous);
        EXPECT_EQ(dir.Names(), (std::vector<std::string>{"a.csv", "done.csv"})) << strsignal(sig);
    }
}

TEST(OutFile, TheRunEndSaysHowManyFilesWereLost) {
    struct Case {
        unsigned failed;
        int status, ended;
        const char* line;
    };
    const Case cases[] = {
        {0, 0, 0, ""},
        {1, 0, 1, "1 file could not be written\n"},
        {3, 0, 1, "3 files could not be written\n"},
        {2, 1, 1, "2 files could not be written\n"},  // Quit with a display, a fatal stop
    };
    for (const Case& c : cases) {
        ClearFailedWrites();
        for (unsigned k = 0; k < c.failed; ++k) CountFailedWrite();
        int ended = -1;
        EXPECT_EQ(CaptureOut([&] { ended = RunEndStatus(c.status); }), c.line);
        EXPECT_EQ(ended, c.ended);
    }
    ClearFailedWrites();
}

// The point list names the file and the reason when it cannot be replaced.
TEST(OutFile, PointListReportsATargetItCannotReplace) {
    ResetScriptSettings();
    FreshAGM();
    ScratchDir dir;
    TheScript->runID = dir / "run";
    fs::create_directory(dir / "run.Long");  // a folder where the list should go
    const std::string out = CaptureOut([] { TheAGM->WriteLongFile(); });
    EXPECT_EQ(out, "Opened output file " + (dir / "run.Long") + "\nCouldn't write " + (dir / "run.Long") +
                       ": Is a directory\n");
    EXPECT_TRUE(fs::is_directory(dir / "run.Long"));
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"run.Long"});
}

}  // namespace
