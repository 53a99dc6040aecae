#pragma once
// A texture on the CPU side: RGBA8 pixels, rows top to bottom, decoded from an image
// PNG file under the assets (through libspng; other formats are refused). The renderer
// keeps the GPU copy by the texture's identity.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"

namespace engine {

class Texture {
public:
    /// `rgba` holds width × height × 4 bytes (else the texture is 1 × 1 white).
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name = {});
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
    const std::vector<uint8_t>& Pixels() const { return m_rgba; }
    /// Unique per texture object for the life of the process.
    uint64_t Id() const { return m_id; }

private:
    int m_width;
    int m_height;
    std::vector<uint8_t> m_rgba;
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
