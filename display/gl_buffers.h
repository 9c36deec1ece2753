#pragma once
// The only way GL buffers are made, filled and bound, and the GL error check.
// No GL header here: buffer names are plain unsigned ints.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/netinfo.h"

uint32_t GenBuffer();  // one new buffer name (glGenBuffers)
void LoadBuffer0(uint32_t buffer, int32_t bytes, const void* data);
void LoadBuffer(uint32_t buffer, const NetInfo& info, const float* data);
void LoadIndexBuffer(uint32_t buffer, const IndexInfo& index, const uint32_t* data);
void BindFloatBufferAtt(uint32_t buffer, uint32_t attribute);
// Loads count floats into the buffer; its storage (bytes, -1 = none yet) is
// made anew only when the size changes, otherwise overwritten in place.
void LoadFloats(uint32_t buffer, int64_t& bytes, uint32_t count, const float* data);
// The same, with the floats made piece by piece by fill(from, to, out), so
// that no copy of the whole array is needed.
void LoadFloatsInPieces(uint32_t buffer, int64_t& bytes, uint32_t count,
                        const std::function<void(uint32_t, uint32_t, float*)>& fill);
// Makes the texture (when 0) a buffer texture of one float per texel over the buffer.
void BufferTexture(uint32_t& texture, uint32_t buffer);
// Most texels a buffer texture may have here.
int64_t MaxBufferTexels();
// Drains the GL error queue after the labelled step; see gl_buffers.cpp.
void CheckGL(const std::string& label);
void CheckGL(const char* label);  // the same; makes no string unless there are errors
// CheckGL's judgement over any source of error codes (GL's is glGetError).
void DrainGLErrors(const std::string& label, uint32_t (*nextError)());
