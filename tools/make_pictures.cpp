// Writes the game's interface pictures as PNG files into the directory given on the
// command line: buttons and panels, icons (lock, badge, star, coin, pause, arrows,
// switch indicators), the three gun pictures, the six character cards, the two scene
// pictures and the minimap markers. Every picture is drawn here from simple shapes,
// the same on every run.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

#include <stb_image_write.h>

namespace {

// Draws a table of small pictures and saves each as a PNG with transparency. A shape is a function
// that tells whether a point is inside it, and a paint is a function that gives the colour at a
// point; Picture::Fill samples the first, asks the second and blends the result into the pixels.
// Picture functions stack such fills from back to front, often a dark shape and then a smaller
// bright one to leave a rim. main lists file names with the functions that draw them, then draws
// and saves one after another until the end or the first failure.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// Alpha is mixed along with the colour. t is not clamped, so the caller limits it, as Vertical
// does.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// A factor below 1 darkens; above 1 it brightens, with channels held at 1. Alpha is kept, so a
// shaded colour covers as much as the original.
Rgba Shade(Rgba c, float k) { return {std::min(c.r * k, 1.0f), std::min(c.g * k, 1.0f), std::min(c.b * k, 1.0f), c.a}; }

using Inside = std::function<bool(float, float)>;
using Paint = std::function<Rgba(float, float)>;

/// A picture in straight-alpha RGBA floats; shapes are blended over what is there,
/// with 4×4 samples per pixel for smooth edges. Coordinates are pixels, y down.
class Picture {
public:
    // Rgba defaults to opaque, so alpha has to be cleared here; otherwise the area around an icon
    // would be solid black.
    Picture(int width, int height) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height)) {
        for (Rgba& p : m_pixels) p.a = 0.0f;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Visits the whole picture for every shape, whatever the shape's size: a 256 x 256 fill calls
    // `inside` about a million times. That keeps shapes free of bounding boxes, and it means Blend
    // is given in-range pixels only.
    void Fill(const Inside& inside, const Paint& paint) {
        constexpr int kSamples = 4;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
                // Paint is asked once, at the pixel's centre, even if that point lies just outside
                // the shape, so a paint must give a colour everywhere. Four hits out of 16 blend
                // it at a quarter of its alpha.
                if (hits) Blend(x, y, paint(x + 0.5f, y + 0.5f), static_cast<float>(hits) / (kSamples * kSamples));
            }
    }
    void Fill(const Inside& inside, Rgba colour) {
        Fill(inside, [colour](float, float) { return colour; });
    }

    bool Save(const std::filesystem::path& file) const {
        std::vector<uint8_t> bytes(m_pixels.size() * 4);
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            const Rgba& p = m_pixels[i];
            const float channels[4] = {p.r, p.g, p.b, p.a};
            for (int c = 0; c < 4; ++c)
                bytes[i * 4 + static_cast<size_t>(c)] = static_cast<uint8_t>(std::lround(std::clamp(channels[c], 0.0f, 1.0f) * 255.0f));
        }
        // Straight alpha is what PNG stores, so the channels go out without being multiplied or
        // divided.
        return stbi_write_png(file.string().c_str(), m_width, m_height, 4, bytes.data(), m_width * 4) != 0;
    }

private:
    // Source-over blending for colours not multiplied by alpha. White at coverage 0.5 on an empty
    // pixel gives a = 0.5 and outA = 0.5, and the channel is (1 * 0.5 + 0) / 0.5 = 1: still white,
    // half transparent, with no dark fringe.
    void Blend(int x, int y, Rgba src, float coverage) {
        Rgba& dst = m_pixels[static_cast<size_t>(y * m_width + x)];
        const float a = src.a * coverage;
        const float outA = a + dst.a * (1.0f - a);
        // Both layers are fully transparent here; leaving early avoids dividing by zero.
        if (outA <= 0.0f) return;
        auto channel = [&](float s, float d) { return (s * a + d * dst.a * (1.0f - a)) / outA; };
        // The whole new value is built before it is assigned, so all three channel calls still
        // read the old dst.
        dst = {channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b), outA};
    }

    int m_width, m_height;
    std::vector<Rgba> m_pixels;
};

// Shapes.
Inside Circle(float cx, float cy, float r) {
    // Squared distances are compared, which spares a square root in a test that runs 16 times per
    // pixel.
    return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}
