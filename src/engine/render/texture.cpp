/*
 * Builds RGBA textures from raw pixels, PNG bytes or PNG files, and shares loaded files through
 * one process-wide cache. Each object carries its own id: constructing or copying draws a fresh
 * number, while moving hands the number on with the pixels. Read and decode failures travel up as
 * error results until LoadOrWhite turns them into a warning and the shared white texture.
 */
#include "engine/render/texture.h"

#include <atomic>
#include <utility>

#include "engine/core/file_bytes.h"
#include "engine/core/file_cache.h"
#include "engine/core/log.h"
#include "engine/render/png_image.h"

namespace engine {
namespace {

// Ids start at 1, and the atomic counter keeps them distinct when textures are made on several
// threads.
uint64_t NextTextureId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

FileCache<Texture>& Cache() {
    static FileCache<Texture> cache;
    return cache;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string textureName)
    : name(std::move(textureName)), m_width(width), m_height(height), m_id(NextTextureId()) {
    // Four bytes per pixel: 2 by 3 needs 24. Each factor is widened before multiplying, so large
    // sizes don't overflow int. A mismatch or a non-positive side gives one opaque white pixel
    // rather than an error.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4u) {
        m_width = 1;
        m_height = 1;
        rgba.assign(4, 255);
    }
    m_pixels = std::move(rgba);
}

// Takes the buffer as given, without the size check above, so the caller must pass dimensions that
// match it.
Texture::Texture(int width, int height, ReleasableBuffer<uint8_t> rgba, std::string textureName)
    : name(std::move(textureName)), m_width(width), m_height(height), m_pixels(std::move(rgba)), m_id(NextTextureId()) {}

Texture::Texture(const Texture& other)
    : name(other.name),
      m_width(other.m_width),
      m_height(other.m_height),
      m_pixels(other.m_pixels),
      m_id(NextTextureId()) {}

// The id goes with the pixels; the source takes a new one, because from here on it holds different
// content, a 1 by 1 white pixel.
Texture::Texture(Texture&& other) noexcept
    : name(std::move(other.name)),
      m_width(std::exchange(other.m_width, 1)),
      m_height(std::exchange(other.m_height, 1)),
      m_pixels(std::move(other.m_pixels)),
      m_id(std::exchange(other.m_id, NextTextureId())) {
    other.m_pixels = std::vector<uint8_t>(4, 255);
}

Result<std::vector<uint8_t>> Texture::ReadPngFile(const std::filesystem::path& file) {
    return ReadFileBytes(file, kMaxPngFileBytes, "an image");
}

Result<Texture> Texture::FromPngData(const std::vector<uint8_t>& data, const std::string& name) {
    auto image = DecodePng(data.data(), data.size(), name);
    if (!image) return Error{image.ErrorText()};
    return Texture(image.Value().width, image.Value().height, std::move(image.Value().rgba),
                   std::filesystem::path(name).filename().string());
}

Status Texture::CheckPngData(const std::vector<uint8_t>& data, const std::string& name) {
    return CheckPng(data.data(), data.size(), name);
}

Result<Texture> Texture::FromFile(const std::filesystem::path& file) {
    auto picture = LoadPngPicture(file);
    if (!picture) return Error{picture.ErrorText()};
    return Texture(picture->width, picture->height, std::move(picture->rgba), file.filename().string());
}

const std::shared_ptr<const Texture>& Texture::White() {
    static const std::shared_ptr<const Texture> white =
        std::make_shared<const Texture>(1, 1, std::vector<uint8_t>(4, 255), "white");
    return white;
}

Result<std::shared_ptr<const Texture>> TextureCache::Load(const std::filesystem::path& file) {
    return Cache().Load(file, [](const std::filesystem::path& path) { return Texture::FromFile(path); });
}

std::shared_ptr<const Texture> TextureCache::LoadOrWhite(const std::filesystem::path& file) {
    auto loaded = Load(file);
    if (loaded) return loaded.Value();
    Log::Warning("Texture " + loaded.ErrorText() + "; drawing white instead");
    return Texture::White();
}

void TextureCache::Clear() { Cache().Clear(); }

}  // namespace engine
