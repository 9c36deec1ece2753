// The script's lexical rules, tried from outside on whole scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <sstream>

#include "core/fatal.h"
#include "core/script.h"
#include "support/test_support.h"

namespace {

// One whole script with the exit status and output it must give. A new lexical rule needs only
// another row in the table below, since Output holds all the checking.
struct ScriptCase {
    const char* name;
    std::string script;
    int status;
    std::vector<std::string> expect;  // in order
    // Searched for in the whole output, start-up messages included, unlike expect. The default
    // lets a row leave it out; CrLfScript uses it to show that no CR reaches the output.
    std::vector<std::string> absent = {};
};

class ScriptRun : public ::testing::TestWithParam<ScriptCase> {};

// The search for expected text starts where the reader announces itself, so start-up messages
// can't satisfy a row. The ASSERT stops the test if that line is missing, because npos is no
// usable starting point.
TEST_P(ScriptRun, Output) {
    const ScriptCase& c = GetParam();
    RunResult r = RunScript(c.script);
    EXPECT_EQ(r.status, c.status) << r.out;
    std::size_t at = r.out.find(" Read script commands:");
    ASSERT_NE(at, std::string::npos) << r.out;
    ExpectInOrder(r.out, c.expect, at);
    for (const std::string& a : c.absent) EXPECT_EQ(r.out.find(a), std::string::npos) << a << "\n" << r.out;
}

// GoogleTest wants these names unique within the suite and made of letters, digits and
// underscores, so keep row names to that.
std::string Name(const ::testing::TestParamInfo<ScriptCase>& i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Lexical, ScriptRun,
    ::testing::Values(
        ScriptCase{"RemarkAfterArguments", "Verbose on    and a remark\nQuit\n", 0,
                   {"V;Verbose on\n", "Q;=new char in ReadCommand\n"}},
        ScriptCase{"HashLine", "# Quit\nQuit\n", 0, {"#;Q;!;\n"}},
        // The Quit after "*/" is discarded with the rest of its line.
        ScriptCase{"CommentOverTwoLines", "/* opens\n closes */ Quit\nVerbose off\nQuit\n", 0,
                   {"/;V;Verbose off\nQ;!;\n"}},
        ScriptCase{"SlashStarStarSlashIsAComment", "/**/\nQuit\n", 0, {"/;Q;!;\n"}},
        ScriptCase{"SlashStarSlashDoesNotClose", "/*/\nQuit\n*/\nQuit\n", 0, {"/;Q;!;\n"}},
        ScriptCase{"SlashWithoutStar", "/x\nQuit\n", 1, {"/;!Error: read / but not *, press key\n"}},
        // A comment never closed would swallow the rest of the script: the
        // stop names where it opened.
        ScriptCase{"UnclosedComment", "/* never closed\nQuit\n", 1,
                   {"/;!Error: The comment opened at line 1 of test.scrpt is never closed, press key\n"}},
        ScriptCase{"UnclosedCommentLater", "Verbose off\n# a remark\n  /* never closed\nQuit\n", 1,
                   {"/;!Error: The comment opened at line 3 of test.scrpt is never closed, press key\n"}},
        ScriptCase{"UnclosedCommentInALoop", "LoopWhile Hc0 < 1 1\nVerbose off\n/* open\n! endLoop\nQuit\n", 1,
                   {"/;!Error: The comment opened at line 2 of the loop body is never closed, press key\n"}},
        ScriptCase{"ArgumentsEndAtEndOfData", "Verbose on", 1,
                   {"Verbose on\n!Error: Read error after Verbose, press key\n"}},
        ScriptCase{"BlanksButNoLineEndAtEnd", "Verbose on   ", 1,
                   {"Verbose on\n!Error: error reading command?, press key\n"}},
        ScriptCase{"NoQuit", "Verbose off\n", 1,
                   {"Found illegal 1st character in script line:\xff\n",
                    "At line in script file, beginning char=\xff=#65535; whole line=\n",
                    "!Error: |, press key\n"}},
        ScriptCase{"IllegalFirstCharacter", "xyz abc\nQuit\n", 1,
                   {"x;Found illegal 1st character in script line:x\n",
                    "At line in script file, beginning char=x=#120; whole line=xyz abc\n", "!Error: |"}},
        // CR LF line ends read exactly like LF.
        ScriptCase{"CrLfScript", "Verbose on\r\n# remark\r\nMin_dH 2.5\r\nQuit\r\n", 0,
                   {"Verbose on\n", "Read Min dH = 2.5\n", "!;\n"}, {"\r"}},
        ScriptCase{"ReadBoolSecondCharacterOnly", "Verbose offset\nQuit\n", 0, {"Verbose off\n"}},
        ScriptCase{"ReadBoolOnward", "Verbose onward\nQuit\n", 0, {"Verbose on\n"}},
        ScriptCase{"ReadBoolUpperCase", "Verbose TRUE\nQuit\n", 1, {"!Error: Bad token TRUE, press key"}},
        ScriptCase{"ReadBoolCapitalised", "Verbose True\nQuit\n", 1,
                   {"!Error: CheckScript: begins True, should be true, press key"}},
        ScriptCase{"ReadBoolOn", "Verbose On\nQuit\n", 1,
                   {"!Error: CheckScript: begins On, should be on, press key"}},
        ScriptCase{"TrailingCharactersPass", "Quitting\n", 0, {"Q;!;\n"}},
        ScriptCase{"ShortWordFails", "Qui\n", 1, {"!Error: CheckScript: begins Qui, should be Quit, press key"}}),
    Name);

// CheckCount ends the process, so the failing calls run in a child. The pattern is anchored at
// both ends: stderr must hold this message and nothing more.
TEST(CheckCount, TooBigAndNegativeEndAtOnceWithoutKeyWait) {
    EXPECT_EXIT(
        {
            PrepareDeathChild();
            TheScript->CheckCount(65536, "Number of FORCs");
        },
        ::testing::ExitedWithCode(1), "^Number of FORCs is too big:65536, max=65535\n$");
    EXPECT_EXIT(
        {
            PrepareDeathChild();
            TheScript->CheckCount(-1, "Number of FORCs");
        },
        ::testing::ExitedWithCode(1), "^Number of FORCs is negative:-1\n$");
    // Both ends of the accepted range, 0 and 65535, must return. They run in the test process
    // itself, where an exit would end the whole test program.
    TheScript->CheckCount(0, "x");
    TheScript->CheckCount(65535, "x");
}

// The script's word may run on past the expected one, but may not be shorter or differ in case. An
// empty expected word accepts anything.
TEST(CheckScript, PrefixRules) {
    TheScript->CheckScript("Quitting", "Quit");
    TheScript->CheckScript("anything", "");
    EXPECT_FATAL(TheScript->CheckScript("Qui", "Quit"), "CheckScript: begins Qui, should be Quit");
    EXPECT_FATAL(TheScript->CheckScript("quit", "Quit"), "CheckScript: begins quit, should be Quit");
}

// The message takes the unread text up to the line end, leading blank included, hence the two
// spaces after "before"; "next" stays out of it.
TEST(BadScriptValue, ReportsTheRestOfTheLine) {
    std::istringstream is(" 0 0.5 0.5\nnext\n");
    EXPECT_FATAL(TheScript->BadScriptValue("window width", is),
                 "Bad window width in script file before  0 0.5 0.5, press key");
}

TEST(KeyWait, TakesOneCharacterAndLeavesTheRest) {
    // A wait that took the whole line would leave nothing for the next wait,
    // or take what follows; exactly one character is consumed.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "k\nz", 3), 3);
    // With the write end closed, the read below returns 0 instead of blocking if WaitKey has
    // consumed everything.
    close(fds[1]);
    // Standard input belongs to the whole test process, so it is kept here and put back before the
    // check.
    int saved = dup(0);
    dup2(fds[0], 0);
    WaitKey();
    char rest[8] = {};
    // Reading the descriptor directly also catches a WaitKey that takes one character but buffers
    // more: those bytes would be gone from the pipe.
    ssize_t n = read(0, rest, sizeof rest);
    dup2(saved, 0);
    close(saved);
    close(fds[0]);
    // A failed read gives -1, which must not become a huge length. Of the three bytes written,
    // only "k" may be missing.
    EXPECT_EQ(std::string(rest, n > 0 ? static_cast<size_t>(n) : 0), "\nz");
}

}  // namespace
