/*
 * Drains OpenGL's error flags through glGetError and logs them against one budget shared by all
 * callers, since the count sits in a file-level variable that nothing resets.
 */
#include "engine/render/gl_check.h"

#include <GLES3/gl3.h>

#include <cstdio>
#include <string>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr int kMaxReported = 20;
int g_reported = 0;

}  // namespace

const char* GlErrorName(unsigned int error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        default: return "unknown";
    }
}

bool CheckGlErrors(const char* where) {
    bool any = false;
    // Bounded: a lost context can report errors forever.
    for (int i = 0; i < 16; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        any = true;
        // Past the limit the loop still drains flags and still sets `any`, so only the log goes
        // quiet, not the return value.
        if (g_reported < kMaxReported) {
            char code[16];
            // A 32-bit code takes at most ten characters plus the terminator, which fits the 16
            // bytes.
            std::snprintf(code, sizeof code, "0x%04x", error);
            Log::Error(std::string("GL error ") + GlErrorName(error) + " (" + code + ") in " + where);
            if (++g_reported == kMaxReported) Log::Error("GL errors: further errors are not reported");
        }
    }
    return any;
}

}  // namespace engine
