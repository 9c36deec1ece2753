// The two GL programs: compiling, linking and locating their uniforms.
#include <GL/glew.h>

#include <cstring>
#include <iostream>
#include <vector>

#include "core/fatal.h"
#include "core/script.h"
#include "display/gl_buffers.h"
#include "display/model.h"
#include "display/shaders.h"

// Marks a log that does not match the known harmless texts. It is only printed; the program goes
// on.
static const char* const kWarning = "POSSIBLE REAL ERROR ?????????????????????????";

void ReportShaderLog(int length, const char* log) {
    std::cout << "ShaderErrorMessage(" << length << " chars):" << log << "." << std::endl;
    // Some drivers write "No errors." for a clean compile; a lone character is noise.
    if (std::strcmp(log, "No errors.\n") != 0 && std::strlen(log) >= 2)
        std::cout << kWarning << std::endl;
}

// The text is compared exactly, and here without the newline that the shader message carries.
// Short logs get no exemption, so an empty string also brings the warning.
void ReportProgramLog(const char* log) {
    std::cout << "ProgramErrorMessage: " << log << "\n";
    if (std::strcmp(log, "No error.") != 0) std::cout << kWarning << std::endl;
}

// The info log of a shader or a program as GL gives it; length is GL's
// count, with the terminating zero (0: no log).
static std::string InfoLog(GLuint object, bool program, GLint& length) {
    length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return "";
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    return log.data();
}

bool CompileShader(unsigned int shader, const std::string& source) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    const std::string log = InfoLog(shader, false, length);
    if (length > 0) ReportShaderLog(length, log.c_str());
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    return compiled == GL_TRUE;
}

// The program cannot draw without both programs: a shader that does not
// compile or a program that does not link stops here, with the driver's log,
// rather than later at a missing uniform or inside the driver.
[[noreturn]] static void ShadersFailed(const std::string& what, GLuint object, bool program) {
    GLint length = 0;
    std::string log = object ? InfoLog(object, program, length) : "";
    while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
    FatalStop("Failed to load shaders: " + what + (log.empty() ? " (the driver gave no log)" : ": " + log));
}

unsigned int LoadShadersC(const std::string& vertexText, const std::string& fragmentText) {
    // Without a successful GL..Finish the entry points are empty; calling one would crash.
    if (!glCreateShader || !glCreateProgram)
        FatalStop("Cannot build the GL programs: the GL functions are not loaded "
                  "(\"GL..Finish\" has not run or failed)");
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    // Name 0 is what a driver without memory (or a lost context) gives.
    if (vertex == 0 || fragment == 0) ShadersFailed("the GL driver made no shader", 0, false);
    if (!CompileShader(vertex, vertexText)) ShadersFailed("the vertex shader did not compile", vertex, false);
    if (!CompileShader(fragment, fragmentText))
        ShadersFailed("the fragment shader did not compile", fragment, false);

    GLuint program = glCreateProgram();
    if (program == 0) FatalStop("Failed to load shaders");
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);

    GLint length = 0;
    const std::string log = InfoLog(program, true, length);
    if (length > 0) ReportProgramLog(log.c_str());
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) ShadersFailed("the program did not link", program, true);
    glDetachShader(program, vertex);
    glDetachShader(program, fragment);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

void Display::MakePreisProg() {
    if (PreisProg.Prog != 0) return;
    PreisProg.Prog = static_cast<int32_t>(LoadShadersC(PreisVertexShader, PreisFragmentShader));
    CheckGL("LoadShadersC in MakePreisProg");
    const GLuint prog = static_cast<GLuint>(PreisProg.Prog);
    PreisProg.MVP = glGetUniformLocation(prog, "MVP");
    if (PreisProg.MVP < 0) FatalStop("PreisProgMVP bad");
    PreisProg.PosColor = glGetUniformLocation(prog, "PosColor");
    PreisProg.ZeroColor = glGetUniformLocation(prog, "ZeroColor");
    PreisProg.NegColor = glGetUniformLocation(prog, "NegColor");
    PreisProg.SatDens = glGetUniformLocation(prog, "SatDens");
    // The cell arrays are read from these texture units (display/draw.cpp).
    glUseProgram(prog);
    glUniform1i(glGetUniformLocation(prog, "ColumnH"), DensityUnitH);
    glUniform1i(glGetUniformLocation(prog, "CornerY"), DensityUnitY);
    glUniform1i(glGetUniformLocation(prog, "ColumnDens"), DensityUnitDens);
    CheckGL("A in SetupPreis..");
}

// Built once, like the density program, but all five uniforms are required. GLSL compilers may
// drop a uniform that does not affect the output, so a shader edit that stops using one of them
// ends in a FatalStop here.
void Display::MakeRectProg() {
    if (RectProg.Prog != 0) return;
    RectProg.Prog = static_cast<int32_t>(LoadShadersC(RectVertexShader, FragmentShader));
    const GLuint prog = static_cast<GLuint>(RectProg.Prog);
    RectProg.PosColor = glGetUniformLocation(prog, "PosColor");
    if (RectProg.PosColor < 0) FatalStop("RectProgPosColor bad");
    RectProg.NegColor = glGetUniformLocation(prog, "NegColor");
    if (RectProg.NegColor < 0) FatalStop("RectProgNegColor bad");
    RectProg.MVP = glGetUniformLocation(prog, "MVP");
    if (RectProg.MVP < 0) FatalStop("locMVP bad");
    RectProg.Rectify = glGetUniformLocation(prog, "Rectify");
    if (RectProg.Rectify < 0) FatalStop("RectProgRectify bad");
    RectProg.z = glGetUniformLocation(prog, "z");
    if (RectProg.z < 0) FatalStop("locz bad");
    // glUniform1f needs the program in use. Zero is the depth that DrawCurv and DrawThing return
    // to after their own offsets.
    glUseProgram(prog);
    glUniform1f(RectProg.z, 0.0f);
    CheckGL("glGetUniform..");
    if (TheScript->Verbose)
        std::cout << "Created RectProg=" << RectProg.Prog << ",RectProgPosColor=" << RectProg.PosColor
                  << ", Neg=" << RectProg.NegColor << ",RectProgMVP=" << RectProg.MVP
                  << ", RectProgz=" << RectProg.z << std::endl;
}