Inside Ring(float cx, float cy, float outer, float inner) {
    return [=](float x, float y) {
        const float d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d <= outer * outer && d >= inner * inner;
    };
}
Inside RoundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        if (x < x0 || x > x1 || y < y0 || y > y1) return false;
        // The point is moved to the nearest spot of the rectangle shrunk by the radius. Along the
        // straight sides this distance stays within the radius, so only corners are cut. The
        // radius must not exceed half the shorter side, because std::clamp needs its low bound not
        // above its high one.
        const float cx = std::clamp(x, x0 + radius, x1 - radius);
        const float cy = std::clamp(y, y0 + radius, y1 - radius);
        return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
    };
}
// With radius 0 the clamped point is the point itself, so the distance is 0 and just the bounds
// test decides.
Inside Rect(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0.0f); }
Inside Segment(float ax, float ay, float bx, float by, float halfWidth) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        // t is the position of the nearest point along the line, held to its ends, which gives the
        // stroke round caps. The two ends must differ, or the divisor is zero.
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        const float px = ax + dx * t - x, py = ay + dy * t - y;
        return px * px + py * py <= halfWidth * halfWidth;
    };
}
Inside Polygon(std::vector<std::array<float, 2>> points) {
    return [points = std::move(points)](float x, float y) {
        bool in = false;
        // Even-odd rule: each side crossed by a ray to the right flips the answer, so concave
        // outlines work too. j trails i by one and starts at the last point, which closes the
        // outline; an empty list gives false.
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const auto& a = points[i];
            const auto& b = points[j];
            // The first test passes only if the side's ends lie on different sides of the row.
            // Horizontal sides are thereby skipped, and the division after it never has a zero
            // divisor.
            if ((a[1] > y) != (b[1] > y) && x < (b[0] - a[0]) * (y - a[1]) / (b[1] - a[1]) + a[0]) in = !in;
        }
        return in;
    };
}
Inside Star(float cx, float cy, float outer, float inner) {
    std::vector<std::array<float, 2>> points;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart alternate between the outer and inner radius. Starting at
        // angle 0 with minus cosine puts the first tip at the top, since y grows downwards.
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 5.0f;
        const float r = i % 2 ? inner : outer;
        points.push_back({cx + r * std::sin(angle), cy - r * std::cos(angle)});
    }
    return Polygon(std::move(points));
}
Inside And(Inside a, Inside b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return a(x, y) && b(x, y); };
}

/// Top to bottom from `top` to `bottom`.
Paint Vertical(Rgba top, Rgba bottom, float height) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp(y / height, 0.0f, 1.0f)); };
}

const Rgba kWhite{1, 1, 1, 1};
const Rgba kGold{1.0f, 0.78f, 0.2f, 1};
const Rgba kDark{0.12f, 0.13f, 0.16f, 1};

// Pictures. Buttons and panels are near-white so that an image's colour tints them.
Picture Button() {
    Picture p(256, 64);
    p.Fill(RoundRect(1, 1, 255, 63, 14), Rgba{0.55f, 0.58f, 0.62f, 1});
    // Inset by 3 pixels from the grey shape below, which leaves a border of that width; the corner
    // radius shrinks by 3 as well, so the border stays even around the corners.
    p.Fill(RoundRect(4, 4, 252, 60, 11), Vertical(kWhite, Rgba{0.8f, 0.82f, 0.86f, 1}, 64));
    p.Fill(RoundRect(8, 6, 248, 26, 8), Rgba{1, 1, 1, 0.35f});
    return p;
}

Picture Panel() {
    Picture p(256, 256);
    p.Fill(RoundRect(0, 0, 256, 256, 24), Rgba{0.75f, 0.78f, 0.85f, 1});
    p.Fill(RoundRect(5, 5, 251, 251, 20), Vertical(Rgba{0.98f, 0.98f, 1, 1}, Rgba{0.86f, 0.88f, 0.93f, 1}, 256));
    return p;
}

Picture Lock() {
    Picture p(64, 64);
    p.Fill(Ring(32, 26, 15, 9), Rgba{0.78f, 0.8f, 0.84f, 1});
    p.Fill(Rect(10, 26, 54, 30), Rgba{0, 0, 0, 0});
    // The ring spans rows 11 to 41. The body starts at row 28 and is wider than the ring, so it
    // hides the lower part and leaves an arch.
    p.Fill(RoundRect(10, 28, 54, 60, 6), Vertical(kGold, Rgba{0.75f, 0.5f, 0.1f, 1}, 64));
    p.Fill(Circle(32, 41, 5), kDark);
    p.Fill(Rect(30, 42, 34, 52), kDark);
    return p;
}

