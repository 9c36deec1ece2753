#pragma once
// The GLSL texts of the two GL programs and the operations that build programs
// from them (display/gl_programs.cpp). No GL header here: shader and program
// names are plain unsigned ints.
#include <string>

// Each text begins with one line end before "#version".
extern const std::string PreisVertexShader;    // density program
extern const std::string PreisFragmentShader;  // density program
extern const std::string RectVertexShader;     // line program
extern const std::string FragmentShader;       // line program

// Compiles a shader from its text and prints its log; true when it compiled.
bool CompileShader(unsigned int shader, const std::string& source);
// Compiles both texts, links them into a new program and returns its name.
// A shader that does not compile or a program that does not link is a fatal
// stop carrying the driver's log.
extern const std::string LabelVertexShader;
extern const std::string LabelFragmentShader;

unsigned int LoadShadersC(const std::string& vertexText, const std::string& fragmentText);

// The console report of a shader's compile log (length as GL counts it, with
// the terminating zero) and of a program's link log.
void ReportShaderLog(int length, const char* log);
void ReportProgramLog(const char* log);
