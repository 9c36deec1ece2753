// GL programs, buffers and the GL error check, in a real context (Xvfb, Mesa).
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <sstream>
#include <vector>

#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "display/shaders.h"
#include "support/test_support.h"

namespace {

// One small window whose context is current, with the GL entry points loaded.
Display& GLDisplay() {
    // The lambda runs on the first call only, so the tests in one process share this Display and
    // its context, while a death test's fresh process builds its own.
    static Display* d = [] {
        ResetScriptSettings();
        Display* made = new Display();
        std::istringstream block("WindowV 0 0.2 0.2 -1 -1\nSubwin HM_Type A 1 1\nEndStripe\n!\n");
        CaptureOut([&] {
            made->InitGLFW();
            made->ReadWindow(block);
            // Entry points can only be loaded while a context is current, so this follows
            // ReadWindow, which fills Windows.
            EXPECT_EQ(made->GLEW_Setup(), 0);
        });
        return made;
    }();
    // Done on each call, not just the first, so a test starts with this context even if another
    // was made current in between.
    glfwMakeContextCurrent(d->Windows.front().Handle);
    return *d;
}

// Death tests start a fresh copy of the test program, which makes its own
// context: a forked child would share the parent's X connection.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // googletest restores its flags after each test, so the style has to be set again in
        // SetUp.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        ResetScriptSettings();
        GLDisplay();
    }
};

// Reads back the whole storage, whose byte length comes from the driver and not from the caller:
// 16 bytes give 4 floats. The buffer stays bound to target afterwards.
std::vector<float> ReadBack(GLenum target, uint32_t buffer, int* size) {
    glBindBuffer(target, buffer);
    glGetBufferParameteriv(target, GL_BUFFER_SIZE, size);
    std::vector<float> v(static_cast<size_t>(*size) / sizeof(float));
    glGetBufferSubData(target, 0, *size, v.data());
    return v;
}

TEST_F(GLTest, BothProgramsLinkAndFindEveryUniform) {
    // rfind with position 0 can match only at the very start, so this is a prefix test that
    // includes the leading newline.
    for (const std::string* text : {&PreisVertexShader, &RectVertexShader, &FragmentShader})
        EXPECT_EQ(text->rfind("\n#version 330 core\n", 0), 0u);

    // A separate Display, so that its programs are built here and not taken over from the shared
    // one; the GL objects still land in the context that SetUp made current.
    Display d;
    std::string out = CaptureOut([&] {
        d.MakeRectProg();
        d.MakePreisProg();
    });
    EXPECT_EQ(out.find("POSSIBLE REAL ERROR"), std::string::npos) << out;
    // ASSERT_NE leaves the test on a 0, since querying program 0 would itself raise a GL error.
    for (int32_t prog : {d.RectProg.Prog, d.PreisProg.Prog}) {
        ASSERT_NE(prog, 0);
        GLint linked = 0;
        glGetProgramiv(static_cast<GLuint>(prog), GL_LINK_STATUS, &linked);
        EXPECT_TRUE(linked);
    }
    // GL gives location -1 for a uniform that is missing or was dropped as unused, so a valid
    // location is 0 or more.
    for (int32_t loc : {d.RectProg.Rectify, d.RectProg.PosColor, d.RectProg.NegColor, d.RectProg.MVP,
                        d.RectProg.z, d.PreisProg.PosColor, d.PreisProg.NegColor, d.PreisProg.ZeroColor,
                        d.PreisProg.SatDens, d.PreisProg.MVP})
        EXPECT_GE(loc, 0);
    // Starts at -1 so that the expected 0 can only come from the program.
    GLfloat z = -1;
    glGetUniformfv(static_cast<GLuint>(d.RectProg.Prog), d.RectProg.z, &z);
    EXPECT_EQ(z, 0.0f);

    // Made once: later calls keep the programs.
    const int32_t rect = d.RectProg.Prog, preis = d.PreisProg.Prog;
    d.MakeRectProg();
    d.MakePreisProg();
    EXPECT_EQ(d.RectProg.Prog, rect);
    EXPECT_EQ(d.PreisProg.Prog, preis);
}

