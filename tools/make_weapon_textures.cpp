// Writes the impact decal sheets as RGBA PNG files into the directory given on the
// command line: 2 × 2 frames of 128 pixels each for concrete, metal, wood and a
// generic surface. The output is the same on every run and every machine.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace {

// Colour is kept unpremultiplied. Channels are nominally 0 to 1 and are clamped only when the
// image is written.
struct Rgba {
    double r, g, b, a;
};

class Image {
public:
    // The vector zero-fills every pixel, so an image starts fully transparent and the first colour
    // blended onto a pixel is stored undimmed.
    Image(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height)) {}
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Unchecked row-major access; the caller must keep x and y inside the image, as Blend does.
    Rgba& At(int x, int y) { return m_pixels[static_cast<size_t>(y * m_width + x)]; }
    /// Blends `colour` over the pixel with its alpha times `coverage`.
    void Blend(int x, int y, Rgba colour, double coverage) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        Rgba& p = At(x, y);
        const double a = std::clamp(colour.a * coverage, 0.0, 1.0);
        // Source-over for unpremultiplied colour: a = 0.5 over an existing alpha of 0.5 gives
        // 0.75, and dividing by that keeps the mixed colour from darkening.
        const double outA = a + p.a * (1.0 - a);
        // Nothing is visible in either layer here, and the divisions below would be by zero.
        if (outA <= 0.0) return;
        p.r = (colour.r * a + p.r * p.a * (1.0 - a)) / outA;
        p.g = (colour.g * a + p.g * p.a * (1.0 - a)) / outA;
        p.b = (colour.b * a + p.b * p.a * (1.0 - a)) / outA;
        p.a = outA;
    }
    bool Write(const std::filesystem::path& path) const {
        std::vector<uint8_t> bytes;
        bytes.reserve(m_pixels.size() * 4);
        for (const Rgba& p : m_pixels)
            for (double c : {p.r, p.g, p.b, p.a}) bytes.push_back(static_cast<uint8_t>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)));
        if (stbi_write_png(path.string().c_str(), m_width, m_height, 4, bytes.data(), m_width * 4)) return true;
        std::fprintf(stderr, "make_weapon_textures: cannot write %s\n", path.string().c_str());
        return false;
    }

private:
    int m_width, m_height;
    std::vector<Rgba> m_pixels;
};

/// xorshift32: the same sequence everywhere.
class Noise {
public:
    // A zero state would stay zero through every shift and xor, so seed 0 is replaced by 1.
    explicit Noise(uint32_t seed) : m_state(seed ? seed : 1u) {}
    double Next() {  // [0, 1)
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<double>(m_state) / 4294967296.0;
    }

private:
    uint32_t m_state;
};

constexpr int kFrame = 128;
constexpr double kPi = std::numbers::pi;

struct DecalLook {
    Rgba hole;      // the crater's centre
    Rgba rim;       // the ring of damage around it
    // Radii are in pixels before the wobble. A rim can grow by 1.25 and its centre shift by up to
    // 3, so concrete's 32 reaches at most 43 of the 64 pixels to the frame edge.
    double holeRadius;
    double rimRadius;
    int cracks;     // streaks leaving the rim
    // Measured from the centre, not the rim. Each crack gets 0.5 to 1 times this; one long enough
    // to leave its frame would mark the neighbouring one, since Blend checks only the image
    // bounds.
    double crackLength;
    bool ring;      // a bright dented ring (metal)
};

