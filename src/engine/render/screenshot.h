#pragma once
// Saving pixels as PNG files (stb_image_write). The file is written beside its
// destination and renamed over it, so a failed write never leaves a damaged image
// in place of a good one.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/result.h"

namespace engine {

/// `rgba` holds width × height RGBA pixels, rows top to bottom.
Status WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace engine