Picture Badge() {
    Picture p(64, 64);
    p.Fill(Polygon({{18, 34}, {28, 34}, {22, 62}, {12, 56}}), Rgba{0.85f, 0.15f, 0.15f, 1});
    p.Fill(Polygon({{36, 34}, {46, 34}, {52, 56}, {42, 62}}), Rgba{0.85f, 0.15f, 0.15f, 1});
    // Drawn after the ribbons because the disc has to cover their upper ends: it reaches down to
    // row 48, while they start at row 34.
    p.Fill(Circle(32, 26, 22), Rgba{0.72f, 0.48f, 0.08f, 1});
    p.Fill(Circle(32, 26, 18), Vertical(Rgba{1, 0.9f, 0.45f, 1}, kGold, 48));
    p.Fill(Star(32, 26, 13, 5.5f), kWhite);
    return p;
}

Picture StarIcon() {
    Picture p(64, 64);
    p.Fill(Star(32, 34, 30, 12.5f), Rgba{0.7f, 0.45f, 0.05f, 1});
    p.Fill(Star(32, 34, 25, 10.5f), Vertical(Rgba{1, 0.95f, 0.55f, 1}, kGold, 64));
    return p;
}

Picture Coin() {
    Picture p(64, 64);
    p.Fill(Circle(32, 32, 30), Rgba{0.7f, 0.45f, 0.05f, 1});
    p.Fill(Circle(32, 32, 25), Vertical(Rgba{1, 0.92f, 0.5f, 1}, kGold, 64));
    p.Fill(Ring(32, 32, 20, 17), Rgba{0.8f, 0.55f, 0.1f, 1});
    p.Fill(Rect(28, 20, 36, 44), Rgba{0.8f, 0.55f, 0.1f, 1});
    return p;
}

Picture Indicator(bool on) {
    Picture p(64, 64);
    const Rgba colour = on ? Rgba{0.2f, 0.75f, 0.3f, 1} : Rgba{0.85f, 0.2f, 0.2f, 1};
    // The darker disc is 4 pixels larger in radius and remains visible as a rim.
    p.Fill(Circle(32, 32, 30), Shade(colour, 0.7f));
    p.Fill(Circle(32, 32, 26), colour);
    if (on) {
        p.Fill(Segment(19, 33, 28, 42, 4), kWhite);
        // Starts where the first stroke ends, at (28, 42); the round caps merge there into a
        // smooth corner.
        p.Fill(Segment(28, 42, 45, 22, 4), kWhite);
    } else {
        p.Fill(Segment(21, 21, 43, 43, 4), kWhite);
        p.Fill(Segment(43, 21, 21, 43, 4), kWhite);
    }
    return p;
}

Picture Pause() {
    Picture p(64, 64);
    // At 45% alpha the disc darkens what lies behind the icon without hiding it, while the bars on
    // top are opaque.
    p.Fill(Circle(32, 32, 30), Rgba{0, 0, 0, 0.45f});
    p.Fill(RoundRect(20, 17, 28, 47, 2), kWhite);
    p.Fill(RoundRect(36, 17, 44, 47, 2), kWhite);
    return p;
}

Picture Arrow(bool right) {
    Picture p(64, 64);
    // The two directions mirror each other about x = 32: tip 50 becomes 14 and back 18 becomes 46.
    // The inner triangle's offsets change sign for the same reason, so 22 and 43 become 42 and 21.
    const float tip = right ? 50.0f : 14.0f, back = right ? 18.0f : 46.0f;
    p.Fill(Polygon({{back, 8}, {tip, 32}, {back, 56}}), Rgba{0.15f, 0.16f, 0.2f, 1});
    p.Fill(Polygon({{back + (right ? 4.0f : -4.0f), 15}, {tip + (right ? -7.0f : 7.0f), 32},
                    {back + (right ? 4.0f : -4.0f), 49}}),
           kWhite);
    return p;
}

