#pragma once
// Reporting OpenGL errors: each one is logged with where it was noticed; after a
// number of them the log says so once and falls silent, so a broken frame repeated
// sixty times a second does not bury the log.

namespace engine {

/// Logs and clears every pending GL error; true when there was one.
bool CheckGlErrors(const char* where);
/// Name of a GL error code ("GL_INVALID_OPERATION"), or "unknown".
const char* GlErrorName(unsigned int error);

}  // namespace engine
