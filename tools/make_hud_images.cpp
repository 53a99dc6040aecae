// Writes the pictures of the player's on-screen controls as RGBA PNG files into the
// directory given on the command line: circle.png (a white disc) and ring.png (a white
// ring), 128 x 128, with soft edges; widgets tint them with their colour. The output
// is the same on every run.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int kSize = 128;

/// Coverage of a pixel by the band of radii [inner, outer] (pixels from the centre),
/// with a one-pixel soft edge.
float Coverage(float distance, float inner, float outer) {
    const float outside = std::clamp(distance - outer + 0.5f, 0.0f, 1.0f);
    const float hole = inner > 0.0f ? std::clamp(inner - distance + 0.5f, 0.0f, 1.0f) : 0.0f;
    return std::max(0.0f, 1.0f - outside - hole);
}

bool Write(const std::filesystem::path& file, float inner, float outer) {
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4u);
    const float centre = kSize * 0.5f;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float distance = std::hypot(x + 0.5f - centre, y + 0.5f - centre);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4u];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<uint8_t>(std::lround(Coverage(distance, inner, outer) * 255.0f));
        }
    return stbi_write_png(file.string().c_str(), kSize, kSize, 4, pixels.data(), kSize * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hud_images <output directory>\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const float outer = kSize * 0.5f - 1.0f;
    if (!Write(directory / "circle.png", 0.0f, outer) || !Write(directory / "ring.png", outer - 6.0f, outer)) {
        std::fprintf(stderr, "make_hud_images: cannot write into %s\n", directory.string().c_str());
        return 1;
    }
    return 0;
}