Picture Crosshair() {
    Picture p(128, 128);
    p.Fill(Ring(64, 64, 56, 48), kGold);
    p.Fill(Ring(64, 64, 22, 18), kGold);
    // The arms stop 20 pixels from the centre, in the middle of the inner ring's band of 18 to 22,
    // so they join it and leave the red dot free.
    for (const auto& [ax, ay, bx, by] : std::vector<std::array<float, 4>>{
             {64, 2, 64, 44}, {64, 84, 64, 126}, {2, 64, 44, 64}, {84, 64, 126, 64}})
        p.Fill(Segment(ax, ay, bx, by, 3.5f), kGold);
    p.Fill(Circle(64, 64, 4), Rgba{0.9f, 0.2f, 0.15f, 1});
    return p;
}

// Guns, seen from the side, muzzle to the right.
Picture Gun(int number) {
    Picture p(256, 128);
    const Rgba metal{0.22f, 0.24f, 0.28f, 1};
    const Rgba light{0.45f, 0.48f, 0.54f, 1};
    const Rgba wood{0.5f, 0.32f, 0.16f, 1};
    if (number == 1) {  // pistol
        p.Fill(RoundRect(70, 40, 190, 62, 4), metal);
        p.Fill(Rect(74, 43, 186, 48), light);
        p.Fill(Polygon({{84, 60}, {116, 60}, {108, 110}, {78, 110}}), Shade(metal, 0.8f));
        p.Fill(Ring(122, 70, 12, 8), metal);
    } else if (number == 2) {  // rifle
        p.Fill(Polygon({{8, 52}, {70, 48}, {70, 72}, {16, 88}, {8, 86}}), wood);
        p.Fill(RoundRect(66, 44, 186, 68, 3), metal);
        p.Fill(Rect(186, 52, 246, 60), metal);
        p.Fill(Rect(92, 34, 150, 44), light);
        p.Fill(Polygon({{118, 68}, {140, 68}, {134, 112}, {112, 108}}), Shade(metal, 0.8f));
        p.Fill(Polygon({{84, 68}, {100, 68}, {96, 96}, {80, 94}}), Shade(metal, 0.7f));
    } else {  // shotgun
        p.Fill(Polygon({{6, 56}, {78, 50}, {78, 70}, {12, 90}, {6, 88}}), wood);
        p.Fill(RoundRect(74, 48, 150, 70, 3), metal);
        p.Fill(Rect(150, 50, 250, 58), metal);
        p.Fill(RoundRect(150, 60, 220, 70, 4), wood);
        p.Fill(Polygon({{92, 70}, {110, 70}, {104, 104}, {86, 102}}), Shade(metal, 0.8f));
    }
    return p;
}

const Rgba kCharacterColours[6] = {{0.25f, 0.45f, 0.8f, 1}, {0.3f, 0.65f, 0.35f, 1}, {0.8f, 0.6f, 0.2f, 1},
                                   {0.6f, 0.3f, 0.7f, 1},   {0.75f, 0.25f, 0.25f, 1}, {0.3f, 0.3f, 0.32f, 1}};

// A character card: the figure in its colours and three bars (speed, armour, aim).
Picture CharacterCard(int number) {
    Picture p(256, 256);
    const Rgba colour = kCharacterColours[number - 1];
    p.Fill(RoundRect(0, 0, 256, 256, 18), Vertical(Shade(colour, 0.55f), Shade(colour, 0.25f), 256));
    p.Fill(RoundRect(40, 88, 104, 226, 30), colour);             // body
    p.Fill(Circle(72, 62, 24), Rgba{0.9f, 0.75f, 0.6f, 1});      // head
    // Intersecting a slightly larger circle with a rectangle that ends at row 58 gives a dome over
    // the upper head and leaves the face uncovered.
    p.Fill(And(Circle(72, 56, 26), Rect(40, 20, 104, 58)), Shade(colour, 0.6f));  // helmet
    p.Fill(Rect(46, 130, 98, 142), Shade(colour, 0.6f));          // belt
    const float stats[6][3] = {{0.6f, 0.5f, 0.7f}, {0.8f, 0.4f, 0.6f}, {0.5f, 0.8f, 0.5f},
                               {0.7f, 0.6f, 0.8f}, {0.9f, 0.7f, 0.6f}, {1.0f, 0.9f, 0.9f}};
    for (int i = 0; i < 3; ++i) {
        const float y = 100.0f + 40.0f * static_cast<float>(i);
        p.Fill(RoundRect(128, y, 236, y + 16, 8), Rgba{0, 0, 0, 0.4f});
        // The bar's length is the stat's share of the 108-pixel track: 0.6 gives 64.8 and ends at
        // x = 192.8. A stat must stay above about 0.15, as the rounded ends need a length of at
        // least 16.
        p.Fill(RoundRect(128, y, 128 + 108 * stats[number - 1][i], y + 16, 8), kGold);
    }
    p.Fill(Star(182, 50, 26, 11), kWhite);
    return p;
}

