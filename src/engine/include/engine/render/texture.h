#pragma once
// A texture on the CPU side: RGBA8 pixels, rows top to bottom, decoded from an image
// PNG file under the assets (through libspng; other formats are refused). The renderer
// keeps the GPU copy by the texture's identity, and once it has one lets a texture read
// from a file drop its pixels: they are decoded from the file again when next asked for.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/releasable_buffer.h"
#include "engine/core/result.h"

namespace engine {

class Texture {
public:
    /// `rgba` holds width × height × 4 bytes (else the texture is 1 × 1 white).
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
    /// A copy of its own identity, holding the pixels while the original does.
    Texture(const Texture& other);
    /// Takes the identity along; the source is left 1 × 1 white with a fresh one.
    Texture(Texture&& other) noexcept;
    Texture& operator=(const Texture&) = delete;

    /// Decodes a PNG file; every fault (another format, too large, damaged) names it.
    static Result<Texture> FromFile(const std::filesystem::path& file);
    /// The bytes of a PNG file, to decode later with FromPngData (a picture kept small
    /// until it is shown); refused, naming the file, when it cannot be read or is larger
    /// than any image FromFile accepts.
    static Result<std::vector<uint8_t>> ReadPngFile(const std::filesystem::path& file);
    /// Decodes PNG data held in memory; `name` names it in errors.
    static Result<Texture> FromPngData(const std::vector<uint8_t>& data, const std::string& name);
    /// Refuses PNG data FromPngData would refuse, with the same error, but decodes it a
    /// row at a time and keeps no pixels.
    static Status CheckPngData(const std::vector<uint8_t>& data, const std::string& name);
    /// A 1 × 1 opaque white texture shared by the process.
    static const std::shared_ptr<const Texture>& White();

    std::string name;
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    /// Width × height × 4 bytes; pixels dropped are decoded from the file again (white,
    /// with a warning, when the file no longer holds a picture of this size). The
    /// reference holds until ReleasePixels is next called.
    const std::vector<uint8_t>& Pixels() const { return m_pixels.Get(); }
    /// Drops the pixels of a texture read from a file (the GPU has its copy); a texture
    /// made from pixels keeps them, having nowhere to read them again from.
    void ReleasePixels() const { m_pixels.Release(); }
    /// False while the pixels are dropped.
    bool HoldsPixels() const { return m_pixels.Holds(); }
    /// Unique per texture object for the life of the process.
    uint64_t Id() const { return m_id; }

private:
    Texture(int width, int height, ReleasableBuffer<uint8_t> rgba, std::string name);

    int m_width;
    int m_height;
    ReleasableBuffer<uint8_t> m_pixels;
    uint64_t m_id;
};

class TextureCache {
public:
    /// The file's texture, decoded again only when the file changed since.
    static Result<std::shared_ptr<const Texture>> Load(const std::filesystem::path& file);
    /// Load, or the white texture after logging why the file could not be used.
    static std::shared_ptr<const Texture> LoadOrWhite(const std::filesystem::path& file);
    static void Clear();
};

}  // namespace engine
