// Writes the world's surface textures as PNG files into the directory given on the
// command line: for each material a tiling colour map "<name>.png" (256x256) and a
// grey detail map "<name>_detail.png" (128x128, 50 % grey = no change) that the
// renderer multiplies in at a finer scale so close surfaces do not look smeared.
// Every map tiles seamlessly: the noise wraps at the image edge. The output is the
// same on every run (fixed seeds, no clock), so a rebuild never changes the assets.

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_PERLIN_IMPLEMENTATION
#include <stb_perlin.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kSize = 256;
constexpr int kDetailSize = 128;

struct Rgb {
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb c, float k) { return {c.r * k, c.g * k, c.b * k}; }

/// xorshift32: the same sequence everywhere, unlike the standard distributions.
class Hash {
public:
    explicit Hash(uint32_t seed) : m_state(seed ? seed : 1u) {}
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 4294967295.0f;
    }

private:
    uint32_t m_state;
};

/// Per-pixel white noise in [0, 1] that is the same for the same pixel and seed.
float PixelNoise(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffffu) / 65535.0f;
}

/// Fractal noise in about [0, 1] over a square of `size` pixels that tiles: `cells` is
/// the number of noise cells across the image at the first octave (a power of two).
float TiledFbm(float u, float v, int cells, int octaves, int seed) {
    float sum = 0.0f, amplitude = 0.5f, norm = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        const int wrap = std::min(cells << octave, 256);
        sum += amplitude * stb_perlin_noise3_seed(u * static_cast<float>(wrap), v * static_cast<float>(wrap),
                                                  static_cast<float>(seed) * 7.31f, wrap, wrap, 0, seed);
        norm += amplitude;
        amplitude *= 0.5f;
    }
    return std::clamp(0.5f + 0.5f * sum / norm * 1.6f, 0.0f, 1.0f);
}

using Shader = std::function<Rgb(int x, int y, float u, float v)>;

struct Image {
    int size;
    std::vector<uint8_t> rgba;
};

Image Paint(int size, const Shader& shade) {
    Image image{size, std::vector<uint8_t>(static_cast<size_t>(size) * size * 4)};
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(size);
            const float v = static_cast<float>(y) / static_cast<float>(size);
            const Rgb c = shade(x, y, u, v);
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<uint8_t>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255.0f));
            p[3] = 255;
        }
    }
    return image;
}

// --- the materials -------------------------------------------------------------------

Rgb Grass(int x, int y, float u, float v) {
    const float patches = TiledFbm(u, v, 4, 4, 11);
    const float blades = PixelNoise(x, y, 12);
    Rgb c = Mix({0.22f, 0.36f, 0.12f}, {0.38f, 0.50f, 0.18f}, patches);
    c = Mix(c, {0.45f, 0.42f, 0.22f}, std::max(0.0f, TiledFbm(u, v, 8, 3, 13) - 0.62f) * 2.5f);
    return Scale(c, 0.82f + 0.3f * blades);
}

Rgb Dirt(int x, int y, float u, float v) {
    const float n = TiledFbm(u, v, 4, 5, 21);
    Rgb c = Mix({0.30f, 0.22f, 0.14f}, {0.46f, 0.36f, 0.24f}, n);
    return Scale(c, 0.9f + 0.18f * PixelNoise(x, y, 22));
}

Rgb Rock(int x, int y, float u, float v) {
    const float n = TiledFbm(u, v, 4, 6, 31);
    const float cracks = std::abs(TiledFbm(u, v, 8, 3, 32) - 0.5f) < 0.02f ? 0.6f : 1.0f;
    Rgb c = Mix({0.34f, 0.33f, 0.31f}, {0.55f, 0.54f, 0.50f}, n);
    return Scale(c, cracks * (0.92f + 0.12f * PixelNoise(x, y, 33)));
}

Rgb Gravel(int x, int y, float u, float v) {
    // Pebbles: cells of a fine noise, each with its own shade.
    const float pebble = TiledFbm(u, v, 32, 2, 41);
    const float shade = PixelNoise(static_cast<int>(pebble * 23.0f), static_cast<int>(TiledFbm(u, v, 16, 1, 42) * 17.0f), 43);
    Rgb c = Mix({0.36f, 0.35f, 0.33f}, {0.62f, 0.60f, 0.56f}, shade);
    const float gap = pebble < 0.32f ? 0.55f : 1.0f;
    return Scale(c, gap * (0.9f + 0.15f * PixelNoise(x, y, 44)));
}

Rgb Asphalt(int x, int y, float u, float v) {
    const float n = TiledFbm(u, v, 8, 4, 51);
    const float grain = PixelNoise(x, y, 52);
    Rgb c = Mix({0.13f, 0.13f, 0.14f}, {0.24f, 0.24f, 0.25f}, n);
    if (grain > 0.97f) c = {0.42f, 0.42f, 0.42f};
    return c;
}

Rgb Concrete(int x, int y, float u, float v) {
    const float n = TiledFbm(u, v, 4, 5, 61);
    const float stains = std::max(0.0f, TiledFbm(u, v, 2, 3, 62) - 0.55f) * 1.5f;
    Rgb c = Mix({0.52f, 0.52f, 0.50f}, {0.66f, 0.66f, 0.63f}, n);
    c = Scale(c, 1.0f - stains * 0.5f);
    // A formwork seam across the middle and at the edge, so slabs read as cast panels.
    if (y % 128 < 2) c = Scale(c, 0.78f);
    return Scale(c, 0.94f + 0.1f * PixelNoise(x, y, 63));
}

