// Writes the house ads' pictures as PNG files into the directory given on the
// command line: still interstitials, the frames of two short videos, and banners,
// all drawn from shapes of the game's own scenes (sky, ground, crates, soldiers, a
// crosshair, coins). The output is the same on every run and every machine.

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Draws a fixed set of scenes in memory with floating-point colour and stores them as opaque PNG
// files. Shape helpers and scene functions paint onto a Picture passed by reference or built
// locally, and all painting ends in Picture::Blend, which clips to the picture. Painting is back
// to front: a later opaque shape hides an earlier one, so the order of calls inside a scene
// decides what stands in front. Positions come from the width and height given, so one scene
// function can serve several sizes. main passes each finished picture to Write and stops at the
// first one that cannot be saved.
struct Rgb {
    float r, g, b;
};

// Linear per channel: t = 0 gives a and t = 1 gives b. t is not clamped here, so callers keep it
// within 0 to 1.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

class Picture {
public:
    // Value-initialised pixels start black; a scene has to cover every row itself, usually with
    // gradients first.
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height)) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Out-of-range pixels are dropped here, which lets the shapes run over the picture's edges
    // without tests of their own. Pixels are stored row by row, so (x, y) sits at y * width + x.
    void Blend(int x, int y, Rgb colour, float alpha) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
        Rgb& p = m_pixels[static_cast<size_t>(y * m_width + x)];
        p = Mix(p, colour, std::clamp(alpha, 0.0f, 1.0f));
    }
    /// A vertical gradient over rows [top, bottom).
    void Gradient(int top, int bottom, Rgb from, Rgb to) {
        // t is measured from the unclipped top, so a band starting above the picture keeps its
        // slope. The last row stops one step short of `to`: over rows 0 to 333 it has t = 333/334.
        // The max with 1 keeps the divisor from being zero.
        for (int y = std::max(0, top); y < std::min(m_height, bottom); ++y)
            for (int x = 0; x < m_width; ++x)
                Blend(x, y, Mix(from, to, static_cast<float>(y - top) / static_cast<float>(std::max(1, bottom - top))), 1.0f);
    }
    void Rect(int x0, int y0, int x1, int y1, Rgb colour, float alpha = 1.0f) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) Blend(x, y, colour, alpha);
    }
    /// A filled disc with a soft one-pixel edge.
    void Disc(float cx, float cy, float radius, Rgb colour, float alpha = 1.0f) {
        // The box is one pixel wider than the disc on each side so that the soft edge is not cut
        // off.
        for (int y = static_cast<int>(cy - radius - 1); y <= static_cast<int>(cy + radius + 1); ++y)
            for (int x = static_cast<int>(cx - radius - 1); x <= static_cast<int>(cx + radius + 1); ++x) {
                // Distance is taken from the pixel's centre, hence the added 0.5. A pixel exactly
                // at the radius gets half the alpha, one half a pixel further in gets all of it,
                // and one half a pixel further out gets none.
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                Blend(x, y, colour, alpha * std::clamp(radius - d + 0.5f, 0.0f, 1.0f));
            }
    }
    // `radius` is the middle of the band, which reaches half the thickness to either side. With
    // thickness 3, a pixel 1.5 from the middle line has coverage 0.5, and one 2 away has none.
    void Ring(float cx, float cy, float radius, float thickness, Rgb colour) {
        for (int y = static_cast<int>(cy - radius - thickness); y <= static_cast<int>(cy + radius + thickness); ++y)
            for (int x = static_cast<int>(cx - radius - thickness); x <= static_cast<int>(cx + radius + thickness); ++x) {
                const float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
                Blend(x, y, colour, std::clamp(thickness * 0.5f - std::abs(d - radius) + 0.5f, 0.0f, 1.0f));
            }
    }

    bool Save(const std::filesystem::path& file) const {
        std::vector<uint8_t> rgba(m_pixels.size() * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const Rgb& p = m_pixels[i];
            // Clamping before scaling keeps the rounded value within a byte.
            rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255.0f));
            rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255.0f));
            rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255.0f));
            rgba[i * 4 + 3] = 255;
        }
        // The last argument is the length of a row in bytes, four per pixel with no padding. The
        // library returns 0 on failure, which becomes false.
        return stbi_write_png(file.c_str(), m_width, m_height, 4, rgba.data(), m_width * 4) != 0;
    }

private:
    int m_width, m_height;
    std::vector<Rgb> m_pixels;
};

const Rgb kCrate{0.55f, 0.38f, 0.2f};
const Rgb kCrateEdge{0.36f, 0.24f, 0.12f};
const Rgb kSoldier{0.22f, 0.28f, 0.2f};
const Rgb kGold{0.98f, 0.78f, 0.12f};
const Rgb kWhite{1.0f, 1.0f, 1.0f};
const Rgb kRed{0.9f, 0.15f, 0.1f};

