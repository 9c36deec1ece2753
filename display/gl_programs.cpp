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

static const char* const kWarning = "POSSIBLE REAL ERROR ?????????????????????????";

void ReportShaderLog(int length, const char* log) {
    std::cout << "ShaderErrorMessage(" << length << " chars):" << log << "." << std::endl;
    // Some drivers write "No errors." for a clean compile; a lone character is noise.
    if (std::strcmp(log, "No errors.\n") != 0 && std::strlen(log) >= 2)
        std::cout << kWarning << std::endl;
}

void ReportProgramLog(const char* log) {
    std::cout << "ProgramErrorMessage: " << log << "\n";
    if (std::strcmp(log, "No error.") != 0) std::cout << kWarning << std::endl;
}

void CompileShader(unsigned int shader, const std::string& source) {
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    ReportShaderLog(length, log.data());
}

unsigned int LoadShadersC(const std::string& vertexText, const std::string& fragmentText) {
    // Without a successful GL..Finish the entry points are empty; calling one would crash.
    if (!glCreateShader || !glCreateProgram)
        FatalStop("Cannot build the GL programs: the GL functions are not loaded "
                  "(\"GL..Finish\" has not run or failed)");
    GLuint vertex = glCreateShader(GL_VERTEX_SHADER);
    GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    CompileShader(vertex, vertexText);
    CompileShader(fragment, fragmentText);

    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    if (program == 0) FatalStop("Failed to load shaders");

    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 0) {
        std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
        glGetProgramInfoLog(program, length, nullptr, log.data());
        ReportProgramLog(log.data());
    }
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
    glUseProgram(prog);
    glUniform1f(RectProg.z, 0.0f);
    CheckGL("glGetUniform..");
    if (TheScript->Verbose)
        std::cout << "Created RectProg=" << RectProg.Prog << ",RectProgPosColor=" << RectProg.PosColor
                  << ", Neg=" << RectProg.NegColor << ",RectProgMVP=" << RectProg.MVP
                  << ", RectProgz=" << RectProg.z << std::endl;
}
