#pragma once
// Decoding PNG images (libspng) to RGBA8, the only image format textures and sprites
// are read from. Other formats are refused by their signature. The dimensions are
// checked against kMaxImageSide and kMaxImagePixels before any pixel buffer is made.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/releasable_buffer.h"
#include "engine/core/result.h"

namespace engine {

/// Widest and tallest image accepted, in pixels.
constexpr uint32_t kMaxImageSide = 8192;
/// Most pixels an image may have (64 MiB of RGBA).
constexpr uint64_t kMaxImagePixels = 4096ull * 4096ull;
/// No PNG the game draws comes near this; larger files are refused before reading.
constexpr uintmax_t kMaxPngFileBytes = 64u * 1024u * 1024u;

struct PngImage {
    int width = 0;
    int height = 0;
    /// width × height × 4 bytes, rows top to bottom.
    std::vector<uint8_t> rgba;
};

/// Decodes PNG data held in memory; `file` names it in errors.
Result<PngImage> DecodePng(const uint8_t* data, size_t size, const std::string& file);
/// Decodes PNG data held in memory a row at a time, keeping none of it: the faults
/// DecodePng would report, without a picture's worth of memory.
Status CheckPng(const uint8_t* data, size_t size, const std::string& file);
/// Reads and decodes a PNG file; every fault is an error naming it.
Result<PngImage> LoadPng(const std::filesystem::path& file);

/// A PNG file's picture whose pixels may be dropped (once on the GPU) and are decoded
/// from the file again when next read: white, with a warning, when the file no longer
/// holds a picture of this size.
struct PngPicture {
    int width = 0;
    int height = 0;
    ReleasableBuffer<uint8_t> rgba;
};
/// Reads and decodes a PNG file as LoadPng does, the pixels held until dropped.
Result<PngPicture> LoadPngPicture(const std::filesystem::path& file);

}  // namespace engine