// `x` is the left side and `ground` the row just below the crate. The four edge strips go over the
// filled body; their width is a tenth of the size but at least 2 pixels, so a crate of 54 gets
// strips of 5.
void Crate(Picture& p, int x, int ground, int size) {
    p.Rect(x, ground - size, x + size, ground, kCrate);
    const int edge = std::max(2, size / 10);
    p.Rect(x, ground - size, x + size, ground - size + edge, kCrateEdge);
    p.Rect(x, ground - edge, x + size, ground, kCrateEdge);
    p.Rect(x, ground - size, x + edge, ground, kCrateEdge);
    p.Rect(x + size - edge, ground - size, x + size, ground, kCrateEdge);
}

/// A capsule soldier standing on `ground`, as the game draws them.
void Soldier(Picture& p, float x, int ground, float height) {
    // `height` covers the capsule without the head. Two discs round off the ends of the rectangle,
    // and the head adds 1.4 radii above it: at height 108 the radius is 19.44, and the figure is
    // about 135 pixels tall.
    const float radius = height * 0.18f;
    p.Rect(static_cast<int>(x - radius), static_cast<int>(ground - height + radius), static_cast<int>(x + radius),
           ground - static_cast<int>(radius), kSoldier);
    p.Disc(x, static_cast<float>(ground) - height + radius, radius, kSoldier);
    p.Disc(x, static_cast<float>(ground) - radius, radius, kSoldier);
    p.Disc(x, static_cast<float>(ground) - height - radius * 0.6f, radius * 0.8f, {0.85f, 0.7f, 0.55f});
}

void Crosshair(Picture& p, float x, float y, float size, Rgb colour) {
    p.Ring(x, y, size, 3.0f, colour);
    // Each arm runs from 0.4 to 1.5 times the size, so it crosses the ring and leaves the centre
    // open. The -1 and +2 make the arms three pixels thick, since Rect leaves out its end.
    p.Rect(static_cast<int>(x - size * 1.5f), static_cast<int>(y - 1), static_cast<int>(x - size * 0.4f), static_cast<int>(y + 2), colour);
    p.Rect(static_cast<int>(x + size * 0.4f), static_cast<int>(y - 1), static_cast<int>(x + size * 1.5f), static_cast<int>(y + 2), colour);
    p.Rect(static_cast<int>(x - 1), static_cast<int>(y - size * 1.5f), static_cast<int>(x + 2), static_cast<int>(y - size * 0.4f), colour);
    p.Rect(static_cast<int>(x - 1), static_cast<int>(y + size * 0.4f), static_cast<int>(x + 2), static_cast<int>(y + size * 1.5f), colour);
}

/// The crate yard at dusk: the first open-world scene.
Picture CrateYard(int width, int height) {
    Picture p(width, height);
    const int horizon = height * 62 / 100;
    p.Gradient(0, horizon, {0.98f, 0.55f, 0.25f}, {0.99f, 0.82f, 0.5f});
    // The sun's centre is 0.12 of the height above the horizon and its radius 0.09, so it clears
    // the horizon line.
    p.Disc(width * 0.78f, horizon - height * 0.12f, height * 0.09f, {1.0f, 0.93f, 0.7f});
    p.Gradient(horizon, height, {0.8f, 0.66f, 0.42f}, {0.6f, 0.46f, 0.28f});
    // Integer percentages place the crates from 6% to 81% of the width; i % 3 gives three depths
    // and i % 2 two sizes. At 960 x 540 the crates' feet are 21, 70 or 118 rows below the horizon.
    for (int i = 0; i < 6; ++i) Crate(p, width * (6 + i * 15) / 100, horizon + height * (4 + (i % 3) * 9) / 100, height * (10 + (i % 2) * 5) / 100);
    // The soldiers stand 24% of the height below the horizon, lower than the deepest crate at 22%,
    // so drawing them last puts them in front.
    for (int i = 0; i < 4; ++i) Soldier(p, width * (14 + i * 22) / 100.0f, horizon + height * 24 / 100, height * 0.2f);
    return p;
}

/// Green hills and a road: free ride.
Picture FreeRide(int width, int height) {
    Picture p(width, height);
    const int horizon = height * 55 / 100;
    p.Gradient(0, horizon, {0.3f, 0.55f, 0.92f}, {0.7f, 0.85f, 0.98f});
    for (int x = 0; x < width; ++x) {
        const float hill = std::sin(x * 0.012f) * height * 0.05f + std::sin(x * 0.031f + 1.0f) * height * 0.02f;
        for (int y = horizon - static_cast<int>(hill) - height / 20; y < height; ++y)
            p.Blend(x, y, Mix({0.3f, 0.6f, 0.25f}, {0.15f, 0.4f, 0.12f}, static_cast<float>(y) / height), 1.0f);
    }
    for (int y = horizon; y < height; ++y) {
        const float t = static_cast<float>(y - horizon) / static_cast<float>(height - horizon);
        // Half the road's width grows linearly down the picture, which gives the perspective. At
        // width 960 it starts at 19 pixels on the horizon and nears 307 at the bottom.
        const int half = static_cast<int>(width * (0.02f + 0.3f * t));
        p.Rect(width / 2 - half, y, width / 2 + half, y + 1, {0.25f, 0.25f, 0.27f});
        // Rows alternate in groups of 12 to make the dashes. The half / 40 term widens the line
        // towards the viewer, from 4 pixels at the horizon to 18 at the bottom for width 960.
        if ((y / 12) % 2 == 0) p.Rect(width / 2 - 2 - half / 40, y, width / 2 + 2 + half / 40, y + 1, kWhite);
    }
    Soldier(p, width * 0.3f, height * 80 / 100, height * 0.22f);
    return p;
}

