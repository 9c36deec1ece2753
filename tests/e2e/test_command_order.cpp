// Scripts that use display commands out of order stop with a message that
// names what is missing, instead of calling GL before it is loaded.
#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

struct OrderCase {
    // Becomes the test name's suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::string script;
    // Matched as a substring, so a case may give only the start of the message.
    std::string expect;
};

class CommandOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(CommandOrder, StopsClearly) {
    const OrderCase& c = GetParam();
    RunResult r = RunScript(c.script);
    // Status 1 alone proves little, since a normal Quit with a display also returns 1; the message
    // check below tells the two apart.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.expect), std::string::npos) << r.out;
}

const std::string kOpen = "OpenGL Setup\n";
// A complete Window block that stops short of GL..Finish, so in the first three cases the GL
// set-up is the one thing missing.
const std::string kWindow = "WindowV 0 0.3 0.3 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n";

// Each script ends at the command under test, without Quit, so that command must end the run.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandOrder,
    ::testing::Values(
        OrderCase{"PlotBeforeGLFinish", kOpen + kWindow + "Plot A H M Dis ! !\n",
                  "!Error: Plot needs the GL set-up: give \"GL..Finish\" first, press key"},
        OrderCase{"FrameBeforeGLFinish", kOpen + kWindow + "DisplayFrame\n",
                  "!Error: DisplayFrame needs the GL set-up: give \"GL..Finish\" first"},
        OrderCase{"ImageBeforeGLFinish", kOpen + kWindow + "SaveImage x\n",
                  "!Error: SaveImage needs the GL set-up"},
        OrderCase{"GLFinishWithoutWindow", kOpen + "GL..Finish\n",
                  "!Error: GL..Finish needs a window: give a Window block first"},
        OrderCase{"GridWithoutWindow", kOpen + "AllocateGrid -10 10 1 10 10\n",
                  "!Error: AllocateGrid needs a window: give a Window block first"}),
    [](const ::testing::TestParamInfo<OrderCase>& i) { return std::string(i.param.name); });

}  // namespace
