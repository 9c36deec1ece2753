// Loading and binding GL buffers, and the GL error check that follows each step.
#include "display/gl_buffers.h"

#include <GL/glew.h>

#include <iostream>

#include "core/fatal.h"
#include "core/script.h"

uint32_t GenBuffer() {
    GLuint b = 0;
    glGenBuffers(1, &b);
    return b;
}

void LoadBuffer0(uint32_t buffer, int32_t bytes, const void* data) {
    CheckGL("begin LoadBuffer0");
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    CheckGL("glBindBuffers in LoadBuffer0");
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_DYNAMIC_DRAW);
    CheckGL("gBufferData in LoadBuffer0");
}

// Resized means the arrays grew: the buffer's storage is made anew. Otherwise
// the storage is kept and only its contents are replaced.
static void Upload(GLenum target, bool resized, int32_t bytes, const void* data) {
    if (resized)
        glBufferData(target, bytes, data, GL_DYNAMIC_DRAW);
    else
        glBufferSubData(target, 0, bytes, data);
}

void LoadBuffer(uint32_t buffer, const NetInfo& info, const float* data) {
    CheckGL("begin LoadBuffer");
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    CheckGL("glBindBuffers in LoadBuffer");
    Upload(GL_ARRAY_BUFFER, info.Resized != 0, info.NBytes, data);
    CheckGL("gBuffer[sub]Data in LoadBuffer");
}

void LoadIndexBuffer(uint32_t buffer, const IndexInfo& index, const uint32_t* data) {
    if (TheScript->Verbose) {
        // Only the indices that exist are shown.
        std::cout << "Enter LoadIndexBuffer # " << buffer;
        if (index.NI > 0 && data) std::cout << " with Data[0]=" << data[0];
        if (index.NI > 1 && data) std::cout << ", [1] = " << data[1];
        std::cout << std::endl;
    }
    CheckGL("begin LoadBuffer");
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    CheckGL("glBindBuffers in LoadIndexBuffer");
    Upload(GL_ELEMENT_ARRAY_BUFFER, index.Resized != 0, static_cast<int32_t>(index.NBytes), data);
    CheckGL("gBuffer[sub]Data in LoadIndexBuffer");
    if (TheScript->Verbose)
        std::cout << "LoadIndexBuffer # " << buffer << " with " << index.NBytes << " bytes" << std::endl;
}

void BindFloatBufferAtt(uint32_t buffer, uint32_t attribute) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    CheckGL("glBindBuffer in BindFloatBufferAtt");
    glEnableVertexAttribArray(attribute);
    glVertexAttribPointer(attribute, 1, GL_FLOAT, GL_FALSE, 0, nullptr);
}

namespace {

// Storage of the right size for count floats, made anew only when the size changes.
void Storage(uint32_t buffer, int64_t& bytes, uint32_t count, const float* data) {
    const int64_t want = 4 * static_cast<int64_t>(count);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    CheckGL("glBindBuffer in LoadFloats");
    if (want != bytes) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(want), data, GL_DYNAMIC_DRAW);
        bytes = want;
    } else if (data && want > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(want), data);
    }
    CheckGL("glBuffer[Sub]Data in LoadFloats");
}

}  // namespace

void LoadFloats(uint32_t buffer, int64_t& bytes, uint32_t count, const float* data) {
    Storage(buffer, bytes, count, data);
}

void LoadFloatsInPieces(uint32_t buffer, int64_t& bytes, uint32_t count,
                        const std::function<void(uint32_t, uint32_t, float*)>& fill) {
    Storage(buffer, bytes, count, nullptr);
    // 256 kB pieces: small beside the arrays, large enough that the calls cost nothing.
    static float piece[65536];
    const uint32_t n = sizeof piece / sizeof piece[0];
    for (uint32_t from = 0; from < count; from += n) {
        const uint32_t to = count - from < n ? count : from + n;
        fill(from, to, piece);
        glBufferSubData(GL_ARRAY_BUFFER, 4 * static_cast<GLintptr>(from),
                        4 * static_cast<GLsizeiptr>(to - from), piece);
    }
    CheckGL("glBufferSubData in LoadFloatsInPieces");
}

void BufferTexture(uint32_t& texture, uint32_t buffer) {
    if (!texture) glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_BUFFER, texture);
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, buffer);
    glBindTexture(GL_TEXTURE_BUFFER, 0);
    CheckGL("glTexBuffer in BufferTexture");
}

int64_t MaxBufferTexels() {
    GLint n = 0;
    glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &n);
    return n;
}

// A few errors at once are a fault of the step just done: stop. Ten or more
// mean the queue is flooded (or the context is lost): report and go on, so a
// driver that never empties its queue cannot hold the program here.
// Out of memory (a buffer's storage the driver could not allocate) is not
// a fault of the program: its stop says so.
void DrainGLErrors(const std::string& label, uint32_t (*nextError)()) {
    int count = 0;
    bool outOfMemory = false;
    for (;;) {
        uint32_t e = nextError();
        if (e == GL_NO_ERROR) {
            if (count == 0) return;
            std::cout << "Exactly " << count << " GL_INVALID errors after " << label << std::endl;
            if (outOfMemory)
                FatalStop("The GL driver is out of memory (GL_OUT_OF_MEMORY after " + label + ")");
            FatalStop("aborting");
        }
        ++count;
        if (e == GL_OUT_OF_MEMORY) outOfMemory = true;
        switch (e) {
            case GL_INVALID_ENUM: std::cout << "ENUM,"; break;
            case GL_INVALID_VALUE: std::cout << "VALUE,"; break;
            case GL_INVALID_OPERATION: std::cout << "OPERATION,"; break;
            default: std::cout << "Unrecognized error # " << e; break;
        }
        if (count == 10) {
            std::cout << " are " << count << " errors after " << label << ", don't check for more"
                      << std::endl;
            return;
        }
    }
}

static uint32_t NextGLError() { return glGetError(); }

void CheckGL(const std::string& label) { DrainGLErrors(label, NextGLError); }

// Runs after every GL step, thousands of times a frame: the label becomes a
// string only when there is an error to report.
static uint32_t FirstError = GL_NO_ERROR;

static uint32_t FirstThenGLError() {
    const uint32_t e = FirstError;
    FirstError = GL_NO_ERROR;
    return e != GL_NO_ERROR ? e : glGetError();
}

void CheckGL(const char* label) {
    FirstError = glGetError();
    if (FirstError == GL_NO_ERROR) return;
    DrainGLErrors(label, FirstThenGLError);
}