/// Frame `frame` of `count`: a crosshair sweeping over three soldiers, the shot
/// soldier falling. Missions mode.
Picture MissionFrame(int width, int height, int frame, int count) {
    Picture p = CrateYard(width, height);
    const float t = static_cast<float>(frame) / static_cast<float>(count);
    // The cosine moves the crosshair from 20% of the width to 80% and back over one cycle. Frame
    // `count` would equal frame 0, so the frames loop without a jump; with 8 frames the far right
    // is reached at frame 4.
    const float x = width * (0.2f + 0.6f * (0.5f - 0.5f * std::cos(t * 2.0f * std::numbers::pi_v<float>)));
    Crosshair(p, x, height * 0.62f, height * 0.07f, kRed);
    // With 8 frames this picks frames 2 and 6, the two in which the crosshair passes the middle,
    // directly above the flash.
    if (frame % 4 == 2) p.Disc(width * 0.5f, height * 0.9f, height * 0.05f, {1.0f, 0.9f, 0.4f}, 0.9f);
    return p;
}

/// Frame `frame` of `count`: a pile of coins growing, for levels won.
Picture CoinsFrame(int width, int height, int frame, int count) {
    Picture p(width, height);
    p.Gradient(0, height, {0.12f, 0.1f, 0.25f}, {0.3f, 0.12f, 0.4f});
    // Integer division makes the growth uneven by one coin: with 8 frames, frame 0 has 3 coins,
    // frame 1 has 5 and frame 7 has 18.
    const int coins = 3 + frame * 18 / count;
    for (int i = 0; i < coins; ++i) {
        // The position depends on i alone, so coins stay where they are from frame to frame and
        // new ones are added. Multiplying by 37 modulo 100 scatters them (0, 37, 74, 11, ...), and
        // i / 4 starts a new row, 5% of the height higher, after four coins.
        const float cx = width * (0.3f + 0.4f * ((i * 37) % 100) / 100.0f);
        const float cy = height * (0.85f - 0.05f * (i / 4));
        p.Disc(cx, cy, height * 0.06f, kGold);
        p.Ring(cx, cy, height * 0.045f, 2.0f, {0.8f, 0.55f, 0.05f});
    }
    Crosshair(p, width * 0.5f, height * 0.3f, height * 0.1f, kWhite);
    return p;
}

// The row of shapes is spaced by the height, while the crosshair is placed by the width, so the
// proportions matter. At 640 x 100 the last crate spans x 505 to 565 and the crosshair at about
// 525 lies over it; the last coin ends near 452, well clear of it.
Picture Banner(int width, int height, bool coins) {
    Picture p(width, height);
    p.Gradient(0, height, coins ? Rgb{0.3f, 0.12f, 0.4f} : Rgb{0.98f, 0.55f, 0.25f}, coins ? Rgb{0.12f, 0.1f, 0.25f} : Rgb{0.6f, 0.46f, 0.28f});
    for (int i = 0; i < 5; ++i) {
        if (coins) p.Disc(height * (0.6f + i * 0.9f), height * 0.5f, height * 0.32f, kGold);
        else Crate(p, height * (i * 12) / 10 + height / 4, height * 9 / 10, height * 6 / 10);
    }
    Crosshair(p, width * 0.82f, height * 0.5f, height * 0.25f, coins ? kWhite : kRed);
    return p;
}

// Reports a failed save by its full path, so callers need to pass on only the result.
bool Write(const std::filesystem::path& directory, const std::string& name, const Picture& picture) {
    if (picture.Save(directory / name)) return true;
    std::fprintf(stderr, "make_ads: cannot write %s\n", (directory / name).string().c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ads OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code error;
    // The error_code overload does not throw. The code is not examined: if the directory is
    // unusable, the first Write fails and reports it.
    std::filesystem::create_directories(out, error);
    // && stops at the first failure, so later pictures are neither drawn nor written. Files
    // already written stay, and the exit status is 1, against 2 for wrong usage.
    bool ok = Write(out, "crate_yard.png", CrateYard(960, 540)) && Write(out, "free_ride.png", FreeRide(960, 540)) &&
              Write(out, "banner_crate_yard.png", Banner(640, 100, false)) &&
              Write(out, "banner_coins.png", Banner(640, 100, true));
    constexpr int kFrames = 8;
    for (int i = 0; ok && i < kFrames; ++i) {
        ok = Write(out, "missions_" + std::to_string(i) + ".png", MissionFrame(640, 360, i, kFrames)) &&
             Write(out, "coins_" + std::to_string(i) + ".png", CoinsFrame(640, 360, i, kFrames));
    }
    return ok ? 0 : 1;
}