// A shader that does not compile or a program that does not link stops
// with the driver's log (Mesa's wording for the log).
TEST_F(GLTest, BrokenShadersStopWithTheDriversLog) {
    // One fault per text: an unknown word in the vertex shader, and an int assigned to a vec3 in
    // the fragment shader. Each is paired below with a good partner, so the message must name the
    // right stage.
    const std::string brokenVertex = "\n#version 330 core\nvoid main() { nonsense }\n";
    const std::string brokenFragment = "\n#version 330 core\nout vec3 color;\nvoid main() { color = 1; }\n";
    // Compiles alone, but a program needs a main.
    const std::string noMain = "\n#version 330 core\nvoid helper() {}\n";
    // The stop texts are regular expressions: literal brackets are escaped, and (.|\n)* skips over
    // the log's lines. In the third case both shaders compile, so the failure appears only at
    // linking.
    struct { const std::string* vertex; const std::string* fragment; const char* stop; } cases[] = {
        {&brokenVertex, &FragmentShader,
         "ShaderErrorMessage\\([0-9]+ chars\\):(.|\n)*POSSIBLE REAL ERROR(.|\n)*"
         "!Error: Failed to load shaders: the vertex shader did not compile: .*error.*, press key"},
        {&RectVertexShader, &brokenFragment,
         "!Error: Failed to load shaders: the fragment shader did not compile: .*error.*, press key"},
        {&noMain, &FragmentShader,
         "ProgramErrorMessage: (.|\n)*!Error: Failed to load shaders: the program did not link: .*main"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        EXPECT_FATAL(
            {
                GLDisplay();
                LoadShadersC(*c.vertex, *c.fragment);
            },
            c.stop);
    }
}

// These functions judge plain text, so no context or fixture is needed. The log line is printed in
// every case and the warning is added only for a real log. The lengths count the terminating null,
// as GL does: "x" has length 2.
TEST(ShaderLogs, WarningOnlyForARealLog) {
    const std::string warning = "POSSIBLE REAL ERROR ?????????????????????????\n";
    struct { int length; const char* log; bool warns; } shader[] = {
        {12, "No errors.\n", false},
        {2, "x", false},
        {30, "0:3(15): error: syntax error\n", true},
    };
    for (const auto& c : shader) {
        SCOPED_TRACE(c.log);
        std::string out = CaptureOut([&] { ReportShaderLog(c.length, c.log); });
        // The full stop and newline come after the log, so a log that ends in a newline puts the
        // stop on a line of its own. The program report further down adds only a newline.
        std::string line = "ShaderErrorMessage(" + std::to_string(c.length) + " chars):" + c.log + ".\n";
        EXPECT_EQ(out, c.warns ? line + warning : line);
    }
    struct { const char* log; bool warns; } program[] = {
        {"No error.", false},
        {"error: linking failed\n", true},
    };
    for (const auto& c : program) {
        SCOPED_TRACE(c.log);
        std::string out = CaptureOut([&] { ReportProgramLog(c.log); });
        std::string line = std::string("ProgramErrorMessage: ") + c.log + "\n";
        EXPECT_EQ(out, c.warns ? line + warning : line);
    }
}

// A queue of pending error codes standing in for glGetError.
std::deque<uint32_t> gQueue;
// Like glGetError, it hands out the oldest code and removes it, and gives GL_NO_ERROR once empty,
// which lets a draining loop end.
uint32_t NextQueued() {
    if (gQueue.empty()) return GL_NO_ERROR;
    uint32_t e = gQueue.front();
    gQueue.pop_front();
    return e;
}

// 4 + 8 = 12 codes are queued. Ten are taken (three named, one by number, six more ENUM), which
// leaves 2. At ten the function reports and returns, whereas the smaller counts in the next test
// stop the program.
TEST(CheckGLJudge, TenErrorsAreReportedAndTheRestLeftForTheNextCheck) {
    gQueue = {GL_INVALID_ENUM, GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_OUT_OF_MEMORY};
    gQueue.insert(gQueue.end(), 8, GL_INVALID_ENUM);
    std::string out = CaptureOut([] { DrainGLErrors("flood", NextQueued); });
    EXPECT_EQ(out,
              "ENUM,VALUE,OPERATION,Unrecognized error # 1285ENUM,ENUM,ENUM,ENUM,ENUM,ENUM,"
              " are 10 errors after flood, don't check for more\n");
    EXPECT_EQ(gQueue.size(), 2u);
    // Clearing the two leftovers first gives the quiet case, and keeps them out of later tests
    // that use this queue.
    EXPECT_EQ(CaptureOut([] { gQueue.clear(); DrainGLErrors("quiet", NextQueued); }), "");
}

// The codes are pushed inside the statement, so they exist only in the process that dies. The
// parent's queue stays empty and the second case counts exactly 1.
TEST(CheckGLJudgeDeathTest, FewErrorsStop) {
    EXPECT_FATAL(
        {
            gQueue.push_back(GL_INVALID_VALUE);
            gQueue.push_back(GL_INVALID_OPERATION);
            DrainGLErrors("two bad steps", NextQueued);
        },
        "VALUE,OPERATION,Exactly 2 GL_INVALID errors after two bad steps\n!Error: aborting, press key");
    // A buffer the driver could not allocate says so.
    EXPECT_FATAL(
        {
            gQueue.push_back(GL_OUT_OF_MEMORY);
            DrainGLErrors("gBufferData in LoadBuffer0", NextQueued);
        },
        "Unrecognized error # 1285Exactly 1 GL_INVALID errors after gBufferData in LoadBuffer0\n"
        "!Error: The GL driver is out of memory \\(GL_OUT_OF_MEMORY after gBufferData in LoadBuffer0\\), press key");
}

TEST_F(GLTest, CheckGLStopsOnAProvokedError) {
    // Also shows that nothing is pending beforehand; a leftover error would change the count
    // expected below.
    EXPECT_EQ(CaptureOut([] { CheckGL("clean"); }), "");
    EXPECT_FATAL(
        {
            glBindBuffer(0x1234, 0);
            CheckGL("provoked bind");
        },
        "ENUM,Exactly 1 GL_INVALID errors after provoked bind\n!Error: aborting, press key");
}

// Runs one buffer through both paths of LoadBuffer. Resized chooses between new storage and
// overwriting from the start, and NBytes gives the length in bytes for either.
TEST_F(GLTest, LoadBufferOverwritesOrRecreatesTheStorage) {
    const uint32_t b = GenBuffer();
    ASSERT_NE(b, 0u);
    NetInfo info;
    int size = 0;

    const float first[4] = {1, 2, 3, 4};
    info.NBytes = sizeof first;
    // A new buffer has no storage yet, so the first load has to create it; overwriting would be a
    // GL error.
    info.Resized = 1;
    LoadBuffer(b, info, first);
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, b, &size), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(size, 16);

    // Not resized: the storage stays, only the bytes given are replaced.
    const float part[2] = {7, 8};
    // 8 of the 16 bytes are replaced. The 3 and 4 still behind them prove that the storage was not
    // recreated.
    info.NBytes = sizeof part;
    info.Resized = 0;
    LoadBuffer(b, info, part);
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, b, &size), (std::vector<float>{7, 8, 3, 4}));

    // Resized: new storage of the new length.
    const float grown[8] = {9, 10, 11, 12, 13, 14, 15, 16};
    info.NBytes = sizeof grown;
    info.Resized = 1;
    LoadBuffer(b, info, grown);
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, b, &size), std::vector<float>(grown, grown + 8));
    // These 32 bytes are the limit that the next load oversteps, with 64 bytes and Resized 0.
    EXPECT_EQ(size, 32);

    // Overwriting more than the storage holds is a GL error, and so a stop.
    EXPECT_FATAL(
        {
            const float big[16] = {};
            info.NBytes = sizeof big;
            info.Resized = 0;
            LoadBuffer(b, info, big);
        },
        "VALUE,Exactly 1 GL_INVALID errors after gBuffer\\[sub\\]Data in LoadBuffer\n");
}

