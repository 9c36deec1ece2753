#pragma once
// The only way GL buffers are made, filled and bound, and the GL error check.
// No GL header here: buffer names are plain unsigned ints.
#include <cstdint>
#include <string>

#include "engine/netinfo.h"

uint32_t GenBuffer();  // one new buffer name (glGenBuffers)
void LoadBuffer0(uint32_t buffer, int32_t bytes, const void* data);
void LoadBuffer(uint32_t buffer, const NetInfo& info, const float* data);
void LoadIndexBuffer(uint32_t buffer, const IndexInfo& index, const uint32_t* data);
void BindFloatBufferAtt(uint32_t buffer, uint32_t attribute);
// Drains the GL error queue after the labelled step; see gl_buffers.cpp.
void CheckGL(const std::string& label);
void CheckGL(const char* label);  // the same; makes no string unless there are errors
// CheckGL's judgement over any source of error codes (GL's is glGetError).
void DrainGLErrors(const std::string& label, uint32_t (*nextError)());
