// Writes the program's icon as RGBA PNG files into the directory given on the command
// line, one per size the desktop asks for (fps-16.png ... fps-256.png): a crosshair in
// a ring, amber on a dark rounded square. Each size is drawn at its own resolution, so
// small icons stay sharp. The output is the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr std::array<int, 6> kSizes = {16, 32, 48, 64, 128, 256};

struct Rgba {
    float r, g, b, a;
};

// Soft step of one pixel: 1 inside (d < 0), 0 outside.
float Inside(float signedDistance) { return std::clamp(0.5f - signedDistance, 0.0f, 1.0f); }

// Signed distance to a square of half side `half` with corners rounded by `radius`.
float RoundedSquare(float x, float y, float half, float radius) {
    const float qx = std::abs(x) - half + radius;
    const float qy = std::abs(y) - half + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

Rgba Blend(Rgba under, Rgba over, float coverage) {
    const float a = over.a * coverage;
    return {under.r + (over.r - under.r) * a, under.g + (over.g - under.g) * a, under.b + (over.b - under.b) * a,
            std::max(under.a, a)};
}

Rgba Pixel(float x, float y, int size) {
    const float s = static_cast<float>(size);
    const float unit = s / 64.0f;  // the design is drawn on a 64-unit grid
    const Rgba back{0.09f, 0.11f, 0.16f, 1.0f};
    const Rgba amber{1.0f, 0.72f, 0.2f, 1.0f};
    const float cx = x - s * 0.5f, cy = y - s * 0.5f;
    Rgba colour{0, 0, 0, 0};
    colour = Blend(colour, back, Inside(RoundedSquare(cx, cy, s * 0.5f - 0.5f, 12.0f * unit)));
    const float ring = std::abs(std::hypot(cx, cy) - 20.0f * unit) - std::max(0.75f, 2.5f * unit);
    colour = Blend(colour, amber, Inside(ring));
    const float bar = std::max(0.75f, 2.0f * unit);
    const float arm = std::max(std::abs(cx), std::abs(cy));
    const bool onArm = arm > 7.0f * unit && arm < 27.0f * unit;
    if (onArm) colour = Blend(colour, amber, Inside(std::min(std::abs(cx), std::abs(cy)) - bar));
    colour = Blend(colour, amber, Inside(std::hypot(cx, cy) - std::max(1.0f, 2.5f * unit)));
    return colour;
}

bool Write(const std::filesystem::path& file, int size) {
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4u);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba c = Pixel(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, size);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4u];
            p[0] = static_cast<uint8_t>(std::lround(c.r * 255.0f));
            p[1] = static_cast<uint8_t>(std::lround(c.g * 255.0f));
            p[2] = static_cast<uint8_t>(std::lround(c.b * 255.0f));
            p[3] = static_cast<uint8_t>(std::lround(c.a * 255.0f));
        }
    return stbi_write_png(file.string().c_str(), size, size, 4, pixels.data(), size * 4) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon <output directory>\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    for (int size : kSizes) {
        const std::filesystem::path file = directory / ("fps-" + std::to_string(size) + ".png");
        if (!Write(file, size)) {
            std::fprintf(stderr, "make_icon: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
