#pragma once
// Reading a whole asset file into memory, refused before reading when it is larger
// than the kind of file it should be could ever be.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/result.h"

namespace engine {

/// The bytes of `file`. Errors name the file: missing, unreadable, or larger than
/// `maxBytes` ("file of N bytes is too large for <kind>", e.g. kind "a sound").
Result<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& file, uintmax_t maxBytes, const char* kind);

}  // namespace engine