TEST_F(GLTest, IndexBufferAndSmallFixedArrays) {
    const uint32_t b = GenBuffer();
    IndexInfo index;
    const uint32_t idx[3] = {5, 6, 7};
    index.NI = 3;
    index.NBytes = sizeof idx;
    index.Resized = 1;
    LoadIndexBuffer(b, index, idx);

    // One index only: the verbose trace shows what exists and reads no further.
    const uint32_t one[1] = {9};
    index.NI = 1;
    index.NBytes = sizeof one;
    index.Resized = 0;
    // Verbose belongs to the shared script object, so it is on for this single call only;
    // otherwise the trace would show up in output that other checks compare.
    TheScript->Verbose = true;
    std::string out = CaptureOut([&] { LoadIndexBuffer(b, index, one); });
    TheScript->Verbose = false;
    EXPECT_EQ(out, "Enter LoadIndexBuffer # " + std::to_string(b) + " with Data[0]=9\nLoadIndexBuffer # " +
                       std::to_string(b) + " with 4 bytes\n");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b);
    // Zeros to begin with, so 9, 6, 7 must come from the buffer: the first index from the second
    // load, the other two from the first.
    uint32_t back[3] = {};
    glGetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, sizeof back, back);
    EXPECT_EQ(back[0], 9u);
    EXPECT_EQ(back[1], 6u);
    EXPECT_EQ(back[2], 7u);

    const uint32_t f = GenBuffer();
    const float frame[4] = {-1, 1, 1, -1};
    // Takes only a byte count, with no Resized flag, and creates the storage itself, as this
    // buffer is new.
    LoadBuffer0(f, sizeof frame, frame);
    int size = 0;
    EXPECT_EQ(ReadBack(GL_ARRAY_BUFFER, f, &size), (std::vector<float>{-1, 1, 1, -1}));
}