/// One frame: a ragged hole, a rim fading outwards and cracks or splinters.
void DrawFrame(Image& image, int originX, int originY, const DecalLook& look, Noise& noise) {
    const double cx = originX + kFrame / 2.0 + (noise.Next() - 0.5) * 6.0;
    const double cy = originY + kFrame / 2.0 + (noise.Next() - 0.5) * 6.0;
    double wobble[16];
    for (double& w : wobble) w = 0.75 + 0.5 * noise.Next();
    for (int y = originY; y < originY + kFrame; ++y)
        for (int x = originX; x < originX + kFrame; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double angle = std::atan2(dy, dx) + kPi;
            // Sixteen sectors of 22.5 degrees each have their own scale from 0.75 to 1.25, which
            // makes the outline ragged. An angle of exactly 2π gives index 16, which the modulo
            // wraps to 0.
            const double scale = wobble[static_cast<int>(angle / (2.0 * kPi) * 16.0) % 16];
            const double rim = look.rimRadius * scale;
            // Noise is drawn only for pixels inside the rim, so changing a radius also shifts the
            // random values of everything drawn afterwards.
            if (r < rim) image.Blend(x, y, look.rim, std::pow(1.0 - r / rim, 0.7) * (0.7 + 0.3 * noise.Next()));
            // The ring ignores the wobble and stays circular: for metal, 7 × 1.6 = 11.2, so it
            // covers radii between 9.2 and 13.2.
            if (look.ring && std::fabs(r - look.holeRadius * 1.6) < 2.0) image.Blend(x, y, {0.9, 0.9, 0.95, 0.8}, 1.0);
            // Comes last so that an opaque hole replaces the rim colour beneath it.
            if (r < look.holeRadius * scale) image.Blend(x, y, look.hole, 1.0);
        }
    for (int c = 0; c < look.cracks; ++c) {
        double angle = noise.Next() * 2.0 * kPi;
        double px = cx, py = cy;
        const double length = look.crackLength * (0.5 + noise.Next() * 0.5);
        // Half-pixel steps leave no gaps and often hit the same pixel more than once, which builds
        // up its opacity. The strength fades from 0.8 towards zero at the tip.
        for (double step = 0.0; step < length; step += 0.5) {
            angle += (noise.Next() - 0.5) * 0.3;
            px += std::cos(angle) * 0.5;
            py += std::sin(angle) * 0.5;
            image.Blend(static_cast<int>(px), static_cast<int>(py), look.hole, 0.8 * (1.0 - step / length));
        }
    }
}

bool WriteDecalSheet(const std::filesystem::path& path, const DecalLook& look, uint32_t seed) {
    Image image(kFrame * 2, kFrame * 2);
    // One generator runs through all four frames, so each differs and depends on the frames drawn
    // before it.
    Noise noise(seed);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column) DrawFrame(image, column * kFrame, row * kFrame, look, noise);
    return image.Write(path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_weapon_textures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // An already existing directory is not an error, so success is judged by the error code and
    // the directory check, not by the return value.
    if (error || !std::filesystem::is_directory(directory)) {
        std::fprintf(stderr, "make_weapon_textures: cannot create the directory %s\n", directory.string().c_str());
        return 1;
    }
    const DecalLook concrete{{0.08, 0.08, 0.08, 1.0}, {0.45, 0.43, 0.40, 0.9}, 13.0, 32.0, 7, 34.0, false};
    const DecalLook metal{{0.05, 0.05, 0.06, 1.0}, {0.55, 0.55, 0.6, 0.6}, 7.0, 16.0, 0, 0.0, true};
    const DecalLook wood{{0.12, 0.07, 0.03, 1.0}, {0.55, 0.38, 0.2, 0.9}, 8.0, 22.0, 10, 40.0, false};
    const DecalLook generic{{0.04, 0.04, 0.04, 1.0}, {0.2, 0.2, 0.2, 0.7}, 8.0, 20.0, 3, 20.0, false};
    // The first failed sheet stops the chain; sheets written before it stay on disk.
    const bool written =
        WriteDecalSheet(directory / "decal_concrete.png", concrete, 0xC0C0u) &&
        WriteDecalSheet(directory / "decal_metal.png", metal, 0x3E7Au) &&
        WriteDecalSheet(directory / "decal_wood.png", wood, 0x300Du) &&
        WriteDecalSheet(directory / "decal_generic.png", generic, 0x6E6Eu);
    return written ? 0 : 1;
}