// A scene's picture: sky, ground, a few crates.
Picture ScenePicture(int number) {
    Picture p(256, 144);
    const Rgba ground = number == 1 ? Rgba{0.3f, 0.5f, 0.25f, 1} : Rgba{0.72f, 0.6f, 0.38f, 1};
    // The sky's gradient ends at row 90, near the skyline, and keeps its last colour below; the
    // hills and then the ground are drawn over that part.
    p.Fill(Rect(0, 0, 256, 144), Vertical(Rgba{0.35f, 0.55f, 0.85f, 1}, Rgba{0.75f, 0.82f, 0.9f, 1}, 90));
    p.Fill(Polygon({{0, 90}, {60, 70}, {120, 86}, {190, 64}, {256, 82}, {256, 144}, {0, 144}}), Shade(ground, 0.8f));
    p.Fill(Rect(0, 96, 256, 144), ground);
    const Rgba crate{0.55f, 0.38f, 0.2f, 1};
    // Each entry is left, top and size. The crates go on after the ground because their tops, such
    // as rows 92 and 94, may rise above its edge at row 96.
    for (const auto& [x, y, s] : std::vector<std::array<float, 3>>{{40, 92, 26}, {70, 100, 20}, {170, 94, 30}, {210, 108, 18}}) {
        p.Fill(Rect(x, y, x + s, y + s), crate);
        // The 2-pixel inset is larger than the stroke's half width of 1.5, so its round ends stay
        // within the crate.
        p.Fill(Segment(x + 2, y + 2, x + s - 2, y + s - 2, 1.5f), Shade(crate, 0.6f));
    }
    if (number == 2) p.Fill(Circle(210, 28, 14), Rgba{1, 0.95f, 0.7f, 1});
    return p;
}

Picture MarkerPlayer() {
    Picture p(32, 32);
    // An arrowhead pointing up; the point at (16, 22) lies above the two rear corners and makes
    // the notch, which Polygon's crossing test handles.
    p.Fill(Polygon({{16, 2}, {29, 29}, {16, 22}, {3, 29}}), Rgba{0.3f, 0.85f, 1.0f, 1});
    return p;
}

Picture MarkerEnemy() {
    Picture p(32, 32);
    p.Fill(Circle(16, 16, 14), kWhite);
    return p;
}

// Pairs a file name with a function instead of a finished picture, so drawing waits until the save
// loop.
struct Output {
    std::string name;
    std::function<Picture()> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    std::vector<Output> outputs = {
        {"button.png", Button},         {"panel.png", Panel},
        {"lock.png", Lock},             {"badge.png", Badge},
        {"star.png", StarIcon},         {"coin.png", Coin},
        {"indicator_on.png", [] { return Indicator(true); }},
        {"indicator_off.png", [] { return Indicator(false); }},
        {"pause.png", Pause},           {"arrow_left.png", [] { return Arrow(false); }},
        {"arrow_right.png", [] { return Arrow(true); }},
        {"crosshair.png", Crosshair},   {"minimap_player.png", MarkerPlayer},
        {"minimap_enemy.png", MarkerEnemy},
    };
    // n is captured by value: the functions run after this loop has ended, when a reference to n
    // would be dangling. The bounds here and below match the numbers that the drawing functions
    // accept.
    for (int n = 1; n <= 3; ++n) outputs.push_back({"gun_" + std::to_string(n) + ".png", [n] { return Gun(n); }});
    for (int n = 1; n <= 6; ++n)
        outputs.push_back({"character_" + std::to_string(n) + ".png", [n] { return CharacterCard(n); }});
    for (int n = 1; n <= 2; ++n) outputs.push_back({"scene_" + std::to_string(n) + ".png", [n] { return ScenePicture(n); }});
    for (const Output& output : outputs) {
        // The picture is a temporary freed after the save, so one at a time is held in memory. A
        // failure, including one caused by a directory that could not be created above, ends the
        // run with status 1 and leaves earlier files in place.
        if (!output.draw().Save(directory / output.name)) {
            std::fprintf(stderr, "make_pictures: cannot write %s\n", (directory / output.name).string().c_str());
            return 1;
        }
    }
    return 0;
}