TEST_F(GLTest, BindFloatBufferAttFeedsOneFloatPerVertex) {
    const uint32_t b = GenBuffer();
    const float x[2] = {0, 1};
    LoadBuffer0(b, sizeof x, x);
    // The attribute records whichever buffer is bound at the time. With none bound here, the
    // binding check below passes only if BindFloatBufferAtt binds b itself.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    BindFloatBufferAtt(b, 1);
    // The start values differ from the expected ones, so a query that writes nothing is noticed;
    // stride needs -1 because 0, meaning tightly packed, is the right answer.
    GLint enabled = 0, bound = 0, components = 0, type = 0, stride = -1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_SIZE, &components);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(bound, static_cast<GLint>(b));
    EXPECT_EQ(components, 1);
    EXPECT_EQ(type, GL_FLOAT);
    EXPECT_EQ(stride, 0);
    CheckGL("attribute state read back");
}

// The density program over joined strips of cells read from buffer
// textures: each cell in its flat colour, an undefined (NaN) cell not drawn,
// so the clear colour shows through it.
TEST_F(GLTest, DensityCellsInTheirColoursAndUndefinedOnesLeftOut) {
    Display& d = GLDisplay();
    d.MakePreisProg();
    // Three cells side by side over the whole view, then one on its own strip
    // in the top right corner (a joined strip), densities 1, NaN, -1 and 0.5.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row is a cell's left and right H. The first three share the range of R and touch at
    // -1/3 and 1/3, so they can form one strip; the fourth has another range and needs its own.
    const float H[4][2] = {{-1, -1.0f / 3}, {-1.0f / 3, 1.0f / 3}, {1.0f / 3, 1}, {0.5f, 1}};
    const float R[4][2] = {{0.5f, -1}, {0.5f, -1}, {0.5f, -1}, {1, 0.5f}};  // HRf, HRg
    const float D[4] = {1, nan, -1, 0.5f};
    std::vector<float> HI, HR, Dens;
    // Spells each cell out as two triangles that share the diagonal from (left, HRf) to (right,
    // HRg). The density is repeated for all six vertices, so 4 cells give 24 values per array.
    for (int k = 0; k < 4; ++k) {
        const float h[6] = {H[k][0], H[k][0], H[k][1], H[k][0], H[k][1], H[k][1]};
        const float r[6] = {R[k][0], R[k][1], R[k][1], R[k][0], R[k][0], R[k][1]};
        for (int v = 0; v < 6; ++v) {
            HI.push_back(h[v]);
            HR.push_back(r[v]);
            Dens.push_back(D[k]);
        }
    }
    const CellColumns c = FindCellColumns(HI.data(), HR.data(), 4);
    ASSERT_EQ(c.Strips(), 2u);
    CellBuffers cb;
    // Makes one buffer and one texture for each quantity. How many values a column needs depends
    // on the quantity, and the callback fills just the range from ... to it is asked for, so the
    // upload can go piece by piece.
    auto load = [&](StampedBuffer& sb, ColumnValue what, const std::vector<float>& src) {
        const uint32_t b = GenBuffer();
        LoadFloatsInPieces(b, sb.Bytes, PerColumn(what) * c.Columns,
                           [&](uint32_t from, uint32_t to, float* out) {
                               FillColumns(c, what, src.data(), from, to, out);
                           });
        BufferTexture(sb.Texture, b);
    };
    load(cb.H, ColumnValue::Field, HI);
    load(cb.HR, ColumnValue::Corner, HR);
    load(cb.Dens, ColumnValue::Density, Dens);

    Window& w = d.Windows.front();
    // The shared window may carry a scissor box or a smaller viewport, while the pixel checks
    // below map coordinates over the whole window.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, w.Wid, w.Ht);
    // Green appears in none of the three density colours, so a green pixel means that nothing was
    // drawn there.
    glClearColor(0, 1, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // glUniform calls act on the program in use, so this must come before them.
    glUseProgram(static_cast<GLuint>(d.PreisProg.Prog));
    // The cell corners are already normalized device coordinates, so the matrix leaves them
    // unchanged.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const float red[3] = {1, 0, 0}, blue[3] = {0, 0, 1}, black[3] = {0, 0, 0};
    glUniformMatrix4fv(d.PreisProg.MVP, 1, GL_FALSE, identity);
    glUniform3fv(d.PreisProg.PosColor, 1, red);
    glUniform3fv(d.PreisProg.NegColor, 1, blue);
    glUniform3fv(d.PreisProg.ZeroColor, 1, black);
    // With saturation at 1, density 1 gives full red and 0.5 lies halfway between black and red:
    // 0.5 * 255 = 127.5, checked as 128 within 1.
    glUniform1f(d.PreisProg.SatDens, 1);
    const uint32_t textures[3] = {cb.H.Texture, cb.HR.Texture, cb.Dens.Texture};
    // The unit number decides which values the shader gets, so the order H, HR, Dens must be kept.
    for (int unit = 0; unit < 3; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_BUFFER, textures[unit]);
    }
    glActiveTexture(GL_TEXTURE0);
    // One call draws both strips; the vertices come from the textures, not from attributes.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(c.Vertices()));
    CheckGL("drawing the density cells");

    // No buffer swap has happened since the draw, so the picture is still in the back buffer.
    glReadBuffer(GL_BACK);
    // Maps -1 to pixel 0 and 0 to the middle. A coordinate of 1 would fall just past the last
    // pixel, so the points stay inside. A single RGB pixel fills exactly the three bytes of p.
    auto pixel = [&](float x, float y) {  // at normalized device coordinates
        uint8_t p[3] = {};
        glReadPixels(static_cast<GLint>((x + 1) / 2 * w.Wid), static_cast<GLint>((y + 1) / 2 * w.Ht), 1, 1,
                     GL_RGB, GL_UNSIGNED_BYTE, p);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    struct At {
        float x, y;
        std::vector<int> rgb;
    };
    // The last point lies above the first strip, which ends at 0.5, and left of the corner cell,
    // which starts at H = 0.5.
    const std::vector<At> expected = {{-0.66f, 0, {255, 0, 0}},   // density 1
                                      {0, 0, {0, 255, 0}},        // undefined: the clear colour
                                      {0.66f, 0, {0, 0, 255}},    // density -1
                                      {0.75f, 0.75f, {128, 0, 0}}, // 0.5, on the second strip
                                      {-0.5f, 0.75f, {0, 255, 0}}}; // no cell
    for (const At& a : expected) {
        const std::vector<int> got = pixel(a.x, a.y);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], a.rgb[i], 1) << "at " << a.x << ", " << a.y;
    }
}

// A program built before the GL entry points are loaded stops instead of
// calling through an empty pointer. The death test runs in a fresh process,
// where nothing has loaded them.
TEST(GLProgramsDeathTest, NoEntryPointsStop) {
    // Set here because this test avoids the GLTest fixture, whose SetUp would load the entry
    // points. A forked child would also inherit them from tests that ran earlier.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_FATAL(
        {
            Display d;
            d.MakeRectProg();
        },
        "Cannot build the GL programs: the GL functions are not loaded");
}

}  // namespace
