#pragma once
// Helpers for reporting faults of JSON files: where a parse failed, and JSON
// pointer tokens.

#include <cstddef>
#include <string>

namespace engine {

/// "line L, column C" of the byte a JSON parser stopped at (1-based, as reported).
std::string JsonLineAndColumn(const std::string& text, size_t byte);

/// A key written as a JSON pointer token ("~" and "/" escaped), without the slash.
std::string EscapePointerToken(const std::string& token);

}  // namespace engine