Rgb Brick(int x, int y, float u, float v) {
    constexpr int kRowHeight = 32, kBrickWidth = 64, kMortar = 4;
    const int row = y / kRowHeight;
    const int shifted = x + (row % 2) * (kBrickWidth / 2);
    const int column = (shifted / kBrickWidth) % (kSize / kBrickWidth);
    const bool mortar = y % kRowHeight < kMortar || shifted % kBrickWidth < kMortar;
    const float grime = TiledFbm(u, v, 4, 4, 71);
    if (mortar) return Scale({0.62f, 0.60f, 0.55f}, 0.8f + 0.3f * grime);
    const float tone = PixelNoise(column, row, 72);
    Rgb c = Mix({0.48f, 0.20f, 0.14f}, {0.66f, 0.32f, 0.22f}, tone);
    return Scale(c, 0.85f + 0.25f * grime + 0.08f * PixelNoise(x, y, 73));
}

Rgb CorrugatedMetal(int x, int y, float u, float v) {
    // Ridges across x: a sine of 16 periods gives the light and dark of the folds.
    const float ridge = 0.5f + 0.5f * std::sin(static_cast<float>(x) / kSize * 16.0f * 6.2831853f);
    const float rust = std::max(0.0f, TiledFbm(u, v, 4, 5, 81) - 0.58f) * 2.4f;
    Rgb c = Scale({0.55f, 0.58f, 0.60f}, 0.7f + 0.45f * ridge);
    c = Mix(c, {0.45f, 0.24f, 0.12f}, rust);
    return Scale(c, 0.95f + 0.08f * PixelNoise(x, y, 82));
}

Rgb WoodPlanks(int x, int /*y*/, float u, float v) {
    constexpr int kPlankWidth = 32;
    const int plank = x / kPlankWidth;
    const bool gap = x % kPlankWidth < 2;
    const float tone = PixelNoise(plank, 0, 91);
    // Grain: noise stretched along the plank (y), wrapped so planks tile end to end.
    const float grain = TiledFbm(u * 0.25f + static_cast<float>(plank) * 0.13f, v, 16, 3, 92);
    Rgb c = Mix({0.42f, 0.28f, 0.16f}, {0.60f, 0.43f, 0.26f}, tone * 0.6f + grain * 0.4f);
    c = Scale(c, 0.85f + 0.3f * std::sin(grain * 40.0f) * 0.25f + 0.15f);
    return gap ? Scale(c, 0.35f) : c;
}

Rgb PaintedMetal(int x, int y, float u, float v) {
    // Light neutral paint, so a material colour tints it (green, blue, red containers).
    const float wear = std::max(0.0f, TiledFbm(u, v, 8, 5, 101) - 0.64f) * 3.0f;
    Rgb c = Mix({0.86f, 0.86f, 0.84f}, {0.42f, 0.40f, 0.38f}, wear);
    if (x % 128 < 2 || y % 128 < 2) c = Scale(c, 0.6f);  // panel seams
    return Scale(c, 0.93f + 0.1f * PixelNoise(x, y, 102));
}

/// Grey detail around 0.5 (the renderer multiplies by 2 × detail): fine grain and a
/// little low-frequency variation, with the material's own seed.
Shader DetailOf(int seed, float strength) {
    return [seed, strength](int x, int y, float u, float v) {
        const float n = 0.6f * TiledFbm(u, v, 8, 4, seed) + 0.4f * PixelNoise(x, y, static_cast<uint32_t>(seed) + 1u);
        const float g = 0.5f + (n - 0.5f) * strength;
        return Rgb{g, g, g};
    };
}

struct Material {
    const char* name;
    Shader colour;
    float detailStrength;
};

bool Write(const std::filesystem::path& file, const Image& image) {
    const std::filesystem::path temporary = file.string() + ".tmp";
    if (!stbi_write_png(temporary.c_str(), image.size, image.size, 4, image.rgba.data(), image.size * 4)) {
        std::fprintf(stderr, "make_textures: cannot write %s\n", temporary.c_str());
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, file, error);
    if (error) {
        std::fprintf(stderr, "make_textures: cannot move %s into place: %s\n", file.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::fprintf(stderr, "make_textures: cannot create %s: %s\n", directory.c_str(), error.message().c_str());
        return 1;
    }
    const std::array<Material, 10> materials{{
        {"grass", Grass, 0.5f},
        {"dirt", Dirt, 0.6f},
        {"rock", Rock, 0.7f},
        {"gravel", Gravel, 0.7f},
        {"asphalt", Asphalt, 0.5f},
        {"concrete", Concrete, 0.45f},
        {"brick", Brick, 0.4f},
        {"corrugated_metal", CorrugatedMetal, 0.3f},
        {"wood_planks", WoodPlanks, 0.45f},
        {"painted_metal", PaintedMetal, 0.3f},
    }};
    int seed = 200;
    for (const Material& material : materials) {
        const std::string name = material.name;
        if (!Write(directory / (name + ".png"), Paint(kSize, material.colour))) return 1;
        if (!Write(directory / (name + "_detail.png"), Paint(kDetailSize, DetailOf(seed++, material.detailStrength))))
            return 1;
    }
    return 0;
}
