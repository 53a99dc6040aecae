/*
 * Writes RGBA bytes as a PNG under a sibling name and renames it into place, returning an empty
 * Status on success and an Error naming the file otherwise.
 */
#include "engine/render/screenshot.h"

#include <stb_image_write.h>

#include <string>
#include <system_error>

namespace engine {

Status WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba) {
    // Four bytes a pixel: a 2 × 2 picture must bring exactly 16. Widening to size_t before
    // multiplying keeps large sizes from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u)
        return Error{"cannot write " + file.string() + ": no picture to write"};
    std::filesystem::path partial = file;
    partial += ".partial";
    if (!stbi_write_png(partial.c_str(), width, height, 4, rgba.data(), width * 4)) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return Error{"cannot write " + file.string() + " (is the folder there and writable?)"};
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        std::filesystem::remove(partial, error);
        return Error{"cannot write " + file.string() + ": " + error.message()};
    }
    return {};
}

}  // namespace engine
